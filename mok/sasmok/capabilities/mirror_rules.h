// The arithmetic of enclosure-aware mirroring: how many spans, and which sizes go together.
#pragma once

#include <span>
#include <vector>

#include "platform/types.h"

namespace sasmok {

struct SpanShape {
    u32 spans = 0;
    u32 spanLength = 0;

    u32 Disks() const { return spans * spanLength; }
    bool operator==(const SpanShape&) const = default;
};

// Many spans of one even length that leave few of `n` disks over. Below four disks the length is 0.
SpanShape GetOptimumNumberofSpansForRAID10E(u32 n);

// Whether a mirror of the two wastes at most half of the larger.
bool MatchesBySize(u64 a, u64 b);

// The positions of the disks to keep, given their sizes in ascending order: an even number from
// each class of matching sizes.
std::vector<size_t> comparediskinspan(std::span<const u64> sizes);

}  // namespace sasmok
