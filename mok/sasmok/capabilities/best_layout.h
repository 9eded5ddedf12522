// The largest virtual disk of one RAID level that any of the groups can give.
#pragma once

#include <vector>

#include "sasmok/capabilities/capacity.h"

namespace sasmok {

struct Layout {
    std::vector<const SDOConfig*> disks;  // none when the level cannot be built
    u64 maxSize = 0;
    u64 minSize = 0;

    // Over all groups that fit, so that the host can offer the other kinds of disk as well.
    u32 protocolMask = 0;
    u32 mediaMask = 0;
    u32 sectorMask = 0;

    // Of the first span. 0 leaves the choice to the creation.
    u32 spanLength = 0;

    // Only where the firmware has laid out the spans.
    std::vector<u32> spanLengths;
    std::vector<u32> mirrorIds;
};

// Returns 0 with or without disks, or the reason why there are none. `arraydiskcount` is the number
// of disks offered. The groups may come back reordered, and under intelligent mirroring shortened.
u32 ProcessDisks(DiskGroups* groups, const SDOConfig* controller, const SDOConfig* parameters,
                 u32 raidlevel, u32 arraydiskcount, Layout* layout);

}  // namespace sasmok
