// Virtual disks and their members, planted on the RAID controller of a PlantedStore.
#pragma once

#include <vector>

#include "tests/core/planted_store.h"

namespace standin {

class PlantedArrays : public PlantedStore {
  protected:
    static Set UsedBy(u32 driveNumber) {
        return {{SSPROP_OBJECT_TYPE_U32, SS_OBJ_PARTITION},
                {SSPROP_LOGICAL_DRIVE_NUMBER_U32, driveNumber}};
    }

    // In the slot of its device id, with one partition for each of the virtual disks.
    Set PlantMember(u32 deviceId, const std::vector<u32>& driveNumbers, const Set& more = {}) {
        std::vector<Set> partitions;
        for (const u32 number : driveNumbers) partitions.push_back(UsedBy(number));
        const Set layout{{SSPROP_PARTITION_COUNT_U32, partitions.size()},
                         {SSPROP_PARTITION_LIST_SDO, partitions}};
        return PlantDisk(kRaid, deviceId, deviceId, layout.With(more));
    }

    Set Disk(u32 deviceId) const { return rig.Disk(5, deviceId); }

    Set VirtualDisk(u32 number) const {
        return rig.Object(SS_OBJ_VIRTUAL_DISK,
                          On(kRaid, {{SSPROP_LOGICAL_DRIVE_NUMBER_U32, number}}));
    }
};

}  // namespace standin
