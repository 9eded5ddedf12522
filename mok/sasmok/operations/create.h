// The two commands that add a logical drive to a controller.
//
//   param0  points to the template of the drive     param3  points to the number of disks
//   param1  points to a u32, which is set to 1      param4  the controller
//   param2  the disks, in span order                param8  the command
//
// Each runs on the host's thread, posts one outcome and returns its status. The drive reaches the
// store with the rediscovery that follows.
#pragma once

#include "platform/host/mokdefs.h"

namespace sasmok {

u32 sasCreateVirtualDiskMP(_mokmulti* inp);
u32 sasCreateEnhancedCache(_mokmulti* inp);

}  // namespace sasmok
