// The fetch of a backlog of logged events that is too long to be replayed through the callback.
// It runs on the scheduler thread.
#pragma once

#include <optional>
#include <string>

#include "sasmok/events/sasaen.h"

namespace sasmok {

// The context of the fetch. It waits one interval, fetches, then clears the controller's log.
struct PAST_EVENT_INFO {
    u32 fStarted;
    s32 timeSetting;
    u32 bSeq;  // the first event to fetch
    u32 eSeq;  // the last
    u32 cid;
};
ASSERT_SIZE(PAST_EVENT_INFO, 20);
ASSERT_OFFSET(PAST_EVENT_INFO, timeSetting, 4);
ASSERT_OFFSET(PAST_EVENT_INFO, bSeq, 8);
ASSERT_OFFSET(PAST_EVENT_INFO, eSeq, 12);
ASSERT_OFFSET(PAST_EVENT_INFO, cid, 16);

int GetPastEvents(void* context, s32* nextInterval);

struct PastAlert {
    u32 alert;
    std::string text;
};

// The alert of one fetched event, or none. `certifiedText` is the non-certified-drive setting as
// read, "" when it is absent.
std::optional<PastAlert> PastEventAlert(const MR_EVT_DETAIL& event,
                                        const std::string& certifiedText);

// The bytes of an event list for the events from `first` to `last`; none when the number cannot be
// allocated, as when `last` is below `first`.
std::optional<u32> PastEventListSize(u32 first, u32 last);

}  // namespace sasmok
