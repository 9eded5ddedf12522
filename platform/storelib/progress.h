// How far a background operation has come.
#pragma once

#include "platform/types.h"

inline constexpr u16 MR_PROGRESS_COMPLETE = 0xFFFF;

struct MR_PROGRESS {
    u16 progress;  // 0 to MR_PROGRESS_COMPLETE
    u16 reserved;
};
