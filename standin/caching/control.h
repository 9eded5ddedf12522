// How the rig sets up the stand-in caching plug-in and sees what it was asked. Every function may
// be called from any thread. To take the plug-in away, hide CACHING_LIBRARY from the loader.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/caching/caching.h"

namespace standin {

struct CachingProduct {
    bool serviceRunning = false;
    std::set<std::string> backingStore;  // operating-system device names

    // What the three commands answer.
    u32 enableResult = CACHING_STATUS_DONE;
    u32 disableResult = CACHING_STATUS_DONE;
    u32 reactivateResult = CACHING_STATUS_DONE;
};

struct CachingCall {
    std::string entry;
    _mokmulti block{};  // of a command; what it points to may be gone
    std::string device;
    u32 discard = 0;
};

// A product whose service does not run, and no calls.
void ResetCaching();

void SetCachingProduct(const CachingProduct& product);

// Oldest first. Taking them empties the list.
std::vector<CachingCall> CachingCalls();
std::vector<CachingCall> TakeCachingCalls();

// Whether the library with the entries is in the process.
bool CachingLibraryLoaded();

// What the entries call. The first gives the product as it is at that moment.
CachingProduct RecordCachingCall(const CachingCall& call);
bool LeaveBackingStore(const std::string& device);
// Into the log of standin/host/calls.h, with what the entry returns, if anything. A command's
// operation is read from the block, which must still be the caller's.
void LogCachingCall(const CachingCall& call, std::optional<s64> result);
void SetCachingLibraryLoaded(bool loaded);

}  // namespace standin
