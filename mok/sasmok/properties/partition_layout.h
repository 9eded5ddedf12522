// The arithmetic of a disk's partitions. All sizes and offsets are bytes.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "platform/types.h"

namespace sasmok {

inline constexpr size_t MAX_PARTITIONS = 36;

struct Extent {
    u64 offset = 0;
    u64 length = 0;

    friend bool operator==(const Extent&, const Extent&) = default;
};

struct Partition {
    u32 type = 0;  // SS_OBJ_PARTITION or SS_OBJ_FREE_PARTITION
    Extent extent;
};

struct DiskSpace {
    u64 free = 0;
    u64 contiguous = 0;  // the largest free piece
    u64 used = 0;

    friend bool operator==(const DiskSpace&, const DiskSpace&) = default;
};

Extent CutToDisk(Extent extent, u64 diskSize);

// What is left of an extent on either side of another. Either piece may be empty.
struct Remainders {
    Extent before;
    Extent after;
};

// None unless `inner` starts in `outer` and is no longer than it.
std::optional<Remainders> Split(Extent outer, Extent inner);

// Free space counts only within the first `arraySize` bytes; 0 sets no limit.
DiskSpace SumSpace(std::span<const Partition> partitions, u64 arraySize);

// With `tail` more free bytes beyond the array.
DiskSpace WithTail(DiskSpace space, u64 tail);

// The first of the longest free extents; none when no byte is free.
std::optional<Extent> LargestFreeExtent(std::span<const Partition> partitions);

}  // namespace sasmok
