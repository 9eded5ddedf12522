// The host's commands for a controller's lock key. They run on the host's thread and end the
// command by posting one method. Passphrases, keys and key ids are never logged, and the buffers
// that held them are wiped.
#pragma once

#include "platform/host/mokdefs.h"

namespace sasmok {

// Creates, changes, deletes or exchanges the key, locally or with the key server. `param0` the
// controller's set (its id, attributes, security mode and key id), `param1` the request, `param8`
// the command set. Posts the alert of the transition with 0, or SS_EVENT_COMMAND_FAILED with the
// host's status, which it returns. The alert that the controller's key event confirms is left in
// `securityAlert` of the global state.
u32 sasSetChangeControllerSecurityProperties(_mokmulti* inp);

// Unlocks foreign disks with the passphrase of their escrow, and rescans for foreign
// configurations. `param0` the controller's set, `param1` the request. Returns the posted status.
u32 sasSetUnlockForeignDrives(_mokmulti* inp);

// Adds the passphrase that the firmware suggests for a new key to the controller's set in
// `param0`, where the caller reads it. Posts SS_EVENT_COMMAND_FAILED with the status even on
// success, and returns that status.
u32 sasGetControllerSecurityParameters(_mokmulti* inp);

}  // namespace sasmok
