#include "standin/host/calls.h"

#include <atomic>
#include <mutex>
#include <utility>

namespace standin {
namespace {

std::atomic<u64> stamps = 0;

std::mutex mutex;
std::vector<LoggedCall> calls;
bool logging = true;

}  // namespace

CallStamp NextCallStamp() { return {++stamps, Uptime(), WallTime()}; }

void LogCall(LoggedCall call) {
    const std::lock_guard lock(mutex);
    if (!logging) return;
    call.stamp = NextCallStamp();
    calls.push_back(std::move(call));
}

std::vector<LoggedCall> LoggedCalls() {
    const std::lock_guard lock(mutex);
    return calls;
}

std::vector<LoggedCall> TakeLoggedCalls() {
    const std::lock_guard lock(mutex);
    return std::exchange(calls, {});
}

void SetCallLogging(bool on) {
    const std::lock_guard lock(mutex);
    logging = on;
}

void ResetCallLog() {
    const std::lock_guard lock(mutex);
    calls.clear();
    logging = true;
}

}  // namespace standin
