// The commands on physical disks. Each runs on the host's thread and takes no lock. It posts its
// outcome with the command set, and returns the status that it posted.
#pragma once

#include "platform/host/mokdefs.h"
#include "platform/host/property_set.h"

namespace sasmok {

// param0 is an array of disks and param2 points to the operation, an SS_CMD_ value. Only the
// conversions look beyond the first disk: for them param1 points to the count. The export of the
// reliability log takes over the set of options in param3.
u32 sasDiskSimpleOperation(_mokmulti* in);

u32 sasAdiskRebuild(SDOConfig* disk, _mokmulti* out);
u32 sasCancelAdiskRebuild(SDOConfig* disk, _mokmulti* out);
u32 sasCancelAdiskCopyback(SDOConfig* disk, _mokmulti* out);

}  // namespace sasmok
