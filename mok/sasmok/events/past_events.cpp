#include "sasmok/events/past_events.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "platform/host/codes.h"
#include "sasmok/core/bounds.h"
#include "sasmok/core/common_requests.h"
#include "sasmok/core/log.h"
#include "sasmok/core/scheduler.h"
#include "sasmok/discovery/senders.h"
#include "sasmok/events/dispatch.h"
#include "sasmok/properties/drive_health.h"

namespace sasmok {
namespace {

constexpr s32 kFetchDelay = 2;  // seconds after the registration

// Every event, from debug up.
constexpr MR_EVT_CLASS_LOCALE kAllEvents{.locale = MR_EVT_LOCALE_ALL,
                                         .eventClass = MR_EVT_CLASS_DEBUG};

// Warnings that are not worth an alert.
constexpr u32 kQuietWarnings[] = {MR_EVT_ENCL_FAN_SPEED_CHANGED, MR_EVT_ENCL_BAD_SENSOR};

bool Contains(std::span<const u32> codes, u32 code) { return std::ranges::count(codes, code) > 0; }

std::optional<u32> AlertOf(const MR_EVT_DETAIL& event, const std::string& certifiedText) {
    switch (event.cl.eventClass) {
        case MR_EVT_CLASS_DEBUG:
        case MR_EVT_CLASS_PROGRESS: return std::nullopt;
        case MR_EVT_CLASS_INFO:
            if (Contains(QUIET_LOGGED_INFORMATION, event.code) || IsTargetChangedSense(event)) {
                return std::nullopt;
            }
            return SS_ALERT_PAST_EVENT_INFO;
        case MR_EVT_CLASS_WARNING:
            if (Contains(kQuietWarnings, event.code)) return std::nullopt;
            if (event.code == MR_EVT_PD_NOT_CERTIFIED && certifiedText == "no") return std::nullopt;
            return SS_ALERT_PAST_EVENT_WARNING;
        case MR_EVT_CLASS_CRITICAL:
        case MR_EVT_CLASS_FATAL:
        case MR_EVT_CLASS_DEAD:
            if (event.code == MR_EVT_ENCL_FAN_SPEED_CHANGED) return std::nullopt;
            return Contains(CRITICAL_LOGGED_CODES, event.code) ? SS_ALERT_PAST_EVENT_CRITICAL
                                                               : SS_ALERT_PAST_EVENT_WARNING;
        default: return SS_ALERT_PAST_EVENT_INFO;
    }
}

void Report(u32 cid, std::span<const MR_EVT_DETAIL> events) {
    // Read once, and only when it matters.
    const bool anyUncertified =
        std::ranges::count(events, MR_EVT_PD_NOT_CERTIFIED, &MR_EVT_DETAIL::code) > 0;
    const std::string certifiedText = anyUncertified ? NonCertifiedDriveSetting() : std::string();
    for (const MR_EVT_DETAIL& event : events) {
        const std::optional<PastAlert> past = PastEventAlert(event, certifiedText);
        if (past) SendSasControllerUpdates(cid, past->alert, past->text.c_str(), false);
    }
}

void FetchAndReport(const PAST_EVENT_INFO& past) {
    const std::optional<u32> size = PastEventListSize(past.bSeq, past.eSeq);
    HostBuffer buffer = size ? HostBuffer::Allocate(*size) : HostBuffer();
    if (!buffer) {
        DebugPrint("SASMOK:GetPastEvents: no memory for the events %u to %u", past.bSeq, past.eSeq);
        return;
    }
    const u32 wanted = (*size - sizeof(MR_EVT_LIST)) / sizeof(MR_EVT_DETAIL);
    const MR_EVT_LIST head{.count = wanted};
    std::memcpy(buffer.bytes().data(), &head, sizeof head);

    const u32 status = Request(past.cid, SL_GET_EVENT_DETAILS)
                           .FromEvent(past.bSeq)
                           .WithParameter(std::bit_cast<u32>(kAllEvents))
                           .Exchange(buffer.bytes());
    if (status != 0) {
        DebugPrint("SASMOK:GetPastEvents: reading the events of controller %u failed: %u", past.cid,
                   status);
        return;
    }
    const Reply<MR_EVT_LIST> list(std::move(buffer));
    Report(past.cid, list.Entries<MR_EVT_DETAIL>(std::min(list->count, wanted)));
}

}  // namespace

std::optional<u32> PastEventListSize(u32 first, u32 last) {
    const u64 count = u64{static_cast<u32>(last - first)} + 1;
    const u64 size = sizeof(MR_EVT_LIST) + count * sizeof(MR_EVT_DETAIL);
    if (size > std::numeric_limits<u32>::max()) return std::nullopt;
    return static_cast<u32>(size);
}

std::optional<PastAlert> PastEventAlert(const MR_EVT_DETAIL& event,
                                        const std::string& certifiedText) {
    const std::optional<u32> alert = AlertOf(event, certifiedText);
    if (!alert) return std::nullopt;
    // Only information has its flash-image text shortened.
    const std::string text = event.cl.eventClass == MR_EVT_CLASS_INFO
                                 ? EventDescription(event)
                                 : std::string(FixedText(event.description));
    return PastAlert{*alert, text};
}

int GetPastEventsStart(u32 controllerId, u32 firstSeqnum, u32 lastSeqnum) {
    const PAST_EVENT_INFO context{0, kFetchDelay, firstSeqnum, lastSeqnum, controllerId};
    if (Schedule(kFetchDelay, GetPastEvents, context)) return 0;
    DebugPrint("SASMOK:GetPastEventsStart: submitting the fetch of controller %u failed",
               controllerId);
    return -1;
}

int GetPastEvents(void* context, s32* nextInterval) {
    auto* past = static_cast<PAST_EVENT_INFO*>(context);
    if (!past) {
        *nextInterval = kFetchDelay;
        return WORK_ITEM_END;
    }
    if (past->fStarted == 0) {
        *nextInterval = past->timeSetting;
        past->fStarted = 1;
        return WORK_ITEM_KEEP;
    }
    if (past->fStarted == 1) {
        *nextInterval = past->timeSetting;
        FetchAndReport(*past);
    } else {
        *nextInterval = kFetchDelay;
    }
    // What was fetched, or could not be, is not to come again after the next start.
    if (ClearEventLog(past->cid) != SS_STATUS_SUCCESS) {
        DebugPrint("SASMOK:GetPastEvents: clearing the log of controller %u failed", past->cid);
    }
    return WORK_ITEM_END;
}

}  // namespace sasmok
