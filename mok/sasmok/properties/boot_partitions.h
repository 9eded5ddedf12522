// Whether the operating system could boot from a virtual disk.
#pragma once

#include <optional>

#include "platform/storelib/logical_drive.h"

namespace sasmok {

// No answer when `devices` is NULL or lacks the drive, or when its partitions cannot be read.
std::optional<u32> CountBootPartitions(u32 cid, u8 targetId,
                                       const SL_DRIVE_DISTRIBUTION_T* devices);

}  // namespace sasmok
