// Blocking under the virtual clock.
#pragma once

#include <mutex>
#include <optional>

#include "standin/host/clock.h"

namespace standin {

// One lock guards the clock and the state of everything that can be waited for, so that a thread
// counts as running from the very step that wakes it.
using ClockLock = std::unique_lock<std::mutex>;
ClockLock LockClock();

// A condition variable whose time-outs are virtual. It has no spurious wake-ups.
class Condition {
  public:
    // False when the time-out ran out first.
    bool Wait(ClockLock& lock, std::optional<Duration> timeout = std::nullopt);
    void WakeAll(const ClockLock& lock) const;

    // Includes those that were woken and have not returned yet.
    bool HasWaiters(const ClockLock&) const { return waiters_ > 0; }

  private:
    int waiters_ = 0;
};

}  // namespace standin
