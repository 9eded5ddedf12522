#include <algorithm>

#include "sasmok/controller/key_getter.h"
#include "sasmok/core/admission.h"
#include "sasmok/core/alert_suppression.h"
#include "sasmok/core/clock.h"
#include "sasmok/core/common_requests.h"
#include "sasmok/core/event_queue.h"
#include "sasmok/core/hardware_access.h"
#include "sasmok/core/libraries.h"
#include "sasmok/core/lifecycle.h"
#include "sasmok/core/log.h"
#include "sasmok/core/plovaCache.h"
#include "sasmok/core/stop_wait.h"
#include "sasmok/core/store.h"
#include "sasmok/models/core.h"
#include "sasmok/sasmok.h"

namespace sasmok {
namespace {

constexpr std::chrono::milliseconds kCommandPoll{250};

void WaitForCommands() {
    std::chrono::milliseconds waited{0};
    while (const u32 count = cache->outstandingCommandCount) {
        DebugPrint("SASMOK:sasStopMonitoring: sleeping, outstanding command count is %u", count);
        Sleep(kCommandPoll);
        waited += kCommandPoll;
        if (waited.count() > cache->cct) {
            DebugPrint("SASMOK:sasStopMonitoring: abandoning wait for commands...");
            return;
        }
    }
}

void ExpectLogClearedEvent(u32 ctrlId) {
    const HostLock lock(cache->mutex);
    if (lock.status() != 0) {
        DebugPrint("SASMOK:sasStopMonitoring: Log cleared, controller %u - count not set", ctrlId);
        return;
    }
    const u32 count = ++cache->LogClearedCount;
    DebugPrint("SASMOK:sasStopMonitoring: Log cleared, controller %u - cnt %u", ctrlId, count);
}

// The cleared log marks where the next start resumes.
void ClearLogOf(const SDOConfig* controller) {
    const std::optional<u32> ctrlId = FindU32(controller, SSPROP_CONTROLLERNUM_U32);
    if (!ctrlId) return;
    if (ClearEventLog(*ctrlId) != SS_STATUS_SUCCESS) {
        DebugPrint("SASMOK:sasStopMonitoring: Log not cleared, controller %u", *ctrlId);
        return;
    }
    const u32 model = U32OrZero(controller, SSPROP_CONTROLLER_MODEL_U32);
    if (!MODELS_WITHOUT_LOG_CLEARED_COUNT.Contains(model)) ExpectLogClearedEvent(*ctrlId);
}

// Returns the number of our controllers.
u32 ClearEventLogs() {
    const StoreList controllers(nullptr, SS_OBJ_CONTROLLER);
    DebugPrint("SASMOK:sasStopMonitoring: Controller find returns rc %u controller count %u",
               controllers.status(), controllers.size());
    u32 ours = 0;
    for (const SDOConfig* controller : controllers) {
        if (!IsOurs(controller)) continue;
        ++ours;
        ClearLogOf(controller);
    }
    if (!controllers.empty()) ClearMapAlertSuppression();
    return ours;
}

bool QueueStopRequest() {
    cache->stopEvent.reset(SMEventCreate());
    if (!cache->stopEvent) {
        DebugPrint("SASMOK:sasStopMonitoring: Failed to create wait event, improper stop/exit");
        return false;
    }
    const int result = AenWorkItemSubmit(AEN_WORKITEM_CODE_TERMINATE, 0, cache->stopEvent.get());
    DebugPrint("SASMOK:sasStopMonitoring: AenWorkItemSubmit %u", static_cast<u32>(result));
    return result == 0;
}

// The threads end in any case. True when they did so in time.
bool StopThreads(u32 controllers) {
    if (!QueueStopRequest()) {
        BeginStopWait();
        return false;
    }
    const u64 limit =
        std::min<u64>(u64{cache->ThreadStartTimeout} * controllers, SM_WAIT_FOREVER - 1);
    const u32 result = SMEventWait(cache->stopEvent.get(), static_cast<u32>(limit));
    DebugPrint("SASMOK:sasStopMonitoring: SMEventWait %u", result);
    if (result != 0) return false;
    cache->eventThread.Join();
    cache->stopEvent.reset();
    return true;
}

void DestroyMutexes() {
    DebugPrint("SASMOK:sasStopMonitoring: 1");
    cache->cmdmutex.reset();
    DebugPrint("SASMOK:sasStopMonitoring: 2");
    cache->mutex.reset();
}

}  // namespace

u32 sasStopMonitoring() {
    if (!RefuseCommands()) return SS_STATUS_SUCCESS;
    DebugPrint("SASMOK:sasStopMonitoring: entry");
    WaitForCommands();
    const bool stopped = StopThreads(ClearEventLogs());
    // After the event thread, whose discoveries could hand it a controller.
    StopKeyGetter();
    if (stopped && !AnyoneInside()) DestroyMutexes();
    DebugPrint("SASMOK:sasStopMonitoring: exit");
    return SS_STATUS_SUCCESS;
}

u32 sasExit() {
    DebugPrint("SASMOK:sasExit: entry");
    sasStopMonitoring();
    if (cache) cache->eventThread.Join();
    RefuseAllAndWait();

    UnloadLibraries();
    ReleaseState();
    ClearMapAlertSuppression();
    DebugPrint("SASMOK:sasExit");
    CloseCachingLibrary();
    DebugPrint("SASMOK:sasExit: exit");
    return SS_STATUS_SUCCESS;
}

void ReleaseState() {
    if (!cache) return;
    cache->eventThread.Join();
    StopKeyGetter();
    UnloadHardwareAccess(&cache->globals);
    HostDelete()(std::exchange(cache, nullptr));
}

}  // namespace sasmok
