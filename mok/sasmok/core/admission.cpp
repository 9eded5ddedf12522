#include "sasmok/core/admission.h"

#include <mutex>

#include "sasmok/core/clock.h"
#include "sasmok/core/log.h"
#include "sasmok/sasmok.h"

namespace sasmok {
namespace {

enum class Phase { NoState, Running, Stopped };

// This mutex outlives the state it protects, which the cache mutex cannot. It is taken before that.
std::mutex gateMutex;
Phase phase = Phase::NoState;
u32 inside = 0;

u32 IncomingCommand() {
    const HostLock lock(cache->mutex);
    if (lock.status() == 0) ++cache->outstandingCommandCount;
    return lock.status();
}

u32 OutgoingCommand() {
    const HostLock lock(cache->mutex);
    if (lock.status() == 0) --cache->outstandingCommandCount;
    return lock.status();
}

}  // namespace

Admission::Admission(Caller caller) {
    const std::lock_guard lock(gateMutex);
    admitted_ = caller == Caller::Command ? phase == Phase::Running : phase != Phase::NoState;
    if (!admitted_) return;
    ++inside;
    if (caller != Caller::Command) return;
    counted_ = IncomingCommand() == 0;
    if (!counted_) DebugPrint("SASMOK:sasmok_entry: exit, IncomingCommand() failed!");
}

Admission::~Admission() {
    if (!admitted_) return;
    const std::lock_guard lock(gateMutex);
    if (counted_ && OutgoingCommand() != 0) {
        DebugPrint("SASMOK:sasmok_entry: exit, OutgoingCommand() failed!");
    }
    --inside;
}

void AdmitCallers() {
    const std::lock_guard lock(gateMutex);
    phase = Phase::Running;
}

bool RefuseCommands() {
    const std::lock_guard lock(gateMutex);
    if (phase != Phase::Running) return false;
    phase = Phase::Stopped;
    return true;
}

void RefuseAllAndWait() {
    {
        const std::lock_guard lock(gateMutex);
        phase = Phase::NoState;
    }
    PollUntil([] { return !AnyoneInside(); });
}

bool AnyoneInside() {
    const std::lock_guard lock(gateMutex);
    return inside > 0;
}

bool StopBegun() {
    const std::lock_guard lock(gateMutex);
    return phase != Phase::Running;
}

}  // namespace sasmok
