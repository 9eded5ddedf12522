// The step of a device walk that tells the controller object about foreign drives.
#pragma once

#include "platform/host/controller_masks.h"
#include "sasmok/discovery/walk_state.h"

namespace sasmok {

// The controller's attributes that only this step can know.
inline constexpr u32 FOREIGN_ATTRIBUTES =
    ATTRIB_CTRL_FOREIGN_CONFIG | ATTRIB_CTRL_LOCKED_FOREIGN_DRIVE;

// Puts them, and the operations that go with them, on `walk.controller`, which the caller stores.
// Fails when there are foreign drives and the controller does not say what it can do with them.
u32 NoteForeignDrives(const DeviceWalk& walk);

}  // namespace sasmok
