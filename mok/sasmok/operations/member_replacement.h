// Replacing a member of a virtual disk by copying it onto another disk.
#pragma once

#include "platform/types.h"

namespace sasmok {

// SS_STATUS_FAILED while a member of the drive is being copied, else 0. What cannot be read counts
// as not being copied.
u32 IsReplaceMember(u8 vdid, u32 controllerid);

}  // namespace sasmok
