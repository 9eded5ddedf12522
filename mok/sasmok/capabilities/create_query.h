// Which RAID levels can be built from the offered disks, how large, and from which of them.
#pragma once

#include "platform/host/mokdefs.h"

namespace sasmok {

// `param0` is the disks and `param1` their count, `param2` the request and `param3` the controller.
// A secure layout on a controller that knows no lock key is SS_STATUS_ERROR, and posts nothing.
u32 sasGetcapsCreate(_mokmulti* inp);

}  // namespace sasmok
