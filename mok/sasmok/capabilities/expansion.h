// How far a virtual disk can grow on the disks that it has.
#pragma once

#include <optional>

#include "sasmok/core/slots.h"
#include "sasmok/core/targets.h"

namespace sasmok {

// Where a virtual disk lies on its first array, in blocks of each member.
struct ArrayUse {
    u64 arrayBlocks;
    u64 usedBlocks;  // up to the end of the virtual disk

    u64 RoomUpTo(u64 end) const { return end - std::min(end, usedBlocks); }
};

// Returns the library's status. There is no `use` when none of the drive's arrays is listed.
u32 ReadArrayUse(DriveTarget drive, std::optional<ArrayUse>* use);

// The blocks that each member could add; none when that is too little to be worth it.
std::optional<u64> PossibleExpansion(u32 ctrlId, SetList members, ArrayUse use, u32 stripeSize);

}  // namespace sasmok
