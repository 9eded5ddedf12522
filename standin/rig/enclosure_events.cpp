/*
 * Offers the plug-in a callback that turns each event into a logged call. The fields are copied
 * into the log entry at once, so nothing refers to the event afterwards.
 */
#include "standin/rig/enclosure_events.h"

#include <cstdint>
#include <string_view>

#include "platform/storelib/events.h"
#include "standin/host/calls.h"

namespace standin {
namespace {

// The plug-in calls it with a copy that it may keep only for the call.
void HearEnclosureEvent(SL_EVENT_DETAIL_T* event) {
    LoggedCall call{.callee = "host", .entry = "EnclosureEvent"};
    // A null event is still logged, only without arguments.
    if (event) {
        const MR_EVT_DETAIL& detail = event->evtDetail;
        // The view is bounded by the array, so a description without a terminator is taken whole
        // and never read past its end.
        const std::string_view whole(detail.description, sizeof detail.description);
        call.arguments = {
            {"status", event->status},
            {"flags", event->flags},
            {"ctrlId", event->ctrlId},
            {"registrationId", event->registrationId},
            {"seqNum", detail.seqNum},
            {"code", detail.code},
            {"locale", detail.cl.locale},
            {"eventClass", detail.cl.eventClass},
            {"argType", detail.argType},
            {"description", std::string(whole.substr(0, whole.find('\0')))},
        };
    }
    LogCall(std::move(call));
}

}  // namespace

u64 EnclosureEventRecorder() { return reinterpret_cast<uintptr_t>(&HearEnclosureEvent); }

}  // namespace standin
