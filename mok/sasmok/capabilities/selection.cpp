#include "sasmok/capabilities/selection.h"

#include <algorithm>
#include <limits>

namespace sasmok {
namespace {

constexpr size_t kMaxSelected = 512;
constexpr u64 kNoDiskYet = std::numeric_limits<u64>::max();

constexpr bool IsMirrored(u32 raidlevel) { return raidlevel & (SS_RAID10 | SS_RAID1E); }

constexpr u64 ParityDisks(u32 raidlevel) {
    if (raidlevel & (SS_RAID6 | SS_RAID60)) return 2;
    return raidlevel & (SS_RAID5 | SS_RAID50) ? 1 : 0;
}

// Of `disks` in one span.
constexpr u64 DataDisks(u32 raidlevel, u64 disks) {
    return IsMirrored(raidlevel) ? disks / 2 : disks - std::min(disks, ParityDisks(raidlevel));
}

// The level's bit in the full-disk mask. Two levels borrow that of the level whose rule they share.
constexpr u32 FullDiskBit(u32 raidlevel) {
    if (raidlevel == SS_RAID_SSD_CACHE) return SS_RAID0;
    return raidlevel == SS_RAID1E ? SS_RAID10 : raidlevel;
}

struct Goal {
    u32 level;
    _BOUNDS bounds;

    bool TakesWholeDisks() const { return bounds.fulldiskmask & FullDiskBit(level); }

    // Whole disks cannot be cut down to the largest size allowed.
    bool IsOvershotBy(u64 size) const { return TakesWholeDisks() && size > bounds.maxsize; }

    bool IsMetBy(const Selection& selection) const {
        return selection.positions.size() >= bounds.mindrives &&
               selection.size >= bounds.userlength;
    }

    Selection Capped(Selection selection) const {
        const u64 cap = bounds.userlength != 0 ? bounds.userlength : bounds.maxsize;
        if (IsMetBy(selection) && !TakesWholeDisks()) {
            selection.size = std::min(selection.size, cap);
        }
        return selection;
    }
};

// The levels of one span.

Selection WalkEqualRuns(std::span<const u64> sizes, const Goal& goal) {
    Selection run;
    for (u32 i = 0; i < sizes.size(); ++i) {
        if (i > 0 && sizes[i] != sizes[i - 1]) run = {};
        const u64 count = run.positions.size() + 1;
        if (goal.IsOvershotBy(count * sizes[i])) break;
        run.positions.push_back(i);
        run.size = DataDisks(goal.level, count) * sizes[i];
        if (goal.IsMetBy(run)) break;
    }
    return run;
}

Selection WalkInOrder(std::span<const u64> sizes, const Goal& goal) {
    Selection taken;
    u64 smallest = kNoDiskYet;
    for (u32 i = 0; i < sizes.size(); ++i) {
        smallest = std::min(smallest, sizes[i]);
        const u64 count = i + 1;
        if (goal.IsOvershotBy((goal.level == SS_RAID6 ? count + 1 : count) * smallest)) break;
        taken.positions.push_back(i);
        taken.size = DataDisks(goal.level, count) * smallest;
        if (goal.IsMetBy(taken)) break;
    }
    return taken;
}

Selection SelectStripe(std::span<const u64> sizes, const Goal& goal) {
    const Selection run = WalkEqualRuns(sizes, goal);
    return goal.IsMetBy(run) ? run : WalkInOrder(sizes, goal);
}

Selection SelectPair(std::span<const u64> sizes, const Goal& goal) {
    for (const bool equalOnly : {true, false}) {
        for (u32 i = 0; i + 1 < sizes.size(); ++i) {
            if (equalOnly && sizes[i] != sizes[i + 1]) continue;
            const u64 size = std::min(sizes[i], sizes[i + 1]);
            if (size >= goal.bounds.userlength && !goal.IsOvershotBy(size)) {
                return {{i, i + 1}, size};
            }
        }
    }
    return {};
}

// The spanned levels. A span counts only once it is whole.

// What a walk does at a disk of another size than the span that it is filling.
enum class OnOtherSize : u8 { kStartAgain, kDropSpan, kGoOn };

// What a further span of such disks is counted at against the largest size allowed.
u64 SpanClaim(const Goal& goal, u64 diskSize) {
    const u64 disks = goal.bounds.spansize;
    return (IsMirrored(goal.level) ? disks : disks - 1) * diskSize;
}

u64 SpanCapacity(const Goal& goal, u64 diskSize) {
    const u64 disks = goal.bounds.spansize;
    return IsMirrored(goal.level) ? disks * diskSize / 2 : DataDisks(goal.level, disks) * diskSize;
}

void AddSpan(Selection* selection, u32 first, u32 last) {
    for (u32 i = first; i <= last; ++i) selection->positions.push_back(i);
}

// Each span holds as much as its own smallest disk allows.
Selection WalkSpans(std::span<const u64> sizes, const Goal& goal, OnOtherSize reaction) {
    Selection taken;
    u32 first = 0;  // of the span being filled
    u64 smallest = kNoDiskYet;
    for (u32 i = 0; i < sizes.size(); ++i) {
        if (sizes[i] != sizes[first] && reaction != OnOtherSize::kGoOn) {
            if (reaction == OnOtherSize::kStartAgain) taken = {};
            first = i;
        }
        smallest = i == first ? sizes[i] : std::min(smallest, sizes[i]);
        if (goal.IsOvershotBy(taken.size + SpanClaim(goal, smallest))) break;
        if (i + 1 - first < goal.bounds.spansize) continue;

        AddSpan(&taken, first, i);
        taken.size += SpanCapacity(goal, smallest);
        if (goal.IsMetBy(taken)) break;
        first = i + 1;
    }
    return taken;
}

// Every span holds as much as the smallest disk of all allows.
Selection WalkMixedSpans(std::span<const u64> sizes, const Goal& goal) {
    const u32 spanSize = goal.bounds.spansize;
    Selection taken;
    u64 smallest = kNoDiskYet;
    for (u32 i = 0; i < sizes.size(); ++i) {
        smallest = std::min(smallest, sizes[i]);
        if (goal.IsOvershotBy(taken.size + SpanClaim(goal, smallest))) break;
        const u32 count = i + 1;
        if (count % spanSize != 0) continue;

        AddSpan(&taken, count - spanSize, i);
        taken.size = count / spanSize * DataDisks(goal.level, spanSize) * smallest;
        if (goal.IsMetBy(taken)) break;
    }
    return taken;
}

Selection SelectSpans(std::span<const u64> sizes, const Goal& goal, bool mixedSizeSpans) {
    if (DataDisks(goal.level, goal.bounds.spansize) == 0) return {};
    if (mixedSizeSpans) return WalkMixedSpans(sizes, goal);
    for (const OnOtherSize reaction : {OnOtherSize::kStartAgain, OnOtherSize::kDropSpan}) {
        Selection taken = WalkSpans(sizes, goal, reaction);
        if (goal.IsMetBy(taken)) return taken;
    }
    return WalkSpans(sizes, goal, OnOtherSize::kGoOn);
}

}  // namespace

Selection SelectDisks(std::span<const u64> sizes, u32 raidlevel, const _BOUNDS& bounds,
                      bool mixedSizeSpans) {
    Goal goal{raidlevel, bounds};
    if (raidlevel == SS_RAID1) return goal.Capped(SelectPair(sizes, goal));

    sizes = sizes.first(std::min({sizes.size(), size_t{bounds.maxdrives}, kMaxSelected}));
    if (raidlevel == SS_RAID1E) goal.bounds.spansize = static_cast<u32>(sizes.size());
    return goal.Capped(IsSpanned(raidlevel) ? SelectSpans(sizes, goal, mixedSizeSpans)
                                            : SelectStripe(sizes, goal));
}

u64 CapacityOf(const ArrayShape& array, u64 length) {
    const u32 level = array.raidlevel;
    if (level == SS_RAID1E || array.unevenSpans) return array.disks * (length / 2);
    switch (level) {
        case SS_RAID1: return length;
        case SS_RAID0:
        case SS_RAID5:
        case SS_RAID6:
        case SS_RAID10: return DataDisks(level, array.disks) * length;
        case SS_RAID50:
        case SS_RAID60:
            if (array.spanLength == 0) return 0;
            return array.disks / array.spanLength * DataDisks(level, array.spanLength) * length;
        default: return 0;
    }
}

}  // namespace sasmok
