// The forms in which a run is written to standard output. None shows a secret: a request's
// contents are shown with every passphrase, key and key id hidden.
#pragma once

#include <string>
#include <vector>

#include "standin/controllers/simulator.h"
#include "standin/host/calls.h"
#include "standin/rig/notification.h"
#include "standin/rig/store_view.h"

namespace standin {

struct Report {
    void (*narration)(const std::string& text);
    void (*action)(const std::string& text);  // on the hardware or the clock
    void (*command)(u32 command, u32 status);
    void (*output)(u32 number);
    void (*notification)(const Notification& notification);
    void (*store)(const std::vector<TreeNode>& tree, bool withProperties);
    void (*request)(const RecordedRequest& request);
    void (*call)(const LoggedCall& call);                     // outside the controller libraries
    void (*requestContents)(const RecordedRequest& request);  // with its records field by field
};

extern const Report TEXT_REPORT;
// Shows nothing: for playing steps whose output does not matter.
extern const Report SILENT_REPORT;
extern const Report JSON_REPORT;
// Its command, notification, request and call lines also say when they happened.
extern const Report JSON_REPORT_WITH_CLOCK;

// With "(hidden)" for every passphrase, key id, certificate and password, at any depth.
Set WithSecretsHidden(const Set& set);

}  // namespace standin
