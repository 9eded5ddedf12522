// What the periodic monitors share, and the item that keeps the controllers' event logs from
// filling up.
#include "sasmok/events/monitors.h"

#include <algorithm>

#include "platform/storelib/events.h"
#include "sasmok/core/common_requests.h"
#include "sasmok/core/log.h"
#include "sasmok/core/store.h"
#include "sasmok/events/sasaen.h"

namespace sasmok {
namespace {

// More new events than this since the last clear, and the log is cleared again.
constexpr u32 kMostEventsBetweenClears = 127;

// The libraries whose controllers keep a firmware event log.
bool KeepsEventLog(u32 ctrlId) {
    const Library library = LibraryOf(ctrlId);
    return library == Library::Storelib || library == Library::StorelibIr2 ||
           library == Library::StorelibIr3;
}

void ClearIfFilling(u32 ctrlId) {
    MR_EVT_LOG_INFO info;
    if (const u32 status = Request(ctrlId, SL_GET_EVENT_SEQUENCE_INFO).Read(&info)) {
        DebugPrint("SASMOK:ClearProcessesEvents: event log of %08X not read (%u)", ctrlId, status);
        return;
    }
    const u32 logged = std::max(info.newestSeqNum, info.clearSeqNum) -
                       std::min(info.newestSeqNum, info.clearSeqNum);
    if (logged <= kMostEventsBetweenClears) return;
    if (const u32 status = ClearEventLog(ctrlId)) {
        DebugPrint("SASMOK:ClearProcessesEvents: event log of %08X not cleared (%u)", ctrlId,
                   status);
    }
}

}  // namespace

bool SubmitMonitor(WorkItemFunction function, s32 interval, u32 code) {
    return Schedule(interval, function,
                    _BTM_IFUNCTION_PKT{.fStarted = 0, .timeSetting = interval, .code = code});
}

std::vector<u32> OurControllerIds(const char* function) {
    const StoreList controllers(nullptr, SS_OBJ_CONTROLLER);
    if (controllers.status() != SS_STATUS_SUCCESS) {
        DebugPrint("SASMOK:%s: controllers not listed (%u)", function, controllers.status());
    }
    std::vector<u32> ids;
    for (const SDOConfig* controller : controllers) {
        const std::optional<u32> id = FindU32(controller, SSPROP_CONTROLLERNUM_U32);
        if (IsOurs(controller) && id) ids.push_back(*id);
    }
    return ids;
}

int ClearProcessesEvents(void* context, s32* nextInterval) {
    if (!context) {
        if (nextInterval) *nextInterval = NULL_CONTEXT_RETRY;
        return WORK_ITEM_KEEP;
    }
    auto& item = *static_cast<_BTM_IFUNCTION_PKT*>(context);
    if (nextInterval) *nextInterval = item.timeSetting;
    // Armed at the start; the first check comes a period later.
    if (!item.fStarted) {
        item.fStarted = 1;
        return WORK_ITEM_KEEP;
    }
    for (const u32 ctrlId : OurControllerIds(__func__)) {
        if (KeepsEventLog(ctrlId)) ClearIfFilling(ctrlId);
    }
    return WORK_ITEM_KEEP;
}

int ClearProcessesEventsStart() {
    return SubmitMonitor(ClearProcessesEvents, CLEAR_EVENTS_INTERVAL) ? 0 : -1;
}

}  // namespace sasmok
