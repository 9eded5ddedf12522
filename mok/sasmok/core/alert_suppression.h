// Keeps a failing disk from raising the same health alert over and over.
//
// Each disk has a window of 24 hours of uptime, which the first question about it opens. Disks are
// told apart by their TRID, so the window follows a drive from slot to slot. Any thread may ask.
#pragma once

#include <string_view>

#include "platform/host/property_set.h"

namespace sasmok {

// True when the alert is to be dropped: it is one of the four health alerts, and has been let
// through in this window. A disk without TRID is never suppressed.
bool ADiskAlertSuppression(u32 alert, std::string_view trid);

// True when the disk may be rediscovered, which is only when this question opens its window.
bool ADiskDiscoverSuppression(u32 alert, u32 ctrlId, u32 deviceId);

// Forgets one disk. False when there may be a record but `disk` does not say which.
bool RemoveFromMapAlertSuppression(const SDOConfig* disk);

// Forgets all. Always true.
bool ClearMapAlertSuppression() noexcept;

}  // namespace sasmok
