// Which RAID levels a virtual disk can move to, and how large it then is.
#pragma once

#include <vector>

#include "platform/host/objects.h"

namespace sasmok {

inline constexpr u32 RECONFIGURABLE_LEVELS[] = {SS_RAID0, SS_RAID1, SS_RAID5, SS_RAID6, SS_RAID10};

// Both lists are in the order in which the host is offered them.
std::vector<u32> LevelsWithAddedDisks(u32 level, u32 members, u32 added);
std::vector<u32> LevelsWithSameDisks(u32 level, bool canExpand);

// How many disks' worth of data so many disks hold at one of the reconfigurable levels.
u32 DataDisksAfterMigration(u32 level, u32 disks);

}  // namespace sasmok
