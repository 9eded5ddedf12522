// The last work item of a stop. It waits for the controllers to confirm that their event logs were
// cleared, gives up the event registrations and stops the scheduler, which ends the event thread.
#pragma once

#include "platform/types.h"

namespace sasmok {

// Always leads to the end of the threads, even when the wait itself cannot be scheduled.
void BeginStopWait();

int TerminateWait(void* context, s32* nextInterval);

}  // namespace sasmok
