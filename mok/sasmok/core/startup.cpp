#include "sasmok/core/event_thread.h"
#include "sasmok/core/hardware_access.h"
#include "sasmok/core/libraries.h"
#include "sasmok/core/lifecycle.h"
#include "sasmok/core/log.h"
#include "sasmok/core/scheduler.h"
#include "sasmok/core/startup_settings.h"
#include "sasmok/sasmok.h"

namespace sasmok {

sascache* cache = nullptr;

namespace {

bool LoadLibraries() {
    if (sasLoadSLlibs() != SS_STATUS_SUCCESS) {
        DebugPrint("SASMOK:sasInit: Loading libraries failed. Nothing can be done.exit...");
        return false;
    }
    DebugPrint("SASMOK:sasInit: Loading libraries succeeds. Proceeding with discovery.");
    return true;
}

bool CreateState() {
    cache = HostNew<sascache>().release();
    if (!cache) DebugPrint("SASMOK:sasInit: failed to get global cache memory");
    return cache != nullptr;
}

bool CreateMutexes() {
    cache->mutex.reset(SMMutexCreate());
    cache->cmdmutex.reset(SMMutexCreate());
    if (!cache->mutex) DebugPrint("SASMOK:sasInit: failed to create global cache memory lock");
    return cache->mutex != nullptr;
}

bool StartEventThread() {
    using Outcome = StartedThread::Outcome;
    switch (cache->eventThread.Start(AenProcessingTask, cache->ThreadStartTimeout)) {
        case Outcome::Running: return true;
        case Outcome::NoEvent: DebugPrint("SASMOK:sasInit: Create Wait Event has failed"); break;
        case Outcome::NoThread: break;
        case Outcome::GaveUp:
            DebugPrint("SASMOK:sasInit:  AenThreadData code not successfull");
            break;
        case Outcome::TimedOut:
            DebugPrint("SASMOK:sasInit: Waitevent for AenProcessingTask has timed out!!!");
            if (cache->eventThread.CameUpLate()) StopScheduler("SASMOK:sasInit: Submit failed");
            break;
    }
    DebugPrint("SASMOK:sasInit: AenThread has failed and setting rc to -1");
    return false;
}

bool StartUp() {
    if (!LoadLibraries()) return false;
    const u32 controllers = InitializeLibraries();
    DebugPrint("SASMOK:sasInit: number of controllers=%u", controllers);
    if (!CreateState()) return false;
    loadKOBI(&cache->globals);
    if (controllers == 0) {
        sasExit();
        return false;
    }
    return CreateMutexes() && ReadStartupSettings() && StartEventThread();
}

}  // namespace

u32 sasInit() {
    DebugPrint("SASMOK:SASMOKInit: entry");
    if (cache) {
        DebugPrint("SASMOK:sasInit: already initialised");
        return LogExit(__func__, SS_STATUS_ERROR);
    }
    bool started = false;
    Contained(__func__, [&] { started = StartUp(); });
    if (!started) ReleaseState();
    return LogExit(__func__, started ? SS_STATUS_SUCCESS : SS_STATUS_ERROR);
}

}  // namespace sasmok
