/*
 * Checks how SelectDisks picks disks from a list of sizes for a RAID level within given limits,
 * and how CapacityOf turns a layout and a disk size into a capacity. Each table of selections goes
 * through Check, which copies the wishes into _BOUNDS and compares both the positions chosen and
 * the resulting size. Positions are indexes into the list as given, and a failed selection is an
 * empty list with size 0.
 */
#include "sasmok/capabilities/selection.h"

#include <gmock/gmock.h>

namespace sasmok {
namespace {

// Many cases fill this by position, so the order of the members matters: {4, 0, 2} means mindrives
// 4, no userlength and spansize 2. Swapping members of like type would change those cases without
// an error.
struct Wanted {
    u32 mindrives = 0;
    u64 userlength = 0;
    u32 spansize = 0;
    u32 maxdrives = 32;
    u64 maxsize = 1000;
    u32 fulldiskmask = 0;
    bool mixedSizeSpans = false;
};

struct Case {
    const char* what;
    u32 level;
    std::vector<u64> sizes;
    Wanted wanted;
    std::vector<u32> positions;
    u64 size;
};

void Check(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        const _BOUNDS bounds{.maxsize = c.wanted.maxsize,
                             .userlength = c.wanted.userlength,
                             .mindrives = c.wanted.mindrives,
                             .maxdrives = c.wanted.maxdrives,
                             .fulldiskmask = c.wanted.fulldiskmask,
                             .spansize = c.wanted.spansize};
        const Selection selection = SelectDisks(c.sizes, c.level, bounds, c.wanted.mixedSizeSpans);
        EXPECT_EQ(selection.positions, c.positions) << c.what;
        EXPECT_EQ(selection.size, c.size) << c.what;
    }
}

// clang-format off

TEST(SelectDisks, StripesPreferTheFirstRunOfEqualDisksThatWillDo) {
    // Two disks of 10 fall short of 25, so a third joins and the size is cut to 25; if the run has
    // no third, the single 30 is taken instead. With no run at all, the first three count as their
    // smallest: 2 * 10 = 20. When maxdrives stops the growth, the selection still stands at 20,
    // short of the 25 asked for.
    Check({
        {"the first run", SS_RAID5, {10, 10, 10, 10, 20, 20}, {3}, {0, 1, 2}, 20},
        {"a later run", SS_RAID5, {5, 5, 20, 20, 20}, {3}, {2, 3, 4}, 40},
        {"two parity disks", SS_RAID6, {10, 10, 10, 10, 10}, {4}, {0, 1, 2, 3}, 20},
        {"more disks for the size", SS_RAID0, {10, 10, 10, 10}, {1, 25}, {0, 1, 2}, 25},
        {"a larger run for the size", SS_RAID0, {10, 10, 30}, {1, 25}, {2}, 25},
        {"no run", SS_RAID5, {10, 20, 30, 40}, {3}, {0, 1, 2}, 20},
        {"the controller's largest", SS_RAID0, {600, 600}, {2}, {0, 1}, 1000},
        {"short of the size", SS_RAID0, {10, 10, 10}, {.mindrives = 1, .userlength = 25, .maxdrives = 2}, {0, 1}, 20},
    });
}

TEST(SelectDisks, AMirrorPrefersAnEqualPairAnywhereInTheList) {
    // maxdrives limits how many disks are taken, not how far the search goes. For 8 the pair of 5s
    // is passed over and 10 and 20 are taken, cut to 8. Unlike a stripe, a mirror that cannot
    // reach the size is not offered at all.
    Check({
        {"beyond the most disks", SS_RAID1, {5, 10, 10}, {.mindrives = 2, .maxdrives = 2}, {1, 2}, 10},
        {"no equal pair", SS_RAID1, {5, 10, 20}, {2}, {0, 1}, 5},
        {"large enough", SS_RAID1, {5, 5, 10, 20}, {2, 8}, {2, 3}, 8},
        {"none large enough", SS_RAID1, {5, 5, 10}, {2, 8}, {}, 0},
    });
}

TEST(SelectDisks, UnsortedDisksHoldNoMoreThanTheSmallestTaken) {
    // In the mirror of size 20, the 30 and the 10 hold too little, and so do the 10 and the 40;
    // the neighbours 40 and 25 will do and are cut to 20. The RAID10 adds the smaller disk of each
    // pair, 30 + 10 = 40.
    Check({
        {"RAID0", SS_RAID0, {30, 10, 1}, {2}, {0, 1}, 20},
        {"RAID1", SS_RAID1, {30, 10, 1}, {2}, {0, 1}, 10},
        {"RAID1 of a size", SS_RAID1, {30, 10, 40, 25}, {2, 20}, {2, 3}, 20},
        {"RAID5", SS_RAID5, {30, 20, 10}, {3}, {0, 1, 2}, 20},
        {"RAID6", SS_RAID6, {40, 10, 30, 20}, {4}, {0, 1, 2, 3}, 20},
        {"RAID10", SS_RAID10, {40, 30, 20, 10}, {4, 0, 2}, {0, 1, 2, 3}, 40},
    });
}

TEST(SelectDisks, SpansAreOfEqualDisksWherePossible) {
    // In {5, 5, 7, 10, 10, 10, 10} the 7 breaks the run, and four 10s follow to start over with.
    // With only two 10s left, the 7 is skipped and the size is 5 + 10 = 15. For RAID50 on 1 to 6
    // the spans give 2 * 1 + 2 * 4 = 10. A least number of 5 is rounded up to three whole pairs.
    Check({
        {"spans may differ", SS_RAID10, {5, 5, 10, 10, 10, 10}, {4, 0, 2}, {0, 1, 2, 3}, 15},
        {"a broken span starts again", SS_RAID10, {5, 5, 7, 10, 10, 10, 10}, {4, 0, 2}, {3, 4, 5, 6}, 20},
        {"or else is skipped", SS_RAID10, {5, 5, 7, 10, 10}, {4, 0, 2}, {0, 1, 3, 4}, 15},
        {"each span's smallest", SS_RAID50, {1, 2, 3, 4, 5, 6}, {6, 0, 3}, {0, 1, 2, 3, 4, 5}, 10},
        {"whole spans only", SS_RAID10, {10, 10, 10, 10, 10, 10}, {5, 0, 2}, {0, 1, 2, 3, 4, 5}, 30},
        {"an unfinished span", SS_RAID10, {10, 10, 10, 10, 10}, {4, 25, 2}, {0, 1, 2, 3}, 20},
        {"RAID60", SS_RAID60, {10, 10, 10, 10, 20, 20, 20, 20}, {8, 0, 4}, {0, 1, 2, 3, 4, 5, 6, 7}, 60},
        {"RAID1E takes all it may", SS_RAID1E, {10, 10, 10, 10, 10, 10}, {.mindrives = 4, .maxdrives = 5}, {0, 1, 2, 3, 4}, 25},
    });
}

TEST(SelectDisks, MixedSpansFollowTheSmallestDiskOfAll) {
    // One smallest disk now counts for all spans: the RAID10 holds 2 * 5 = 10 where separate spans
    // gave 15, and the RAID50 holds 4 * 4 = 16. RAID1E on five disks counts two pairs, 20 instead
    // of 25.
    Check({
        {"RAID10", SS_RAID10, {5, 5, 10, 10, 10, 10}, {.mindrives = 4, .spansize = 2, .mixedSizeSpans = true}, {0, 1, 2, 3}, 10},
        {"RAID50", SS_RAID50, {9, 9, 9, 9, 4, 9}, {.mindrives = 6, .spansize = 3, .mixedSizeSpans = true}, {0, 1, 2, 3, 4, 5}, 16},
        {"RAID1E in whole pairs", SS_RAID1E, {10, 10, 10, 10, 10}, {.mindrives = 4, .mixedSizeSpans = true}, {0, 1, 2, 3, 4}, 20},
    });
}

TEST(SelectDisks, WholeDisksAreNotCutAndStopShortOfTheLargestSize) {
    constexpr u32 kAll = ~0U;
    // The sixth value is a mask of the levels that must use whole disks, so a wish for 15 returns
    // 20. What is held against maxsize differs by level: three RAID5 disks count 30, above 29, and
    // only two remain, fewer than mindrives, while RAID50 counts its data alone, 40 against a
    // limit of 40.
    Check({
        {"not cut", SS_RAID0, {10, 10}, {2, 15, 0, 32, 1000, SS_RAID0}, {0, 1}, 20},
        {"a cache, as RAID0", SS_RAID_SSD_CACHE, {10, 10}, {2, 15, 0, 32, 1000, SS_RAID0}, {0, 1}, 20},
        {"RAID1E, as RAID10", SS_RAID1E, {10, 10, 10, 10}, {4, 15, 0, 32, 1000, SS_RAID10}, {0, 1, 2, 3}, 20},
        {"RAID1 skips a pair", SS_RAID1, {20, 20, 10, 10}, {2, 5, 0, 2, 15, kAll}, {2, 3}, 10},
        {"RAID5 counts its parity", SS_RAID5, {10, 10, 10}, {3, 0, 0, 32, 29, kAll}, {0, 1}, 10},
        {"RAID6 counts one more", SS_RAID6, {10, 11, 12, 13}, {4, 0, 0, 32, 49, kAll}, {0, 1, 2}, 10},
        {"RAID10 counts its mirror", SS_RAID10, {10, 10, 10, 10}, {4, 0, 2, 32, 29, kAll}, {0, 1}, 10},
        {"RAID50 just fits", SS_RAID50, {10, 10, 10, 10, 10, 10}, {6, 0, 3, 32, 40, kAll}, {0, 1, 2, 3, 4, 5}, 40},
        {"RAID60 counts one parity", SS_RAID60, {10, 10, 10, 10, 10, 10, 10, 10}, {8, 0, 4, 32, 49, kAll}, {0, 1, 2, 3}, 20},
    });
}

TEST(SelectDisks, ASpanWithoutDataDisksHoldsNothing) {
    // Parentheses matter: this is eight disks of size 10, while braces would make a list of the
    // two numbers.
    const std::vector<u64> eight(8, 10);
    // Both ways of sizing spans must refuse these layouts; a RAID60 span of 2, for example, would
    // be all parity.
    for (const bool mixed : {false, true}) {
        Check({
            {"RAID60 of 1", SS_RAID60, eight, {.mindrives = 8, .spansize = 1, .mixedSizeSpans = mixed}, {}, 0},
            {"RAID60 of 2", SS_RAID60, eight, {.mindrives = 8, .spansize = 2, .mixedSizeSpans = mixed}, {}, 0},
            {"RAID50 of 1", SS_RAID50, eight, {.mindrives = 6, .spansize = 1, .mixedSizeSpans = mixed}, {}, 0},
            {"RAID10 of 1", SS_RAID10, eight, {.mindrives = 4, .spansize = 1, .mixedSizeSpans = mixed}, {}, 0},
            {"RAID10 of 0", SS_RAID10, eight, {.mindrives = 4, .spansize = 0, .mixedSizeSpans = mixed}, {}, 0},
        });
    }
}

// clang-format on

TEST(CapacityOf, AnArrayHoldsWhatItsOwnLayoutAllows) {
    // The numbers after the level are the disks in all and in each span. RAID50 on 12 in threes
    // gives 4 * 2 * 101 = 808, and RAID60 on 7 in fours counts one whole span, 2 * 101 = 202.
    // RAID1E halves the disk before multiplying, 5 * 50 = 250 rather than 252, and the RAID10 with
    // the last flag set matches 8 * 50 = 400. A span of 0 disks gives 0.
    const std::pair<ArrayShape, u64> cases[] = {
        {{SS_RAID0, 3, 3}, 303},   {{SS_RAID1, 2, 2}, 101},   {{SS_RAID5, 4, 4}, 303},
        {{SS_RAID6, 5, 5}, 303},   {{SS_RAID10, 8, 4}, 404},  {{SS_RAID10, 8, 4, true}, 400},
        {{SS_RAID50, 12, 3}, 808}, {{SS_RAID60, 12, 6}, 808}, {{SS_RAID60, 7, 4}, 202},
        {{SS_RAID50, 6, 0}, 0},    {{SS_RAID1E, 5, 5}, 250},  {{SS_RAID_SSD_CACHE, 2, 2}, 0},
    };
    for (const auto& [array, size] : cases) {
        EXPECT_EQ(CapacityOf(array, 101), size) << array.raidlevel << " on " << array.disks;
    }
}

}  // namespace
}  // namespace sasmok
