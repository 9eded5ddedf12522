// Requests about the event log.
#include <bit>

#include "standin/controllers/firmware/requests.h"

namespace standin {
namespace {

// Answers queries on the controller's event log and clears it. The entries and the sequence info
// both live in the controller's log, so a clear must update the two together.
u32 GetSequenceInfo(Exchange& x) { return Answer(x.data, x.controller.log.info); }

u32 GetEvents(Exchange& x) {
    // The buffer serves both ways: the wanted count is read from it before the answer is written
    // there. A count of zero gives an empty list.
    const u32 wanted = Received<MR_EVT_LIST>(x.data).count;
    const auto filter = std::bit_cast<MR_EVT_CLASS_LOCALE>(x.request.cmdParam.words[0]);
    std::vector<MR_EVT_DETAIL> events;
    for (const MR_EVT_DETAIL& event : x.controller.log.events) {
        if (events.size() == wanted) break;
        // Starting at 10 with a count of 2, events 9 to 12 yield 10 and 11 if both pass the
        // filter; filtered events do not use up the count.
        if (event.seqNum >= x.request.evtRef.seqNum && PassesFilter(event, filter)) {
            events.push_back(event);
        }
    }
    return AnswerBytes(x.data, Joined(MR_EVT_LIST{static_cast<u32>(events.size())}, events));
}

// Sequence numbers go on from where they were.
u32 Clear(Exchange& x) {
    // Emptied before the clearing is logged, or the event that records it would be lost as well.
    x.controller.log.events.clear();
    x.controller.log.info.clearSeqNum =
        LogEvent(x.controller, MakeEvent(MR_EVT_CTRL_LOG_CLEARED, MR_EVT_LOCALE_CTRL,
                                         MR_EVT_CLASS_INFO, "Event log cleared"));
    return MFI_STAT_OK;
}

constexpr RequestRow kRows[] = {
    {SL_GET_EVENT_SEQUENCE_INFO, EXACTLY<MR_EVT_LOG_INFO>, GetSequenceInfo},
    {SL_GET_EVENT_DETAILS, AT_LEAST<MR_EVT_LIST>, GetEvents},
    {SL_CLEAR_EVENTS, NO_DATA, Clear},
};

}  // namespace

RequestRows EventLogRequests() { return kRows; }

}  // namespace standin
