// Foreign disks that arrive locked: listing those that the passphrase of their escrow can unlock,
// and unlocking those that need the key server.
#pragma once

#include <vector>

#include "platform/host/mokdefs.h"
#include "sasmok/core/slots.h"

namespace sasmok {

inline constexpr u32 UNLOCK_INCOMPLETE = 0xFFFFFFFF;

// Host command 93. `param0` and `param1` the disks and their count, `param3` the controller's set,
// `param8` the command set. Sub-command SS_CMD_UNLOCK_FOREIGN_DRIVES_WITH_KEY_SERVER unlocks,
// rediscovers the controller when a disk was unlocked, and answers 2050 when locked disks were
// found and none was unlocked. Otherwise it answers with the locked disks, copied. Returns 0, or
// SS_STATUS_NO_MEMORY after answering so.
u32 sasGetForeignLockedDrives(_mokmulti* inp);

// The disks of `disks` that are foreign and locked, but do not need the key server; the sets stay
// the caller's. The status of the last disk query, SS_STATUS_FAILED without a controller id.
u32 ProcessLockedDrives(SetList disks, const SDOConfig* controller,
                        std::vector<const SDOConfig*>* locked);

// Applies the key server's key to each of the controller's foreign disks that needs it. `locked`
// counts those disks and `unlocked` those that opened. Returns UNLOCK_INCOMPLETE when any disk
// could not be read or unlocked, else the status of the last request (0 when there was none).
u32 sasUnlockQKMDrives(u32* unlocked, const SDOConfig* controller, u32* locked,
                       bool controllerInKeyServerMode);

}  // namespace sasmok
