// Matchers for what the host and the controllers see. A failure names what differs.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "standin/controllers/simulator.h"
#include "standin/rig/notification.h"
#include "standin/rig/store_view.h"

namespace standin {

using SetMatcher = testing::Matcher<const Set&>;
using NotificationMatcher = testing::Matcher<const Notification&>;

// Other properties may be there too.
SetMatcher HasProperties(const Set& expected);
SetMatcher Lacks(const std::vector<PropertyId>& ids);

NotificationMatcher Completion(u32 status);
NotificationMatcher Completion(u32 status, const SetMatcher& payload);

// The object's keys must include `keys`; the replacement texts must be exactly `strings`.
NotificationMatcher Alert(u32 number, const Set& keys = {});
NotificationMatcher Alert(u32 number, const Set& keys, const std::vector<std::string>& strings);

// Request(SL_DELETE_LD), or with the device id or target id that it is about.
testing::Matcher<const RecordedRequest&> Request(RequestKind kind, std::optional<u16> target = {});

void PrintTo(const RecordedRequest& request, std::ostream* out);
void PrintTo(const RequestKind& kind, std::ostream* out);
void PrintTo(const TreeNode& node, std::ostream* out);

}  // namespace standin
