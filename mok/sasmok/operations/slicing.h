// How the disk group of a virtual disk is divided, and what is left of it.
#pragma once

#include "platform/host/mokdefs.h"

namespace sasmok {

// Answers for the virtual disk in `param0`, from the store alone, and returns the status that it
// posted. A virtual disk without a stored member is SS_STATUS_FAILED.
u32 GetDGSlicingstatus(_mokmulti* inp);

}  // namespace sasmok
