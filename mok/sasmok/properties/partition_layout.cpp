#include "sasmok/properties/partition_layout.h"

#include <algorithm>

#include "sasmok/core/log.h"

namespace sasmok {
namespace {

// The bytes from `position` up to `limit`.
u64 Room(u64 position, u64 limit) { return limit - std::min(position, limit); }

u64 FreeWithinArray(u64 length, u64 position, u64 arraySize) {
    const u64 room = Room(position, arraySize);
    if (arraySize == 0 || length <= room) return length;
    DebugPrint("SASMOK:FindLargestFreeandContiguous: ramping free down, running=%llu, misc=%llu",
               Wide(position), Wide(length));
    return room;
}

}  // namespace

Extent CutToDisk(Extent extent, u64 diskSize) {
    return {extent.offset, std::min(extent.length, Room(extent.offset, diskSize))};
}

std::optional<Remainders> Split(Extent outer, Extent inner) {
    if (inner.offset < outer.offset || inner.length > outer.length) return std::nullopt;
    const u64 before = inner.offset - outer.offset;
    if (before >= outer.length) return std::nullopt;
    const u64 after = Room(inner.length, outer.length - before);
    return Remainders{{outer.offset, before}, {inner.offset + inner.length, after}};
}

DiskSpace SumSpace(std::span<const Partition> partitions, u64 arraySize) {
    DiskSpace space;
    for (const auto& [type, extent] : partitions) {
        DebugPrint("SASMOK:FindLargestFreeandContiguous: parttype=%u, length=%llu", type,
                   Wide(extent.length));
        if (type == SS_OBJ_PARTITION) {
            space.used += extent.length;
        } else if (type == SS_OBJ_FREE_PARTITION) {
            const u64 counted = FreeWithinArray(extent.length, space.used + space.free, arraySize);
            space.free += counted;
            space.contiguous = std::max(space.contiguous, counted);
        }
    }
    return space;
}

DiskSpace WithTail(DiskSpace space, u64 tail) {
    const bool onePiece = space.contiguous == space.free;
    space.free += tail;
    space.contiguous = onePiece ? space.free : std::max(space.contiguous, tail);
    return space;
}

std::optional<Extent> LargestFreeExtent(std::span<const Partition> partitions) {
    Extent largest;
    for (const auto& [type, extent] : partitions) {
        if (type == SS_OBJ_FREE_PARTITION && extent.length > largest.length) largest = extent;
    }
    return largest.length > 0 ? std::optional(largest) : std::nullopt;
}

}  // namespace sasmok
