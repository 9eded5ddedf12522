// Which disks make a virtual disk and how much they hold, as functions of plain values. All sizes
// are bytes.
#pragma once

#include <span>
#include <vector>

#include "sasmok/capabilities/bounds.h"

namespace sasmok {

struct Selection {
    std::vector<u32> positions;  // in the list of sizes, ascending
    u64 size = 0;

    friend bool operator==(const Selection&, const Selection&) = default;
};

// The levels whose disks are taken a span at a time. A RAID1E is one span of all of them.
constexpr bool IsSpanned(u32 raidlevel) {
    return raidlevel & (SS_RAID10 | SS_RAID50 | SS_RAID60 | SS_RAID1E);
}

// Walks the free disks in their order and stops at the first selection that satisfies the bounds,
// preferring disks of equal size. When there is none, the result is as far as the last walk got,
// and the caller decides whether that will do.
Selection SelectDisks(std::span<const u64> sizes, u32 raidlevel, const _BOUNDS& bounds,
                      bool mixedSizeSpans);

struct ArrayShape {
    u32 raidlevel = 0;
    u32 disks = 0;
    u32 spanLength = 0;
    bool unevenSpans = false;
};

// What an existing array holds when each member has `length` to spare.
u64 CapacityOf(const ArrayShape& array, u64 length);

}  // namespace sasmok
