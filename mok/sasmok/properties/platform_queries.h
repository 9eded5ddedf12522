// What the server's management controller knows. Its libraries and each of their entries may be
// missing; every query has an answer for that.
#pragma once

#include <optional>

#include "platform/hardware/replies.h"
#include "platform/host/property_set.h"

namespace sasmok {

// The extended system id, or 0.
u16 GetSystemID();

// Refreshes `cache->configLockdown`. The call's status, or 255 when there is no such call.
u32 GetSystemLockdown();

inline constexpr u8 NO_BAY = 0xFF;

// The bay of the system board's backplane.
u8 GetBayId();

// How the backplane in that bay is divided between controllers.
std::optional<IPMI_SPLIT_MODE_REPLY> GetSplitMode(u8 bay);

// Adds the range of slots that the controller serves on a shared backplane. A status other than 0
// means that no range was added. Needs the discovery mutex.
u32 GetControllerZoningConfigInfo(SDOConfig* controller);

}  // namespace sasmok
