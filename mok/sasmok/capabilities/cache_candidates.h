// Which of the disks on offer may serve as a cache. The tests resemble those for a virtual disk,
// but sector size, protection information, security and predicted failures play no part.
#pragma once

#include "sasmok/capabilities/disk_groups.h"

namespace sasmok {

// A filter of 0 admits any protocol or media. Hard disks are never admitted.
DiskGroups SortGroupsEC(SetList disks, const _BOUNDS& bounds, u32 protocolFilter, u32 mediaFilter);

}  // namespace sasmok
