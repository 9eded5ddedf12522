// Wakes the firmware when its background work is due, on a thread of its own that the host's clock
// tracks: time moves on to the next step only when someone else waits for it, and stands still
// while the step is taken.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "standin/host/clock.h"

namespace standin {

class Timekeeper {
  public:
    // `tick` carries the work on to the present uptime and gives the uptime at which more is due.
    // It is called on the thread, without any lock of this class.
    explicit Timekeeper(std::function<std::optional<Duration>()> tick) : tick_(std::move(tick)) {}

    // Something may be due earlier than before. Starts the thread when there is none.
    void Reschedule();

    // Ends the thread. Not to be called by `tick`, nor while `tick` would wait for the caller.
    void Stop();

  private:
    struct State;
    void Run(State& state);

    std::function<std::optional<Duration>()> tick_;
    std::mutex mutex_;  // for the thread and its state
    std::thread thread_;
    State* state_ = nullptr;  // of the running thread
};

}  // namespace standin
