#include "standin/caching/control.h"

#include <atomic>
#include <mutex>
#include <utility>

#include "standin/host/calls.h"

namespace standin {
namespace {

std::mutex mutex;
CachingProduct current;
std::vector<CachingCall> calls;
std::atomic<bool> libraryLoaded = false;

}  // namespace

void ResetCaching() {
    const std::lock_guard lock(mutex);
    current = {};
    calls.clear();
}

void SetCachingProduct(const CachingProduct& product) {
    const std::lock_guard lock(mutex);
    current = product;
}

std::vector<CachingCall> CachingCalls() {
    const std::lock_guard lock(mutex);
    return calls;
}

std::vector<CachingCall> TakeCachingCalls() {
    const std::lock_guard lock(mutex);
    return std::exchange(calls, {});
}

bool CachingLibraryLoaded() { return libraryLoaded; }

CachingProduct RecordCachingCall(const CachingCall& call) {
    const std::lock_guard lock(mutex);
    calls.push_back(call);
    return current;
}

bool LeaveBackingStore(const std::string& device) {
    const std::lock_guard lock(mutex);
    return current.backingStore.erase(device) > 0;
}

void LogCachingCall(const CachingCall& call, std::optional<s64> result) {
    LoggedCall logged{.callee = "caching", .entry = call.entry};
    if (const auto* operation = static_cast<const u64*>(call.block.param2)) {
        logged.arguments.push_back({"operation", static_cast<s64>(*operation)});
    }
    if (!call.device.empty()) logged.arguments.push_back({"device", call.device});
    if (call.entry == "DisableCachingByName") logged.arguments.push_back({"discard", call.discard});
    if (result) logged.answer.push_back({"result", *result});
    LogCall(std::move(logged));
}

void SetCachingLibraryLoaded(bool loaded) { libraryLoaded = loaded; }

}  // namespace standin
