// From the firmware's answer to the command's completion.
#pragma once

#include <algorithm>
#include <functional>
#include <span>

#include "platform/storelib/request.h"
#include "sasmok/core/event_queue.h"
#include "sasmok/core/log.h"

namespace sasmok {

// A firmware status for which the host has a status of its own.
struct Refusal {
    u32 firmware;
    u32 host;
};

// For the many requests that know no other.
inline constexpr Refusal STALE_SEQUENCE_ONLY[] = {
    {MFI_STAT_INVALID_SEQUENCE_NUMBER, SS_STATUS_SEQUENCE_OUT_OF_SYNC},
};

constexpr u32 HostStatusOf(u32 firmware, std::span<const Refusal> refusals, u32 otherwise) {
    if (firmware == MFI_STAT_OK) return SS_STATUS_SUCCESS;
    const auto row = std::ranges::find(refusals, firmware, &Refusal::firmware);
    return row == refusals.end() ? otherwise : row->host;
}

// Runs `work` and ends the command with its status and a clone of `object`, as PostOutcome does.
// The host gets its completion even when memory runs out. What `work` does after the controller has
// made the change must not throw, or the change would be reported as a failure.
u32 RunAndComplete(const char* function, u32 alert, const SDOConfig* object, _mokmulti* inp,
                   auto&& work) {
    // Cloned first: without its object, the method would refresh controller 0 and lose its alert.
    OwnedSet clone;
    const u32 status = ContainedStatus(function, [&] {
        clone = Clone(object);
        return work();
    });
    return PostOutcome(function, alert, status, std::move(clone), inp);
}

// The same for a command whose alert depends on the request: `work(&alert)` sets it as it goes. A
// failure is posted as `posted(status)`.
template <typename Work, typename Posted = std::identity>
u32 RunAndCompleteWithAlert(const char* function, const SDOConfig* object, _mokmulti* inp,
                            Work&& work, Posted posted = {}) {
    OwnedSet clone;
    u32 alert = SS_ALERT_NONE;
    const u32 status = ContainedStatus(function, [&] {
        clone = Clone(object);
        return work(&alert);
    });
    const u32 outcome = status == SS_STATUS_SUCCESS ? status : posted(status);
    return PostOutcome(function, alert, outcome, std::move(clone), inp);
}

}  // namespace sasmok
