// Start-up and shut-down. The host calls these from any thread, but never two at once.
#pragma once

#include "platform/types.h"

namespace sasmok {

// Loads the libraries, creates the global state and starts the threads. 0, or SS_STATUS_ERROR with
// no state and no thread left. While a state exists it fails and changes nothing.
u32 sasInit();

// Refuses further commands, clears the controllers' event logs and has the threads end. Its waits
// are bounded; what is still in use when they run out is left for Terminate. Always 0.
u32 sasStopMonitoring();

// Stops if that has not happened, waits for the last user and releases everything. Always 0.
u32 sasExit();

// Releases the global state alone. Nobody may be using it.
void ReleaseState();

}  // namespace sasmok
