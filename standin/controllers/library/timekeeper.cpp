#include "standin/controllers/library/timekeeper.h"

#include <memory>
#include <utility>

#include "standin/host/support/waiting.h"

namespace standin {

// Guarded by the clock's lock, so that a wake-up and the wait cannot miss each other.
struct Timekeeper::State {
    Condition wake;
    bool rescheduled = false;
    bool stopping = false;
    Busy token;  // the thread's, until it ends
};

void Timekeeper::Reschedule() {
    const std::lock_guard guard(mutex_);
    if (!state_) {
        state_ = new State;
        thread_ = std::thread(&Timekeeper::Run, this, std::ref(*state_));
        return;
    }
    const ClockLock lock = LockClock();
    state_->rescheduled = true;
    state_->wake.WakeAll(lock);
}

void Timekeeper::Stop() {
    std::thread ending;
    std::unique_ptr<State> state;
    {
        const std::lock_guard guard(mutex_);
        if (!state_) return;
        state.reset(std::exchange(state_, nullptr));
        ending = std::move(thread_);
        const ClockLock lock = LockClock();
        state->stopping = true;
        state->wake.WakeAll(lock);
    }
    ending.join();
}

void Timekeeper::Run(State& state) {
    const AdoptBusy tracked(state.token);
    ClockLock lock = LockClock();
    while (!state.stopping) {
        state.rescheduled = false;
        lock.unlock();
        const std::optional<Duration> due = tick_();
        lock.lock();
        if (state.stopping) break;
        if (state.rescheduled) continue;
        std::optional<Duration> timeout;
        if (due) timeout = std::max(*due - Uptime(), Duration(1));
        state.wake.Wait(lock, timeout);
    }
}

}  // namespace standin
