// A watchdog for a command that may take too long.
#pragma once

#include "platform/types.h"

namespace sasmok {

// Raises SS_ALERT_COMMAND_TIMEOUT after `seconds`, unless `handle` has been given to StopWorkItem
// by then. 0, or -1 when it cannot be scheduled.
int StartWatchDog(s32 seconds, void** handle);

}  // namespace sasmok
