// The scheduler's timer: a thread that sleeps for as long as it is told, and reports the seconds
// that have passed as a tick on the scheduler's queue.
#pragma once

#include <algorithm>
#include <atomic>
#include <limits>

#include "sasmok/core/clock.h"
#include "sasmok/core/sync.h"
#include "sasmok/core/thread.h"

namespace sasmok {

// A wait is a number of milliseconds, or one of these.
inline constexpr s32 TIMER_SLEEP = -1;  // until woken; also what a wait becomes when it runs out
inline constexpr s32 TIMER_END = 0;

// The wait for an interval. It is never one of the two above, whatever the interval.
constexpr s32 TimerWaitFor(s32 seconds) {
    constexpr s32 longest = std::numeric_limits<s32>::max() / MILLISECONDS_PER_SECOND;
    return std::clamp(seconds, 1, longest) * MILLISECONDS_PER_SECOND;
}

// What the two threads share.
struct _TT_THREAD_DATA {
    HostEvent event_handle;  // set whenever the scheduler changes the wait
    HostMutex lock_handle;
    std::atomic<s32> gTimerWait = TIMER_SLEEP;
};

// The timer thread's body.
void BtmTimerTickTask(void* timerRecord);

// The scheduler's side.
class Timer {
  public:
    bool Start();
    s32 Wait();

    // After TIMER_END the thread sends BTM_TIMER_ENDED and can be joined.
    void SetWait(s32 wait);
    void Join() { thread_.reset(); }

  private:
    _TT_THREAD_DATA shared_;
    HostThread thread_;
};

}  // namespace sasmok
