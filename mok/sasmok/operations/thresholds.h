// Setting the thresholds at which a solid-state drive's wear and its available spare raise alerts.
//
// param0 is a set with one or both of a command's two values, and stays the host's. A value that is
// out of range or already in force is passed over in silence. Each other one is stored and posted,
// with a clone of param0 as the command set. A failed write is posted likewise, ends the command
// and is its result.
#pragma once

#include "platform/host/mokdefs.h"

namespace sasmok {

u32 sasSetRRWEThreshold(_mokmulti* inp);

// When it writes nothing, the result is the status of reading the critical threshold.
u32 setAvailSpareThreshold(_mokmulti* inp);

}  // namespace sasmok
