// Putting a disk in the place of an array's missing member.
#pragma once

#include "platform/host/mokdefs.h"

namespace sasmok {

// param0 is the virtual disk, param1 the new disk, and param2 the old disk's address as a text:
// "channel:enclosure:slot", or "channel:slot". The old disk leaves the store. Runs on the host's
// thread, posts its outcome and returns the status that it posted.
u32 sasSetReplacementDrive(_mokmulti* in);

}  // namespace sasmok
