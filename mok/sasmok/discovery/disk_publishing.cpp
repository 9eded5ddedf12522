/*
 * Takes one disk from its address to the stored object. The callers make a set with the keys, have
 * ReadDisk complete it, may move it to the primary connector, and then pass it to StoreDisk. The
 * order matters, because the later steps work on properties that the earlier ones put in the same
 * set.
 */
#include "sasmok/discovery/disk_publishing.h"

#include <algorithm>

#include "platform/host/disk_masks.h"
#include "sasmok/core/event_queue.h"
#include "sasmok/core/log.h"
#include "sasmok/core/state_word.h"
#include "sasmok/properties/free_space.h"
#include "sasmok/properties/physical_disk.h"

namespace sasmok {
namespace {

// StoreDisk wants both bits: a predicted failure without the start mark raises no alert there.
constexpr u32 kPredictedAtStart = ATTRIB_DISK_PREDICTIVE_FAILURE | ATTRIB_DISK_PREDICTED_AT_START;

OwnedSet NewDisk(const DeviceWalk& walk, u16 deviceId, u32 enclosureIndex, u8 slot) {
    return NewSet({{SSPROP_GLOBAL_CONTROLLERNUM_U32, walk.number},
                   {SSPROP_CONTROLLERNUM_U32, walk.cid},
                   {SSPROP_CONTROLLER_MODEL_U32, walk.model},
                   {SSPROP_DEVICEID_U32, deviceId},
                   {SSPROP_ENCLOSURE_INDEX_U32, enclosureIndex},
                   {SSPROP_SLOT_U32, slot}});
}

std::vector<SDOConfig*> Borrowed(const std::vector<OwnedSet>& sets) {
    // The pointers keep the order of `sets` and are valid only while it keeps its elements.
    std::vector<SDOConfig*> borrowed(sets.size());
    std::ranges::transform(sets, borrowed.begin(), &OwnedSet::get);
    return borrowed;
}

// Updates merge, so a disk that has left its array would go on naming it.
void checkAndremoveDisk(SDOConfig* arraydisk) {
    if (FindU32(arraydisk, SSPROP_ARRAY_REF_U32) == NO_ARRAY) {
        DebugPrint("SASMOK:checkAndremoveDisk: found the 'free group' property, removing...");
        Withdraw(arraydisk, SSPROP_ARRAY_REF_U32);
    }
    // This tests what the fresh reading lacks, not what the store holds. A disk stored as a member
    // of logical drive 2 would otherwise keep that 2 after leaving it, since an omitted property
    // overwrites nothing.
    if (!Has(arraydisk, SSPROP_MEMBER_LOGICAL_DRIVE_U32)) {
        DebugPrint("SASMOK:checkAndremoveDisk: found the 'getcaps' property, removing...");
        RemoveStoredProperty(arraydisk, SSPROP_MEMBER_LOGICAL_DRIVE_U32);
    }
}

}  // namespace

OwnedSet NewDisk(const DeviceWalk& walk, const MR_PD_ADDRESS& address, const MR_PD_INFO& info) {
    const u32 index = walk.EnclosureIndex(address.deviceId, address.enclIndex, info.enclIndex);
    return NewDisk(walk, address.deviceId, index, address.slotNumber);
}

OwnedSet setArrayDiskProperties(const DeviceWalk& walk, MR_EVT_ARG_PD pd) {
    // An event carries just one enclosure index, so it stands in for both of the readings that a
    // listed disk supplies.
    const u32 index = walk.EnclosureIndex(pd.deviceId, pd.enclIndex, pd.enclIndex);
    return NewDisk(walk, pd.deviceId, index, pd.slotNumber);
}

bool ReadDisk(const DeviceWalk& walk, SDOConfig* disk, const MR_PD_INFO& info,
              const SDOConfig* enclosure) {
    if (enclosure) Copy(enclosure, disk, SSPROP_ENCLOSUREID_U32);
    // MFI_STAT_DEVICE_NOT_FOUND is the one status that rejects the disk; after any other, the set
    // goes on to FixupVDNumbers.
    if (GetAdiskProps(disk, &info, *walk.reading) == MFI_STAT_DEVICE_NOT_FOUND) {
        DebugPrint("SASMOK:pdDiscover: not adding device - SL reports DEVICE_NOT_FOUND");
        return false;
    }
    FixupVDNumbers(disk, Borrowed(walk.virtualDisks));
    return true;
}

void MoveToPrimaryConnector(const DeviceWalk& walk, SDOConfig* disk) {
    PutU32(disk, SSPROP_CHANNEL_U32, walk.PrimaryOf(PortOf(disk)));
}

void StoreDisk(const DeviceWalk& walk, SDOConfig* disk, const SDOConfig* enclosure) {
    checkAndremoveDisk(disk);
    const bool stored = enclosure ? StoreUnder(disk, enclosure) : walk.StoreUnderChannel(disk);
    const u32 attributes = U32OrZero(disk, SSPROP_ATTRIBUTES_MASK_U32);
    // The mark stays on the stored disk, but is news only once.
    if (stored && ReportsAlertsOnStart() && (attributes & kPredictedAtStart) == kPredictedAtStart) {
        PostAlert("pdDiscover", SS_ALERT_PREDICTIVE_FAILURE, 0, disk);
    }
}

}  // namespace sasmok
