// Keeping the controllers' clocks in step with the host's local time of day.
#pragma once

#include <ctime>

#include "platform/storelib/diagnostics.h"

namespace sasmok {

// Minutes by which a controller's time of day may differ before it is set.
inline constexpr int CLOCK_TOLERANCE_MINUTES = 2;

// Whether to give the controller the local time of day. Only the time of day is compared and
// written, since the controller's date is kept, so nothing is set within an hour of midnight on
// either side: there the two may be on different days, and a set would move a day.
bool ClockNeedsSetting(const std::tm& local, const MR_TIME_STAMP& controller);

// The controller's stamp with the local time of day.
MR_TIME_STAMP WithLocalTimeOfDay(MR_TIME_STAMP controller, const std::tm& local);

}  // namespace sasmok
