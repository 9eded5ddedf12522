// A small store for the tests of what reads it: two controllers whose ids and numbers differ.
#pragma once

#include "sasmok/core/property_sets.h"
#include "tests/support/internals_test.h"

namespace standin {

class PlantedStore : public InternalsTest {
  protected:
    static constexpr u32 kRaid = 1;
    static constexpr u32 kAdapter = 0x04000000;
    static constexpr u32 kAbsent = 9;

    PlantedStore() {
        Initialize();
        rig.Plant(SS_OBJ_CONTROLLER, On(kRaid));
        rig.Plant(SS_OBJ_CONTROLLER, On(kAdapter));
    }

    // The RAID controller is number 5 and the adapter number 6.
    static Set On(u32 ctrlId, const Set& more = {}) {
        return Set{{SSPROP_CONTROLLERNUM_U32, ctrlId},
                   {SSPROP_GLOBAL_CONTROLLERNUM_U32, ctrlId == kRaid ? 5 : 6}}
            .With(more);
    }

    // In enclosure 2 of channel 1, unless `more` says otherwise.
    Set PlantDisk(u32 ctrlId, u32 deviceId, u32 slot, const Set& more = {}) {
        const Set disk{{SSPROP_DEVICEID_U32, deviceId},
                       {SSPROP_CHANNEL_U32, 1},
                       {SSPROP_ENCLOSUREID_U32, 2},
                       {SSPROP_SLOT_U32, slot}};
        return rig.Plant(SS_OBJ_ARRAY_DISK, On(ctrlId, disk.With(more)));
    }

    Set PlantVirtualDisk(u32 ctrlId, u32 number) {
        return rig.Plant(SS_OBJ_VIRTUAL_DISK,
                         On(ctrlId, {{SSPROP_LOGICAL_DRIVE_NUMBER_U32, number}}));
    }

    // Empties `found`, ready for the next lookup.
    Set TakeFound() { return Set::Of(std::exchange(found, nullptr).get()); }

    sasmok::OwnedSet found;
};

}  // namespace standin
