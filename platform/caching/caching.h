// The optional companion plug-in that drives host-side caching. It is opened and entered by name.
#pragma once

#include <string>

#include "platform/host/mokdefs.h"
#include "platform/types.h"

inline constexpr char CACHING_LIBRARY[] = "libqmb_sm_vlxmok.so";

// The operation that `param2` of PlovaCacheConfig points to.
inline constexpr u64 CACHING_ENABLE = u64{1} << 31;
inline constexpr u64 CACHING_DISABLE = u64{1} << 32;
inline constexpr u64 CACHING_REACTIVATE_BACKING = u64{1} << 37;

// The three commands succeed with either of these, and with nothing else.
inline constexpr u32 CACHING_STATUS_DONE = 2294;
inline constexpr u32 CACHING_STATUS_ACCEPTED = 2295;

extern "C" {

u32 EnableCaching(_mokmulti* command);
u32 DisableCaching(_mokmulti* command);
u32 ReactivateCacheBacking(_mokmulti* command);

void UpdateCacheLuns();
void UpdateBSDDevices();
void ReactivateCacheLuns();
bool IsVLXWebServiceRunning();

// The device name goes by value, so both plug-ins must be built with the same string layout.
bool IsInBStore(std::string device);
u32 DisableCachingByName(std::string device, u32 discard);

}  // extern "C"
