// What kind an enclosure is, and its place on its connector. Any thread may call these.
#pragma once

#include <optional>
#include <vector>

#include "platform/host/property_set.h"
#include "platform/storelib/enclosure.h"
#include "platform/storelib/physical_disk.h"
#include "sasmok/core/requests.h"

namespace sasmok {
class WalkReading;
}

namespace sasmok {

// ---- Kind

// Classifies the enclosure that the set names by controller id and device id. Always adds the type
// and the attribute mask; where they are known also the slot count, the product id and, in place of
// the set's own, the enclosure id. 0, the library's status, or SS_STATUS_ERROR for an enclosure
// without a product id.
u32 GetEnclosureType(SDOConfig* enclosure);

// The same within a walk of the enclosure's controller, which reads each enclosure's description
// once for all its questions.
u32 GetEnclosureType(SDOConfig* enclosure, WalkReading& walk);

// 0 or SS_STATUS_FAILED, which leaves `isBackplane` as it was.
u32 IsBackplaneEnclosureType(u32 cid, u16 deviceId, bool* isBackplane);
u32 IsBackplaneEnclosureType(u32 cid, u16 deviceId, bool* isBackplane, WalkReading& walk);

// The controller's list of enclosures with their kinds and places. The library's status.
u32 ReadExtendedEnclosureList(u32 cid, Reply<MR_ENCL_LIST_EXT>* list);

// For a disk that was just inserted: whether it came with a sled that is not yet in the store.
// `ral_RC` is the status of the caller's search for the disk's enclosure. May set `alertNumber`.
bool isKestrinHotpluggged(u32 controllerId, u32* alertNumber, u32 ral_RC, u32 enclPos);

// ---- Order

// One entry of a controller's device list.
struct ListedDevice {
    MR_PD_ADDRESS address;
    std::optional<MR_PD_INFO> info;  // none when it could not be read
};

// The whole list, in its order.
using CTRL_PD_INFO = std::vector<ListedDevice>;

// Some firmware lists a disk with its own id as that of its enclosure.
inline bool IsEnclosureEntry(const MR_PD_ADDRESS& address) {
    return address.deviceId == address.enclDeviceId && address.scsiDevType != SCSI_DEVICE_DISK;
}

struct _enids {
    u32 enclosureID;  // its device id
    u32 portID;
    u32 portRelativeEnclosureID;
    u64 sasaddr;
};
using ENCLOSURE_MAPPING = std::vector<_enids>;

// Gives every readable enclosure a connector and an id on that connector.
u32 GetEnclosureIDs(u32 cid, const CTRL_PD_INFO& devices, ENCLOSURE_MAPPING* mapping);

// The same within a walk of the controller, whose readers share what it reads.
u32 GetEnclosureIDs(u32 cid, const CTRL_PD_INFO& devices, ENCLOSURE_MAPPING* mapping,
                    WalkReading& walk);

// 0, or SS_STATUS_NOT_FOUND with nothing written.
u32 FindPortOrderEnclInd(u16 deviceId, const ENCLOSURE_MAPPING& mapping, u32* portRelativeId,
                         u32* port);

}  // namespace sasmok
