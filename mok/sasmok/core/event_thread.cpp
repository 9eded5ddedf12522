/*
 * Runs the consumer loop of the event queue from start-up to shut-down. AenProcessingTask brings
 * up the scheduler thread, opens the queue, reports the result to its starter and then takes
 * packets one by one, handing each to the handler for its type and freeing it. Stopping takes two
 * work items: the stop request hands over an event to signal and calls BeginStopWait, and the loop
 * runs on until a second item says that the scheduler has ended. Only then is the scheduler
 * joined, the queue closed and the event set.
 */
#include "sasmok/core/event_thread.h"

#include "sasmok/core/log.h"
#include "sasmok/core/scheduler.h"
#include "sasmok/core/stop_wait.h"
#include "sasmok/core/store.h"
#include "sasmok/discovery/methods.h"
#include "sasmok/events/sasaen.h"
#include "sasmok/sasmok.h"

namespace sasmok {
namespace {

// Frees a packet and its payload, processed or not.
void FreePacket(void* element) {
    const HostPtr<_AEN_PACKET> packet(static_cast<_AEN_PACKET*>(element));
    // _AEN_METHOD owns property sets, so its destructor must run; the other payloads own nothing
    // and only need their memory returned. The `nexus` of a work item is therefore not freed here.
    if (packet->type == AEN_PACKET_TYPE_METHOD) {
        HostDelete()(static_cast<_AEN_METHOD*>(packet->ptr));
    } else {
        SMFreeMem(packet->ptr);
    }
}

void Process(const _AEN_PACKET& packet, bool* terminate, SMEvent** stopEvent) {
    switch (packet.type) {
        case AEN_PACKET_TYPE_STORELIB:
            return ProcessSlCallbackEvent(&static_cast<_AEN_STORELIB*>(packet.ptr)->event);
        case AEN_PACKET_TYPE_METHOD:
            return ProcessMethodEvent(static_cast<_AEN_METHOD*>(packet.ptr));
        case AEN_PACKET_TYPE_WORKITEM:
            return ProcessWorkItemEvent(static_cast<_AEN_WORKITEM*>(packet.ptr), terminate,
                                        stopEvent);
        case AEN_PACKET_TYPE_MARKER:
            return ProcessMarkerEvent(static_cast<_AEN_MARKER*>(packet.ptr));
        default:
            DebugPrint(
                "SASMOK:AenProcessingTask: Unrecognized / Unsupported Type %u - freeing memory",
                packet.type);
    }
}

// Returns the stop event, if the stop request carried one.
SMEvent* ProcessUntilTerminated() {
    SMEvent* stopEvent = nullptr;
    for (bool terminate = false; !terminate;) {
        auto* packet = static_cast<_AEN_PACKET*>(cache->aen_q.Take());
        Contained("AenProcessingTask", [&] { Process(*packet, &terminate, &stopEvent); });
        FreePacket(packet);
    }
    return stopEvent;
}

// After a failure the scheduler thread is on its way out, if it ever ran.
bool StartScheduler(StartedThread* scheduler) {
    using Outcome = StartedThread::Outcome;
    const Outcome outcome = scheduler->Start(BtmWorkItemProcessingTask, cache->ThreadStartTimeout);
    if (outcome == Outcome::TimedOut) {
        DebugPrint(
            "SASMOK:AenProcessingTask:BtmWorkItemProcessingTask, SMEventWait timeout has elapsed");
        // The scheduler may still come up after the timeout. This thread has given up on it by
        // then, so it has to be told to stop.
        if (scheduler->CameUpLate())
            StopScheduler("SASMOK:AenProcessingTask: Terminate Submit failed");
    } else if (outcome == Outcome::GaveUp) {
        DebugPrint("SASMOK:AenProcessingTask:BtmWorkItemProcessingTask EventWait failed");
    }
    return outcome == Outcome::Running;
}

bool StartUp(StartedThread* scheduler) {
    if (!StartScheduler(scheduler)) return false;
    // The queue opens only once the scheduler runs. If that fails, the scheduler is stopped again
    // so that it does not outlive a failed start-up.
    if (cache->aen_q.Open()) return true;
    StopScheduler("SASMOK:AenProcessingTask: Terminate Submit failed");
    return false;
}

void OnStopRequest(const _AEN_WORKITEM& item, SMEvent** stopEvent) {
    if (item.code != 0 || !item.nexus) {
        DebugPrint("SASMOK:ProcessWorkItemEvent: unprocessed work item event (%d::%d)",
                   static_cast<int>(item.alert), static_cast<int>(item.code));
        return;
    }
    *stopEvent = static_cast<SMEvent*>(item.nexus);
    DebugPrint("SASMOK:ProcessWorkItemEvent: terminate handle (%x)", HandleTag(item.nexus));
    BeginStopWait();
}

// Ends the loop only for an item with code 0 and no `nexus`; with code 5, say, the item is logged
// and the loop goes on.
void OnSchedulerEnded(const _AEN_WORKITEM& item, bool* terminate) {
    *terminate = item.code == 0 && !item.nexus;
    if (*terminate) return;
    DebugPrint("SASMOK:ProcessWorkItemEvent: unprocessed work item event (%d,%d)",
               static_cast<int>(item.alert), static_cast<int>(item.code));
}

}  // namespace

void AenProcessingTask(void* startRecord) {
    StartedThread scheduler;
    if (!StartUp(&scheduler)) {
        DebugPrint("SASMOK:AenProcessingTask: abort");
        ReportStart(startRecord, THREAD_GAVE_UP);
        return;
    }
    DebugPrint("SASMOK:AenProcessingTask: AEN system init complete");
    ReportStart(startRecord, THREAD_RUNNING);

    SMEvent* stopEvent = ProcessUntilTerminated();

    // The order matters: once joined, the scheduler can submit nothing more; Close then gets
    // FreePacket for the packets still waiting; and the event is set last, so that whoever waits
    // on it finds both steps done.
    scheduler.Join();
    cache->aen_q.Close(FreePacket);
    if (!stopEvent) return;
    DebugPrint("SASMOK:AenProcessingTask: Terminate event signal (%x)", HandleTag(stopEvent));
    SMEventSet(stopEvent);
}

void ProcessWorkItemEvent(const _AEN_WORKITEM* item, bool* terminate, SMEvent** stopEvent) {
    switch (item->alert) {
        case AEN_WORKITEM_CODE_TERMINATE: return OnStopRequest(*item, stopEvent);
        case AEN_WORKITEM_CODE_BTM_ENDED: return OnSchedulerEnded(*item, terminate);
        case SS_ALERT_COMMAND_TIMEOUT:
        case SS_ALERT_EVENT_MONITORING_START_FAILED:
            SendNotification(NewAlertNotification(item->alert));
            return;
        default:
            DebugPrint("SASMOK:ProcessWorkItemEvent: unprocessed work item event %d",
                       static_cast<int>(item->alert));
    }
}

void ProcessMarkerEvent(const _AEN_MARKER* marker) {
    const u32 number = marker->nGlobalControllerNum;
    // The number indexes the array below, so one that is out of range is dropped.
    if (number >= MAX_SUPPRESSED_CONTROLLERS) return;
    const HostLock lock(cache->mutex);
    // exchange returns the old value, so a second marker for the same controller finds false and
    // logs nothing.
    if (cache->bSuppressDiscoveryForThisController[number].exchange(false)) {
        DebugPrint("SASMOK:sasDiscover:  <== Exiting Suppressed Discovery State GCN=%d",
                   static_cast<int>(number));
    }
}

}  // namespace sasmok
