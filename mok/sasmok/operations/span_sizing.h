// How many blocks of its array a new span takes. Plain arithmetic; a block is one sector.
#pragma once

#include <optional>
#include <span>

#include "platform/storelib/logical_drive.h"

namespace sasmok {

// What holds for all spans of one new drive.
struct SpanRules {
    u8 PRL = MR_PRL_RAID0;
    u8 stripeSize = 0;  // 2^stripeSize blocks; below 64
    u32 sectorSize = 0;
    u64 smallestDrive = 0;       // bytes; a rest that could not hold this much is not left over
    std::optional<u64> minsize;  // blocks of the smallest disk, if the firmware was asked

    bool takesWhatIsFree = false;  // in place of a size
    bool wholeDisks = false;       // the level is one that takes its arrays whole
    bool uneven = false;
};

// The array that a span is to lie on.
struct SpanSite {
    u64 arrayBlocks = 0;
    u32 members = 0;
    u64 room = 0;  // free blocks from where the span starts
};

// A whole number of stripes, for `partsize` bytes of each member. None when that does not fit the
// room or comes to nothing.
std::optional<u64> SpanBlocks(const SpanRules& rules, const SpanSite& site, u64 partsize);

// The free blocks from `start` up to the end of the array or the next of the spans that lie on it.
u64 RoomAt(u64 start, u64 arrayBlocks, std::span<const MR_SPAN> taken);

}  // namespace sasmok
