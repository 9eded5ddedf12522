// The step of a device walk that publishes tape drives.
#pragma once

#include "sasmok/discovery/walk_state.h"

namespace sasmok {

// Deletes the tapes stored on a connector, before the walk publishes those that are there now.
void DeleteTapesOn(const DeviceWalk& walk, u32 port);

// A tape that cannot be read is still published, without its identity.
void PublishTape(const DeviceWalk& walk, const ListedDevice& device, u32 port);

}  // namespace sasmok
