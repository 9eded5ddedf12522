// Erasing a disk for good.
#pragma once

#include "sasmok/operations/disk_requests.h"

namespace sasmok {

// The disk's set decides how: by the instant erase that it is capable of or, if it has none or
// encrypts itself, by discarding its key.
DiskOutcome sasSecureEraseDisk(const SDOConfig* disk);

}  // namespace sasmok
