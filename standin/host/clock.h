// The virtual clock behind sysinfo, time, usleep and the host's waits.
//
// Threads started by SMThreadStart are tracked; any other thread plays the host and is not. A
// sleep on any thread, and any wait on an untracked thread, drives the clock: whenever no tracked
// thread runs and a driving waiter exists, time jumps to the earliest deadline of any waiter. A
// tracked thread's timed wait alone therefore never moves time. Mutexes are outside the clock.
#pragma once

#include <chrono>
#include <ctime>

namespace standin {

using Duration = std::chrono::milliseconds;

inline constexpr Duration START_UPTIME = std::chrono::seconds(1000);
inline constexpr std::time_t START_TIME = 1'700'000'000;  // 2023-11-14 22:13:20 UTC

// Back to the two start values, with sysinfo working. Nobody may be waiting.
void ResetClock();

// Neither takes a lock.
Duration Uptime();
std::time_t WallTime();

// Deadlines keep their distance, and the wall time does not change.
void SetUptime(Duration uptime);
void SetWallTime(std::time_t now);

void SetSysinfoFailing(bool failing);
bool SysinfoFailing();

// What usleep does.
void Sleep(Duration duration);

// Returns when no tracked thread runs or sleeps and no Busy token exists. For untracked threads.
void WaitUntilIdle();

// Sleeps, then waits until idle.
void Advance(Duration duration);

// Counts as a running tracked thread: while one exists, time stands still and nothing is idle. It
// may be made on one thread and dropped on another. Whoever sleeps while holding one sleeps for
// ever, unless the thread has adopted it.
class Busy {
  public:
    Busy();
    ~Busy();
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
};

// Makes the calling thread a tracked one for a while, on the strength of a token that outlives
// this guard: when the thread sleeps or waits, the token no longer holds the clock.
class AdoptBusy {
  public:
    explicit AdoptBusy(const Busy& token);
    ~AdoptBusy();
    AdoptBusy(const AdoptBusy&) = delete;
    AdoptBusy& operator=(const AdoptBusy&) = delete;

  private:
    bool wasTracked_;
};

}  // namespace standin
