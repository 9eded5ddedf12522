#include "standin/host/calls.h"

#include <atomic>

#include "standin/host/recorded.h"

namespace standin {
namespace {

std::atomic<u64> stamps = 0;

Recorded<LoggedCall> calls;
std::atomic<bool> logging = true;

}  // namespace

CallStamp NextCallStamp() { return {++stamps, Uptime(), WallTime()}; }

void LogCall(LoggedCall call) {
    if (!logging) return;
    calls.Add(std::move(call), [](LoggedCall& logged) { logged.stamp = NextCallStamp(); });
}

std::vector<LoggedCall> LoggedCalls() { return calls.All(); }

std::vector<LoggedCall> TakeLoggedCalls() { return calls.Take(); }

void SetCallLogging(bool on) { logging = on; }

void ResetCallLog() {
    calls.Clear();
    logging = true;
}

}  // namespace standin
