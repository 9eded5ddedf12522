// The periodic monitors' work items and what they share. All of them run on the scheduler thread;
// sasaen.h has the functions that start them.
#pragma once

#include <vector>

#include "sasmok/core/scheduler.h"

namespace sasmok {

// Seconds.
inline constexpr s32 CLEAR_EVENTS_INTERVAL = 900;
inline constexpr s32 CLOCK_RESYNC_INTERVAL = 3600;
inline constexpr s32 HEARTBEAT_INTERVAL = 3600;
inline constexpr s32 NULL_CONTEXT_RETRY = 10;

// Each sets its next interval whenever it is given a context, and keeps itself unless it says
// otherwise.
int SMARTMonitor(void* context, s32* nextInterval);           // ends without a context
int ClearProcessesEvents(void* context, s32* nextInterval);   // never ends
int ResyncControllerClock(void* context, s32* nextInterval);  // ends without a context
int HeartBeat(void* context, s32* nextInterval);              // never ends

// Submits `function` with a fresh packet {not started, `interval`, `code`}, to run at once.
bool SubmitMonitor(WorkItemFunction function, s32 interval, u32 code = 0);

// The controller ids of this plug-in's stored controllers, in store order. Empty when the store
// cannot list them, which is logged in the name of `function`.
std::vector<u32> OurControllerIds(const char* function);

}  // namespace sasmok
