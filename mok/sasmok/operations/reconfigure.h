// Reconfiguring a virtual disk. Both run on the host's calling thread and take no lock.
//
// param0 is the virtual disk, param1 and param2 its disks and their count, param3 and param4 the
// disks that it is to have and theirs. Each returns the status that it posts.
#pragma once

#include "platform/host/mokdefs.h"

namespace sasmok {

// Starts a change of level, an addition of disks or an expansion, as the set in param5 asks. It
// writes into that set and into param6, which it needs to ask whether the change is possible.
u32 sasReConfigVirtualDisk(_mokmulti* inp);

// Adds and removes the disks of an SSD cache.
u32 sasReConfigEnhancedCache(_mokmulti* inp);

}  // namespace sasmok
