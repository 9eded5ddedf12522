// The entries of the stand-in caching plug-in. They keep nothing, so unloading them loses nothing.

#include "platform/host/codes.h"
#include "standin/caching/control.h"

using standin::CachingCall;
using standin::LogCachingCall;
using standin::RecordCachingCall;

namespace {

// Runs when the loader brings the library in, before any entry can be called, so the flag follows
// the library and not its use.
[[gnu::constructor]] void Loaded() { standin::SetCachingLibraryLoaded(true); }
[[gnu::destructor]] void Unloaded() { standin::SetCachingLibraryLoaded(false); }

template <typename Result>
Result Answer(const CachingCall& call, Result result) {
    // A bool is logged as 0 or 1, and a u32 status stays positive in the wider type.
    LogCachingCall(call, static_cast<s64>(result));
    return result;
}

void Heard(const CachingCall& call) {
    RecordCachingCall(call);
    LogCachingCall(call, std::nullopt);
}

}  // namespace

u32 EnableCaching(_mokmulti* command) {
    // The entry's own name is what the rig sees, and LogCachingCall compares it with a literal, so
    // renaming an entry changes both. The block is copied, but its pointers still lead to the
    // caller's data.
    const CachingCall call{__func__, *command};
    return Answer(call, RecordCachingCall(call).enableResult);
}

u32 DisableCaching(_mokmulti* command) {
    const CachingCall call{__func__, *command};
    return Answer(call, RecordCachingCall(call).disableResult);
}

u32 ReactivateCacheBacking(_mokmulti* command) {
    const CachingCall call{__func__, *command};
    return Answer(call, RecordCachingCall(call).reactivateResult);
}

void UpdateCacheLuns() { Heard({__func__}); }
void UpdateBSDDevices() { Heard({__func__}); }
void ReactivateCacheLuns() { Heard({__func__}); }

bool IsVLXWebServiceRunning() {
    const CachingCall call{__func__};
    return Answer(call, RecordCachingCall(call).serviceRunning);
}

bool IsInBStore(std::string device) {
    const CachingCall call{.entry = __func__, .device = device};
    return Answer(call, RecordCachingCall(call).backingStore.contains(device));
}

u32 DisableCachingByName(std::string device, u32 discard) {
    const CachingCall call{.entry = __func__, .device = device, .discard = discard};
    // The returned copy is dropped: the answer comes from removing the name in the live product,
    // so of two simultaneous calls for one device just one gets CACHING_STATUS_DONE.
    RecordCachingCall(call);
    return Answer(call, standin::LeaveBackingStore(device) ? CACHING_STATUS_DONE
                                                           : SS_STATUS_DEVICE_NOT_FOUND);
}
