// The operation commands and their handlers.
#pragma once

#include "platform/host/mokdefs.h"

namespace sasmok {

inline constexpr u32 FIRST_OPERATION_COMMAND = 40;

// The handler's status, or SS_STATUS_UNSUPPORTED for a command that has none. The caller has been
// admitted.
u32 RunOperation(mokcmds command, _mokmulti* in, _mokmulti* out);

}  // namespace sasmok
