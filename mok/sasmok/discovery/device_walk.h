// Publishes a controller's enclosures, backplanes, tapes and disks. Each walk takes the discovery
// mutex, and expects the controller's connectors and virtual disks in the store.
#pragma once

#include "platform/storelib/events.h"
#include "sasmok/properties/walk_reading.h"

namespace sasmok {

// All devices, except those that cannot be read or placed; then what they mean for the controller
// object. Fails when the controller, its device list or a sled's slots cannot be read.
u32 pdDiscoverAll(u32 controllerID);

// The same as a step of a walk of the controller, whose readers share `reading`.
u32 pdDiscoverAll(u32 controllerID, WalkReading& reading);

// One disk, as an event names it. Any other kind of device is a success with nothing done.
// SS_EVENT_COMMAND_FAILED when the disk cannot be read, SS_STATUS_NOT_FOUND when its controller or
// its enclosure is not stored.
u32 pdDiscoverSingle(u32 globalControllerNum, u32 cId, MR_EVT_ARG_PD pd, u16 deviceId,
                     u8 scsiDevType);

}  // namespace sasmok
