#include "sasmok/core/stop_wait.h"

#include "sasmok/core/log.h"
#include "sasmok/core/requests.h"
#include "sasmok/core/scheduler.h"
#include "sasmok/sasmok.h"

namespace sasmok {
namespace {

constexpr s32 kLookInterval = 1;
constexpr u32 kMaxUnchangedLooks = 5;

// The context counts the looks that saw no change in `fStarted`, and keeps the last count in
// `code`.
bool KeepsWaiting(_BTM_IFUNCTION_PKT* context) {
    const u32 expected = cache->LogClearedCount;
    if (expected == 0) {
        DebugPrint("SASMOK:TerminateWait: Log cleared count is 0");
        return false;
    }
    if (!context) {
        DebugPrint("SASMOK:TerminateWait: DEFAULT FOREVER LOOP");
        return true;
    }
    if (context->fStarted == kMaxUnchangedLooks) {
        DebugPrint("SASMOK:TerminateWait: Backup Timeout executed");
        return false;
    }
    context->fStarted = expected == context->code ? context->fStarted + 1 : 0;
    context->code = expected;
    return true;
}

void Unregister(Library library, u32 registrationId) {
    const LibraryNames names = NamesOf(library);
    DebugPrint("SASMOK:TerminateWait: calling %s to Unregister for AEN's...",
               library == Library::StorelibIr ? "storeliIR" : names.name);
    const u32 status = Request(library, SL_UNREGISTER_AEN).WithParameter(registrationId).Send();
    if (status != 0) {
        DebugPrint("SASMOK:TerminateWait: Unregister Aen, %s returns %u", names.entry, status);
    }
}

void UnregisterAll() {
    const RegistrationIds held =
        cache->aenid.Change([](RegistrationIds& ids) { return std::exchange(ids, {}); });
    for (const Library library : SL_LIBRARIES) {
        if (const std::optional<u32> id = held[IndexOf(library)]) Unregister(library, *id);
    }
}

}  // namespace

void BeginStopWait() {
    if (Schedule(kLookInterval, TerminateWait, _BTM_IFUNCTION_PKT{.timeSetting = kLookInterval})) {
        return;
    }
    DebugPrint("SASMOK:ProcessWorkItemEvent: Terminate Wait Submit failed");
    StopScheduler("SASMOK:ProcessWorkItemEvent: Terminate Submit failed");
}

int TerminateWait(void* context, s32* nextInterval) {
    if (KeepsWaiting(static_cast<_BTM_IFUNCTION_PKT*>(context))) {
        *nextInterval = kLookInterval;
        return WORK_ITEM_KEEP;
    }
    UnregisterAll();
    StopScheduler("SASMOK:TerminateWait: Submit failed");
    return WORK_ITEM_END;
}

}  // namespace sasmok
