#include "standin/caching/control.h"

#include <atomic>
#include <mutex>
#include <utility>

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

void SetCachingLibraryLoaded(bool loaded) { libraryLoaded = loaded; }

}  // namespace standin
