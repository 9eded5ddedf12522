// The controller reader: the only place where a controller's properties are computed.
#pragma once

#include "platform/host/property_set.h"
#include "sasmok/properties/walk_reading.h"

namespace sasmok {

// Fills `controller`, which holds the controller's id and global number, from the firmware. Runs
// under the discovery mutex; storing the set is left to the caller.
//
// Returns 0, the status of a command that it cannot do without, or SS_STATUS_FAILED for an unknown
// model. After a failure the set is partly filled and must not be stored.
u32 GetControllerProps(SDOConfig* controller);

// The same within a walk of the controller, which shares what it reads with the walk's other
// readers. `walk` is of the controller that the set names.
u32 GetControllerProps(SDOConfig* controller, WalkReading& walk);

// Stores SSPROP_AUTOCONFIG_PROGRESS_STATE_U32 on the published controller. 0, the status of the
// lookup when the controller is not stored, or the store's. Any thread.
u32 setAutoConfigProgressState(u32 ctrlId, u32 state);

}  // namespace sasmok
