// Which RAID levels can be built from the offered disks, how large, and from which of them.
#pragma once

#include "platform/host/mokdefs.h"

namespace sasmok {

// `inp` holds a LayoutQuestion. A secure layout on a controller that knows no lock key is
// SS_STATUS_ERROR, and posts nothing.
u32 sasGetcapsCreate(_mokmulti* inp);

}  // namespace sasmok
