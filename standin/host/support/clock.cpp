#include "standin/host/clock.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <utility>
#include <vector>

#include "standin/host/support/internal.h"
#include "standin/host/support/waiting.h"

namespace standin {
namespace {

constexpr Duration kNever = Duration::max();
constexpr Duration kStartTime = std::chrono::seconds(START_TIME);

thread_local bool threadIsTracked = false;

enum class Outcome { Waiting, Woken, TimedOut };

// Lives on the stack of the thread that waits.
struct Waiter {
    const Condition* condition;  // NULL for a sleep
    Duration deadline;
    bool tracked = threadIsTracked;
    Outcome outcome = Outcome::Waiting;
    std::condition_variable wakeUp;
};

std::mutex clockMutex;
std::vector<Waiter*> waiters;
int running = 0;  // tracked threads that are not waiting, and Busy tokens
std::condition_variable becameIdle;

// Deadlines are points of `elapsed`, which only moves forward and only under the lock.
std::atomic<Duration> elapsed;
std::atomic<Duration> uptimeOffset{START_UPTIME};
std::atomic<Duration> wallTimeOffset{kStartTime};
std::atomic<bool> sysinfoFailing;

Duration Elapsed() { return elapsed.load(std::memory_order_relaxed); }

bool Drives(const Waiter* waiter) { return !waiter->condition || !waiter->tracked; }

bool IsTrackedSleep(const Waiter* waiter) { return !waiter->condition && waiter->tracked; }

bool Idle() { return running == 0 && std::none_of(waiters.begin(), waiters.end(), IsTrackedSleep); }

template <typename Predicate>
void WakeIf(Outcome outcome, Predicate due) {
    for (Waiter* waiter : waiters) {
        if (!due(*waiter)) continue;
        waiter->outcome = outcome;
        if (waiter->tracked) ++running;
        waiter->wakeUp.notify_one();
    }
    std::erase_if(waiters, [](const Waiter* each) { return each->outcome != Outcome::Waiting; });
}

Duration EarliestDeadline() {
    Duration earliest = kNever;
    for (const Waiter* waiter : waiters) earliest = std::min(earliest, waiter->deadline);
    return earliest;
}

// Follows every step that may have left nothing running.
void MoveTimeOn() {
    while (running == 0 && std::any_of(waiters.begin(), waiters.end(), Drives)) {
        const Duration next = EarliestDeadline();
        if (next == kNever) break;
        elapsed.store(next, std::memory_order_relaxed);
        WakeIf(Outcome::TimedOut, [next](const Waiter& waiter) { return waiter.deadline == next; });
    }
    if (Idle()) becameIdle.notify_all();
}

Outcome Block(ClockLock& lock, const Condition* condition, std::optional<Duration> timeout) {
    if (timeout && *timeout <= Duration::zero()) return Outcome::TimedOut;
    Waiter waiter{condition, timeout ? Elapsed() + *timeout : kNever};
    waiters.push_back(&waiter);
    if (waiter.tracked) --running;
    MoveTimeOn();
    waiter.wakeUp.wait(lock, [&] { return waiter.outcome != Outcome::Waiting; });
    return waiter.outcome;
}

}  // namespace

ClockLock LockClock() { return ClockLock(clockMutex); }

bool Condition::Wait(ClockLock& lock, std::optional<Duration> timeout) {
    ++waiters_;
    const Outcome outcome = Block(lock, this, timeout);
    --waiters_;
    return outcome == Outcome::Woken;
}

void Condition::WakeAll(const ClockLock&) const {
    WakeIf(Outcome::Woken, [this](const Waiter& waiter) { return waiter.condition == this; });
}

void ResetClock() {
    if (const ClockLock lock = LockClock(); !waiters.empty()) {
        Misuse("a thread is still waiting when the clock is reset");
    }
    SetUptime(START_UPTIME);
    SetWallTime(START_TIME);
    SetSysinfoFailing(false);
}

Duration Uptime() { return Elapsed() + uptimeOffset.load(); }

std::time_t WallTime() {
    return std::chrono::floor<std::chrono::seconds>(Elapsed() + wallTimeOffset.load()).count();
}

void SetUptime(Duration uptime) { uptimeOffset = uptime - Elapsed(); }

void SetWallTime(std::time_t now) { wallTimeOffset = std::chrono::seconds(now) - Elapsed(); }

void SetSysinfoFailing(bool failing) { sysinfoFailing = failing; }

bool SysinfoFailing() { return sysinfoFailing; }

void Sleep(Duration duration) {
    ClockLock lock = LockClock();
    Block(lock, nullptr, duration);
}

void WaitUntilIdle() {
    if (threadIsTracked) Misuse("a tracked thread waits for itself to be idle");
    ClockLock lock = LockClock();
    becameIdle.wait(lock, Idle);
}

void Advance(Duration duration) {
    Sleep(duration);
    WaitUntilIdle();
}

Busy::Busy() {
    const ClockLock lock = LockClock();
    ++running;
}

Busy::~Busy() {
    const ClockLock lock = LockClock();
    --running;
    MoveTimeOn();
}

AdoptBusy::AdoptBusy(const Busy&) : wasTracked_(std::exchange(threadIsTracked, true)) {}

AdoptBusy::~AdoptBusy() { threadIsTracked = wasTracked_; }

}  // namespace standin
