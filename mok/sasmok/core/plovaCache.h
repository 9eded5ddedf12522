// The bridge to the companion caching plug-in, which is opened on first use.
//
// It is normal for that plug-in, or one of its entries, to be absent. A call then does nothing and
// gives false or SS_STATUS_ERROR. Any thread may call.
#pragma once

#include <string>

#include "platform/host/mokdefs.h"

namespace sasmok {

// The PlovaCacheConfig command. The outcome travels in the completion; the result only says whether
// that was posted (0) or not (SS_STATUS_ERROR).
u32 plovaCacheConfig(_mokmulti* in);

u32 sasEnableCaching(_mokmulti* command);
u32 sasDisableCaching(_mokmulti* command);
u32 sasReactivateCacheBacking(_mokmulti* command);

void sasUpdateCacheLuns();
void sasUpdateBSDDevices();     // after a discovery
void sasReactivateCacheLuns();  // after a foreign import

// Before a virtual disk is deleted. `device` is the operating system's name for it.
bool IsVLXRunning();
bool IsPartOfBStore(const std::string& device);
u32 sasDisableCachingByName(const std::string& device, u32 discard);

// For Terminate, when no call is under way. The next use opens the library afresh.
void CloseCachingLibrary();

}  // namespace sasmok
