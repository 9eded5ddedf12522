/*
 * Holds, for the whole process, what the plug-in answers and what it was asked. The rig sets the
 * product and reads the calls; an entry records its call, which also hands it a copy of the
 * product, and logs the call afterwards. The mutex guards the product alone; the call list and the
 * load flag are reached without it.
 */
#include "standin/caching/control.h"

#include <atomic>
#include <mutex>

#include "standin/host/calls.h"
#include "standin/host/recorded.h"

namespace standin {
namespace {

std::mutex mutex;
CachingProduct current;
Recorded<CachingCall> calls;
std::atomic<bool> libraryLoaded = false;

}  // namespace

void ResetCaching() {
    calls.Clear();
    const std::lock_guard lock(mutex);
    current = {};
}

void SetCachingProduct(const CachingProduct& product) {
    const std::lock_guard lock(mutex);
    current = product;
}

std::vector<CachingCall> CachingCalls() { return calls.All(); }

std::vector<CachingCall> TakeCachingCalls() { return calls.Take(); }

bool CachingLibraryLoaded() { return libraryLoaded; }

CachingProduct RecordCachingCall(const CachingCall& call) {
    calls.Add(call);
    const std::lock_guard lock(mutex);
    return current;
}

bool LeaveBackingStore(const std::string& device) {
    const std::lock_guard lock(mutex);
    // Tells whether the device was there, so a second call for the same name gives false.
    return current.backingStore.erase(device) > 0;
}

void LogCachingCall(const CachingCall& call, std::optional<s64> result) {
    LoggedCall logged{.callee = "caching", .entry = call.entry};
    // Entries without a command leave the block zeroed, and the null pointer then keeps the
    // operation out of the log.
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
