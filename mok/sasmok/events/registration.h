// Registration for the controllers' events, on the scheduler thread.
#pragma once

#include <optional>

#include "platform/storelib/library.h"
#include "sasmok/events/sasaen.h"

namespace sasmok {

// The start work item: registers once, and raises SS_ALERT_EVENT_MONITORING_START_FAILED when
// that fails.
int AenStart(void* context, s32* nextInterval);

// Where a controller's registration starts, and which older events are fetched apart.
struct ReplayPlan {
    u32 start;                     // the first sequence number that the callback is to bring
    std::optional<u32> fetchFrom;  // to the newest, when there are too many to replay
};

// `replay` is the ReportStartUpEvents setting.
ReplayPlan PlanReplay(Library library, bool replay, const MR_EVT_LOG_INFO& log);

// Bits of sascache::startedMonitors.
enum StartedMonitor : u32 {
    MONITOR_TTY_DUMP = 0x1,
    MONITOR_CLEAR_EVENTS = 0x2,
    MONITOR_CLOCK = 0x4,
    MONITOR_BATTERY = 0x8,
    MONITOR_SMART = 0x10,
    MONITOR_EMM_DUMP = 0x20,
};

}  // namespace sasmok
