// Making disks hot spares, and releasing them. Both run on the host's calling thread and return the
// status of their completion.
#pragma once

#include "platform/host/mokdefs.h"

namespace sasmok {

// `param0` holds the disks. The command set's SSPROP_COMMAND_U64 chooses the kind: the first disk
// becomes a global spare, or up to 16 become dedicated spares of the virtual disk in `param1`, and
// then `param2` points to their count.
//
// A disk that is unfit to be a dedicated spare is reported in a completion of its own, on a clone
// of the command set, and does not fail the command.
u32 sasSetHotSpare(_mokmulti* inp);

// `param0` holds spares of either kind and `param2` points to their count. A failure does not keep
// the others from being released.
u32 sasUnSetHotSpare(_mokmulti* inp);

}  // namespace sasmok
