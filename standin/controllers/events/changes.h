// The events that a change of a controller's disks and logical drives makes the firmware log. A
// change is seen by comparing the controller before and after it, whoever made it.
#pragma once

#include <vector>

#include "standin/controllers/events/records.h"

namespace standin {

struct Snapshot {
    std::vector<DiskView> disks;
    std::vector<DriveView> drives;
};

Snapshot Observe(const Controller& controller);

// What made the change: the stops that it causes are logged as a user's, as an abort, or not at
// all, since a finishing task logs its own end.
enum class Cause { Request, Hardware, Completion };

struct Change {
    Cause cause;
    std::chrono::milliseconds now;                // the host's uptime, when a task starts
    const SL_LIB_CMD_PARAM_T* request = nullptr;  // of Cause::Request
};

// Logs the events, in the firmware's order, and starts the tasks of what was started.
void LogChanges(Controller& controller, const Snapshot& before, const Change& change);

}  // namespace standin
