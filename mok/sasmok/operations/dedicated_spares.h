// The dedicated half of sasSetHotSpare. See hot_spares.h.
#pragma once

#include "platform/host/mokdefs.h"
#include "platform/host/property_set.h"

namespace sasmok {

// Ready, and in good health or uncertified: that lowers a disk's status, but does not bar it.
bool IsFitAsDedicated(const SDOConfig* disk);

// Ends the command and returns its status.
u32 SetDedicatedSpares(_mokmulti* inp);

}  // namespace sasmok
