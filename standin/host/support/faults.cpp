#include "standin/host/faults.h"

#include <array>
#include <atomic>

#include "standin/host/support/internal.h"

namespace standin {
namespace {

// No lock and no ordering: every host call comes through here, and either would hide the callers'
// races from the sanitizer.
constexpr auto kRelaxed = std::memory_order_relaxed;

struct Plan {
    u32 skip;
    u32 times;
};

std::array<std::atomic<Plan>, static_cast<size_t>(HostCall::Count)> plans;
std::atomic<u64> allocations;
std::atomic<u64> failingAllocation;  // a value of `allocations`, or 0
std::atomic<u64> injected;
std::atomic<Duration> threadStartDelay;
thread_local int pauses = 0;

bool Allocates(HostCall call) { return call <= HostCall::ThreadStart; }

bool AllocationFails() {
    return allocations.fetch_add(1, kRelaxed) + 1 == failingAllocation.load(kRelaxed);
}

Plan AfterOneCall(Plan plan) {
    if (plan.skip > 0) return {plan.skip - 1, plan.times};
    return {0, plan.times == ALWAYS ? ALWAYS : plan.times - 1};
}

bool PlannedToFail(HostCall call) {
    std::atomic<Plan>& stored = plans[static_cast<size_t>(call)];
    Plan plan = stored.load(kRelaxed);
    while (plan.times > 0) {
        if (stored.compare_exchange_weak(plan, AfterOneCall(plan), kRelaxed)) return plan.skip == 0;
    }
    return false;
}

}  // namespace

bool Fails(HostCall call) {
    if (pauses > 0) return false;
    const bool outOfMemory = Allocates(call) && AllocationFails();
    const bool fails = PlannedToFail(call) || outOfMemory;
    if (fails) injected.fetch_add(1, kRelaxed);
    return fails;
}

void FailCall(HostCall call, u32 times, u32 skip) {
    plans[static_cast<size_t>(call)] = Plan{skip, times};
}

void FailAllocation(u64 nth) { failingAllocation = nth == 0 ? 0 : allocations + nth; }

u64 AllocationsAttempted() { return allocations; }

u64 FaultsInjected() { return injected; }

void DelayThreadStarts(Duration delay) { threadStartDelay = delay; }

Duration ThreadStartDelay() { return threadStartDelay; }

void ClearFaults() {
    for (std::atomic<Plan>& plan : plans) plan = Plan{};
    failingAllocation = 0;
    allocations = 0;
    injected = 0;
    threadStartDelay = Duration::zero();
}

FaultsPaused::FaultsPaused() { ++pauses; }

FaultsPaused::~FaultsPaused() { --pauses; }

}  // namespace standin
