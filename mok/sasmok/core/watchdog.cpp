/*
 * Schedules a work item that carries its own state: its first call only sets the interval, and the
 * next one raises the alert and ends the item.
 */
#include "sasmok/core/watchdog.h"

#include "platform/host/codes.h"
#include "sasmok/core/event_queue.h"
#include "sasmok/core/scheduler.h"

namespace sasmok {
namespace {

int CommandWatchDog(void* context, s32* nextInterval) {
    auto* watch = static_cast<_BTM_IFUNCTION_PKT*>(context);
    // The exchange gives back the old value, so 0 is seen only once.
    if (std::exchange(watch->fStarted, 1) == 0) {
        *nextInterval = watch->timeSetting;
        return WORK_ITEM_KEEP;
    }
    AenWorkItemSubmit(SS_ALERT_COMMAND_TIMEOUT, SS_STATUS_FAILED, nullptr);
    return WORK_ITEM_END;
}

}  // namespace

int StartWatchDog(s32 seconds, void** handle) {
    const _BTM_IFUNCTION_PKT watch{.timeSetting = seconds};
    return Schedule(seconds, CommandWatchDog, watch, handle) ? 0 : -1;
}

}  // namespace sasmok
