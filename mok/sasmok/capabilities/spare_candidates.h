// Which of the offered disks may become hot spares.
#pragma once

#include "platform/host/mokdefs.h"

namespace sasmok {

// `param0` holds the disks and `param1` points to their count. `param2` is the virtual disk to
// cover, or NULL for all of the controller's. Each disk that qualifies is a result of its own;
// when none does, the status says why.
u32 sasGetcapsHotSpare(_mokmulti* inp);

}  // namespace sasmok
