// Uptime and sleeps.
#pragma once

#include <chrono>

#include "platform/types.h"

namespace sasmok {

inline constexpr s32 MILLISECONDS_PER_SECOND = 1000;
inline constexpr u32 SECONDS_PER_MINUTE = 60;
inline constexpr u32 SECONDS_PER_HOUR = 60 * SECONDS_PER_MINUTE;
inline constexpr u32 SECONDS_PER_DAY = 24 * SECONDS_PER_HOUR;

// The system's uptime in whole seconds, or 0 when it cannot be read.
void TimeIntervalSnapshot(s32* seconds);
void TimeIntervalSnapshotEX(u64* seconds);

// The plug-in's only sleep. Never call it while holding a lock.
void Sleep(std::chrono::milliseconds duration);

// For the rare waits that must work when the host has no event or memory to give.
void PollUntil(auto&& done) {
    while (!done()) Sleep(std::chrono::milliseconds(10));
}

}  // namespace sasmok
