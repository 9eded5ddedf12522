// Reads a physical disk into its property set. Runs under the discovery mutex.
#pragma once

#include "platform/host/property_set.h"
#include "platform/storelib/physical_disk.h"
#include "sasmok/properties/walk_reading.h"

namespace sasmok {

// `arraydisk` comes with the disk's controller numbers, controller model and device id, and with
// its enclosure id when it sits in one. `pdInfo` is NULL when the firmware did not describe it.
//
// Nothing is stored here. The set is an update, to be merged into the stored disk: what is read
// only now and then, such as the life remaining, is missing from it in between.
//
// Whatever the status, the set has its type and keys and can be published, unless the status is
// MFI_STAT_DEVICE_NOT_FOUND. SS_STATUS_DEVICE_NOT_FOUND means a member that no array holds.
u32 GetAdiskProps(SDOConfig* arraydisk, const MR_PD_INFO* pdInfo);

// The same for one disk of a walk, which reads once for all its disks what they all need of
// their controller. `walk` is of the disk's controller.
u32 GetAdiskProps(SDOConfig* arraydisk, const MR_PD_INFO* pdInfo, WalkReading& walk);

}  // namespace sasmok
