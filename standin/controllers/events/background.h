// The tasks that a controller's firmware carries on with as the clock goes on: rebuilds,
// copybacks, clears, checks, initialisations and reconstructions. Each reports its progress in
// tenths, and logs its end and what the end changes. A fast initialisation ends in one step.
#pragma once

#include <optional>

#include "standin/controllers/model/controller.h"

namespace standin {

inline constexpr std::chrono::seconds FAST_INITIALIZATION_TIME{10};

// Carries the controller's tasks on to `now`, the host's uptime, and gives the time at which the
// next step is due. A task whose operation has ended otherwise is dropped.
std::optional<std::chrono::milliseconds> AdvanceTasks(Controller& controller,
                                                      std::chrono::milliseconds now);

// Takes up the tasks that a described controller shows running, each from the progress that it
// has reached, as firmware carries on after a restart the work that it had begun. `now` is the
// host's uptime.
void ResumeTasks(Controller& controller, std::chrono::milliseconds now);

}  // namespace standin
