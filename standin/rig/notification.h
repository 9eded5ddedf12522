// What the plug-in tells the host: alerts, completions and chunks of long answers.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/codes.h"
#include "standin/host/calls.h"
#include "standin/rig/set.h"

namespace standin {

struct Notification {
    explicit Notification(Set notification);

    bool IsAlert() const { return type == SS_EVENT_ALERT; }
    bool IsCompletion() const { return type == SS_EVENT_COMMAND_COMPLETE; }

    // The result sets of a query's answer.
    std::vector<Set> Results() const { return payload.Sets(SSPROP_RESULT_LIST_SDO); }

    u32 type;
    std::optional<u32> alert;
    std::optional<u32> status;
    Set keys;                          // of the object that an alert is about
    std::vector<std::string> strings;  // an alert's replacement texts
    Set payload;
    Set command;
    Set whole;        // as it was sent
    CallStamp stamp;  // when it was sent
};

std::ostream& operator<<(std::ostream& out, const Notification& notification);

// Takes what the host has received, oldest first, and frees it as the host would.
std::vector<Notification> ReceiveNotifications();

}  // namespace standin
