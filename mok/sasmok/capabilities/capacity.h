// What one group of disks can offer for one RAID level.
#pragma once

#include <vector>

#include "sasmok/capabilities/disk_groups.h"

namespace sasmok {

struct Capacity {
    u64 size = 0;  // bytes
    std::vector<const SDOConfig*> disks;
};

// Each returns 0 with the capacity, or SS_STATUS_BAD_BOUNDS when nothing fits.

// The free space of an existing array, on all of its members.
u32 CalcMaxFromExistingGroup(const _DISKGROUP& group, u32 raidlevel, const _BOUNDS& bounds,
                             Capacity* capacity);

// Sorts the group and selects from it. A RAID10 that falls short of the size asked for lowers
// `bounds->userlength` to what it holds. Under intelligent mirroring any selection is returned,
// even an empty one. A spanned level on disks that name no model is SS_STATUS_FAILED.
u32 CalcMaxFromFreeGroup(_DISKGROUP* group, u32 raidlevel, _BOUNDS* bounds, Capacity* capacity);

}  // namespace sasmok
