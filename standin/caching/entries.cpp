// The entries of the stand-in caching plug-in. They keep nothing, so unloading them loses nothing.

#include "platform/host/codes.h"
#include "standin/caching/control.h"

using standin::RecordCachingCall;

namespace {

[[gnu::constructor]] void Loaded() { standin::SetCachingLibraryLoaded(true); }
[[gnu::destructor]] void Unloaded() { standin::SetCachingLibraryLoaded(false); }

}  // namespace

u32 EnableCaching(_mokmulti* command) {
    return RecordCachingCall({__func__, *command}).enableResult;
}

u32 DisableCaching(_mokmulti* command) {
    return RecordCachingCall({__func__, *command}).disableResult;
}

u32 ReactivateCacheBacking(_mokmulti* command) {
    return RecordCachingCall({__func__, *command}).reactivateResult;
}

void UpdateCacheLuns() { RecordCachingCall({__func__}); }
void UpdateBSDDevices() { RecordCachingCall({__func__}); }
void ReactivateCacheLuns() { RecordCachingCall({__func__}); }

bool IsVLXWebServiceRunning() { return RecordCachingCall({__func__}).serviceRunning; }

bool IsInBStore(std::string device) {
    return RecordCachingCall({.entry = __func__, .device = device}).backingStore.contains(device);
}

u32 DisableCachingByName(std::string device, u32 discard) {
    RecordCachingCall({.entry = __func__, .device = device, .discard = discard});
    return standin::LeaveBackingStore(device) ? CACHING_STATUS_DONE : SS_STATUS_DEVICE_NOT_FOUND;
}
