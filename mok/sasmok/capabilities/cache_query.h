// Which solid-state disks can form a cache disk, and how large it can be.
#pragma once

#include "platform/host/mokdefs.h"

namespace sasmok {

// `inp` holds a LayoutQuestion. The answer has a single result, labelled RAID0. A request that
// breaks a bound returns SS_STATUS_BAD_BOUNDS and posts nothing.
u32 sasGetcapsCreateEC(_mokmulti* inp);

}  // namespace sasmok
