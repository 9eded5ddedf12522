// Taking virtual disks that the controller no longer has out of the store. Each function takes the
// discovery mutex.
#pragma once

#include "sasmok/core/targets.h"

namespace sasmok {

// Tidies the members, announces the release of the dedicated spares, and deletes the virtual disk.
// The drive is gone whatever happens here, so a step that fails costs only itself.
void CleanUpAfterDelete(const SDOConfig* virtualDisk, DriveTarget drive) noexcept;

// For a spanned virtual disk, deletes all span children of its controller; the next discovery
// publishes those of the other virtual disks again. SS_STATUS_FAILED without a stored controller.
u32 RemoveChildLogicalDriveEntries(const SDOConfig* virtualdisk);

// Deletes the virtual disk of this number, as that of a pass-through disk is when it goes away.
// The store's status; finding none is a success.
u32 DeleteEPD_Object(u32 ControllerNum, u32 LogicalDriveNo);

}  // namespace sasmok
