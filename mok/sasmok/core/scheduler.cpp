#include "sasmok/core/scheduler.h"

#include "sasmok/core/agenda.h"
#include "sasmok/core/clock.h"
#include "sasmok/core/event_queue.h"
#include "sasmok/core/log.h"
#include "sasmok/core/timer.h"
#include "sasmok/sasmok.h"

namespace sasmok {
namespace {

constexpr char kThread[] = "BtmWorkItemProcessingTask";

// Calls `submit` until it succeeds, for as long as somebody is there to receive.
void Insist(SharedQueue& queue, const char* failureText, auto&& submit) {
    PollUntil([&] {
        if (submit() == 0) return true;
        DebugPrint("%s", failureText);
        return !queue.IsOpen();
    });
}

WorkItem NextRequest() { return WorkItem(static_cast<_BTM_WORKITEM*>(cache->wki_q.Take())); }

bool IsMessage(const _BTM_WORKITEM& request, s32 message) {
    return !request.func_ptr && !request.mem_ptr && request.TimeIntervalForExecution == message;
}

void LogUnprocessed(const _BTM_WORKITEM& request, bool stopping) {
    DebugPrint("SASMOK:BtmWorkItemProcessingTask: work item not processed (%d %d:%x:%x)", stopping,
               request.TimeIntervalForExecution,
               HandleTag(reinterpret_cast<void*>(request.func_ptr)), HandleTag(request.mem_ptr));
}

void Serve(WorkItem request, Agenda* agenda) {
    const s32 interval = request->TimeIntervalForExecution;
    if (request->func_ptr) {
        DebugPrint("SASMOK:BtmWorkItemProcessingTask: Process work item");
        agenda->Admit(std::move(request));
    } else if (interval > 0 && !request->mem_ptr) {
        DebugPrint("SASMOK:BtmWorkItemProcessingTask: TimerTick Interrupt (%d)", interval);
        agenda->Elapse(interval);
    } else if (interval == BTM_STOP) {
        agenda->Remove(request->mem_ptr);
    } else {
        LogUnprocessed(*request, false);
    }
}

// `armed` is the item that the timer is waiting for.
void Rearm(const Agenda& agenda, Timer* timer, const _BTM_WORKITEM** armed) {
    const _BTM_WORKITEM* soonest = agenda.Soonest();
    const s32 current = timer->Wait();
    const s32 wait = soonest ? TimerWaitFor(soonest->TimeIntervalForExecution) : TIMER_SLEEP;
    const bool sameItem = soonest && soonest == *armed && current != TIMER_SLEEP;
    // Setting the timer yields a tick of a second at once. If a running one-second wait were set
    // anew, two items that fall due by turns would keep each other running without any sleep.
    const bool sameSecond = wait == current && wait == TimerWaitFor(1);
    if (sameItem || sameSecond) {
        DebugPrint("SASMOK:BtmWorkItemProcessingTask: Current Wait time still valid (%d)", current);
    } else {
        DebugPrint("SASMOK:BtmWorkItemProcessingTask: Setting New Wait time (%d)", wait);
        timer->SetWait(wait);
    }
    *armed = soonest;
}

void ServeUntilStopped(Timer* timer) {
    Agenda agenda(static_cast<s32>(cache->BtmDelayTime));
    const _BTM_WORKITEM* armed = nullptr;
    for (WorkItem request = NextRequest(); !IsMessage(*request, BTM_STOP);
         request = NextRequest()) {
        Contained(kThread, [&] { Serve(std::exchange(request, nullptr), &agenda); });
        if (!agenda.Holds(armed)) armed = nullptr;
        Rearm(agenda, timer, &armed);
    }
    DebugPrint("SASMOK:BtmWorkItemProcessingTask: TimerTick Terminate request");
}

void EndTimer(Timer* timer) {
    timer->SetWait(TIMER_END);
    for (WorkItem request = NextRequest(); !IsMessage(*request, BTM_TIMER_ENDED);
         request = NextRequest()) {
        LogUnprocessed(*request, true);
    }
    DebugPrint("SASMOK:BtmWorkItemProcessingTask: TimerTick Terminated");
    timer->Join();
}

void CloseQueue() {
    cache->wki_q.Close([](void* request) { FreeWorkItem(static_cast<_BTM_WORKITEM*>(request)); });
}

void GiveUp(void* startRecord) {
    CloseQueue();
    const u32 status = ReportStart(startRecord, THREAD_GAVE_UP);
    if (status != 0) {
        DebugPrint("SASMOK:BtmWorkItemProcessingTask: Event Set failed: ABORT (%u)", status);
    }
}

}  // namespace

int BtmWorkItemSubmit(s32 interval, WorkItemFunction function, void* context, void** handle) {
    HostPtr<_BTM_WORKITEM> item = HostNew<_BTM_WORKITEM>(interval, function, context);
    if (!item) DebugPrint("SASMOK:BtmWorkItemSubmit: memory allocation failure : main packet");
    const bool queued = item && cache->wki_q.Put(item.get());
    void* queuedItem = queued ? item.release() : nullptr;
    if (handle) *handle = queuedItem;
    return queued ? 0 : -1;
}

int StopWorkItem(void* handle) {
    // Without a handle the message would stop the scheduler itself.
    return handle ? BtmWorkItemSubmit(BTM_STOP, nullptr, handle, nullptr) : -1;
}

void TellScheduler(s32 message, const char* failureText) {
    Insist(cache->wki_q, failureText,
           [message] { return BtmWorkItemSubmit(message, nullptr, nullptr, nullptr); });
}

void BtmWorkItemProcessingTask(void* startRecord) {
    Timer timer;
    if (!cache->wki_q.Open() || !timer.Start()) return GiveUp(startRecord);
    ReportStart(startRecord, THREAD_RUNNING);

    ServeUntilStopped(&timer);
    EndTimer(&timer);

    DebugPrint("SASMOK:BtmWorkItemProcessingTask: Terminate Queue Cleanup");
    CloseQueue();
    DebugPrint("SASMOK:BtmWorkItemProcessingTask: Send BTM terminate indicator");
    Insist(cache->aen_q, "SASMOK:BtmWorkItemProcessingTask: Terminate work item submit failed",
           [] { return AenWorkItemSubmit(AEN_WORKITEM_CODE_BTM_ENDED, 0, nullptr); });
}

}  // namespace sasmok
