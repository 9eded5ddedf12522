// What the firmware does to a logical drive once it has accepted a command for it. Each raises the
// sequence number of whatever it changes.
#pragma once

#include "standin/controllers/model/controller.h"

namespace standin {

// An array that holds nothing more goes too. Its members become unconfigured, and so does a spare
// that served no other array.
void DeleteLogicalDrive(Controller& controller, u8 targetId);

// Locks the members with the controller's key, which secures every logical drive on them.
void SecureLogicalDrive(Controller& controller, const LogicalDrive& drive);

// The status that names the operation with which the drive is busy, or MFI_STAT_OK.
u32 BusyStatusOf(const LogicalDrive& drive);

}  // namespace standin
