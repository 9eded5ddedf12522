// Reading one disk and storing it: the part that both device walks share.
#pragma once

#include "platform/storelib/events.h"
#include "sasmok/discovery/walk_state.h"

namespace sasmok {

// What the disk reader starts from, for a listed disk and for one that an event names.
OwnedSet NewDisk(const DeviceWalk& walk, const MR_PD_ADDRESS& address, const MR_PD_INFO& info);
OwnedSet setArrayDiskProperties(const DeviceWalk& walk, MR_EVT_ARG_PD pd);

// Completes the set of a disk in `enclosure`, or of a directly attached one for NULL. False when
// the disk has gone in the meantime.
bool ReadDisk(const DeviceWalk& walk, SDOConfig* disk, const MR_PD_INFO& info,
              const SDOConfig* enclosure);

// Files a disk that came over the secondary of a multipath pair under the primary.
void MoveToPrimaryConnector(const DeviceWalk& walk, SDOConfig* disk);

// Stores it in `enclosure`, or for NULL under its channel, and reports a failure that was already
// predicted at start-up.
void StoreDisk(const DeviceWalk& walk, SDOConfig* disk, const SDOConfig* enclosure);

}  // namespace sasmok
