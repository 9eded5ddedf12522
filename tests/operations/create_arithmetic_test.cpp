/*
 * Runs PlanLevel, UnevenPartSize, HasEnoughDisks, SpanBlocks and RoomAt on plain numbers, with no
 * controller or plug-in involved. The first group turns a level, a disk count and a size into span
 * lengths and the share of one disk; the second turns a request in bytes into blocks at one place
 * on an array. Nearly all of it is tables of input and expected result, and a failure names the
 * row by its index. Asking and Uneven fill in the request, so a row shows just what sets it apart.
 */
#include <gmock/gmock.h>

#include "sasmok/operations/level_plan.h"
#include "sasmok/operations/span_sizing.h"

namespace sasmok {
namespace {

using Lengths = std::vector<u32>;

constexpr u64 kSize = 55'440;  // every count up to 12 divides it
// The largest start that can be passed, where adding a length would wrap.
constexpr u64 kAllOnes = ~u64{0};

// Both model flags are set here, since the older firmware has a test of its own. A span length of
// 0 leaves the split to PlanLevel: 12 disks of a RAID50 become two spans of 6, while a length of 4
// makes three spans.
LevelRequest Asking(u32 level, u32 disks, u32 spanLength = 0) {
    return {.level = level,
            .diskCount = disks,
            .size = kSize,
            .spanLength = spanLength,
            .sizeModel = true,
            .enhancedRaid10 = true};
}

LevelRequest Uneven(u32 disks, Lengths spans) {
    LevelRequest request = Asking(SS_RAID10, disks);
    request.unevenSpans = std::move(spans);
    return request;
}

// The share is the size over the data disks, rounded down: 26 disks of a RAID10 mirror 13, and
// 55'440 / 13 gives 4'264. A span length that does not fit is evened out, as 12 disks asked for in
// fives become two spans of 6. Seven disks of a RAID50 fill two spans of 3, yet the share counts
// all seven less one per span, 55'440 / 5 = 11'088.
TEST(LevelPlan, EachLevelHasItsParametersSpansAndShare) {
    const struct {
        LevelRequest request;
        u8 PRL, RLQ;
        Lengths spans;
        u64 partsize;
    } rows[] = {
        {Asking(SS_RAID0, 3), 0, 0, {3}, 18'480},
        {Asking(SS_RAID1, 2), 1, 0, {2}, 55'440},
        {Asking(SS_RAID5, 4), 5, 3, {4}, 18'480},
        {Asking(SS_RAID6, 6), 6, 3, {6}, 13'860},
        {Asking(SS_RAID1E, 5), 0x11, 0, {5}, 27'720},
        {Asking(SS_RAID10, 6), 1, 0, {2, 2, 2}, 18'480},
        {Asking(SS_RAID10, 4, 2), 1, 0, {2, 2}, 27'720},
        {Asking(SS_RAID10, 12, 5), 0x11, 0, {6, 6}, 9'240},
        {Asking(SS_RAID10, 22), 0x11, 0, {22}, 5'040},
        {Asking(SS_RAID10, 26), 0x11, 0, {26}, 4'264},
        {Uneven(10, {4, 6}), 0x11, 0, {4, 6}, 11'088},
        {Asking(SS_RAID50, 12), 5, 3, {6, 6}, 5'544},
        {Asking(SS_RAID50, 14), 5, 3, {7, 7}, 4'620},
        {Asking(SS_RAID50, 7), 5, 3, {3, 3}, 11'088},
        {Asking(SS_RAID50, 12, 4), 5, 3, {4, 4, 4}, 6'160},
        {Asking(SS_RAID50, 29, 3), 5, 3, Lengths(8, 3), 2'640},
        {Asking(SS_RAID60, 8), 6, 3, {4, 4}, 13'860},
        {Asking(SS_RAID60, 48), 6, 3, {16, 16, 16}, 1'320},
    };
    for (const auto& row : rows) {
        // The loop variable is a reference into the table, so this difference is the row's index.
        // A copy would make it meaningless.
        SCOPED_TRACE(&row - rows);
        const std::optional<LevelPlan> plan = PlanLevel(row.request);
        ASSERT_TRUE(plan);
        EXPECT_EQ(std::tuple(plan->PRL, plan->RLQ, plan->SRL), std::tuple(row.PRL, row.RLQ, 0));
        EXPECT_EQ(plan->spanLengths, row.spans);
        EXPECT_EQ(plan->partsize, row.partsize);
    }
    // With 22 disks the request for RAID10 is planned as one span, and the plan names another
    // level than was asked for.
    EXPECT_EQ(PlanLevel(Asking(SS_RAID10, 22))->level, SS_RAID1E);
    EXPECT_EQ(UnevenPartSize(Uneven(10, {4, 6}), 6), 11'088u);
    // An odd span loses a disk to mirroring: two spans of 5 count 2 + 2 data disks, so the share
    // is 55'440 / 4. Spans of 4 and 6 count 2 + 3.
    EXPECT_EQ(UnevenPartSize(Uneven(10, {5, 5}), 5), 13'860u);
}

TEST(LevelPlan, OlderFirmwareJoinsSpansAndSizesOnlyThePlainLevels) {
    const struct {
        u32 level;
        u8 SRL;
        u64 partsize;
    } rows[] = {{SS_RAID0, 3, 6'930}, {SS_RAID5, 0, 7'920}, {SS_RAID1E, 0, 13'860},
                {SS_RAID10, 3, 0},    {SS_RAID50, 3, 0},    {SS_RAID60, 3, 0}};
    // A share of 0 in the last three rows means that no size was worked out, not that planning
    // failed: value() would throw on an empty plan.
    for (const auto& row : rows) {
        const LevelPlan plan =
            PlanLevel({.level = row.level, .diskCount = 8, .size = kSize}).value();
        EXPECT_EQ(std::pair(plan.SRL, plan.partsize), std::pair(row.SRL, row.partsize))
            << row.level;
    }
}

TEST(LevelPlan, ThereIsNoneWithoutDataDisksOrBeyondTheRecords) {
    // The limits lie at eight spans and 32 disks. A span of 258 must not pass as 2, which is what
    // its low byte holds.
    const LevelRequest rows[] = {
        Asking(SS_RAID0, 0),
        Asking(SS_RAID0, 33),
        Asking(SS_RAID1E, 1),
        Asking(SS_RAID10, 1),
        Asking(SS_RAID10, 18),     // nine pairs
        Asking(SS_RAID10, 4, 1),   // four pairs
        Asking(SS_RAID10, 4, 6),   // no span
        Asking(SS_RAID10, 36, 4),  // nine spans
        Asking(SS_RAID10, 68, 34),
        {.level = SS_RAID10, .diskCount = 8, .spanLength = 4, .enhancedRaid10 = false},
        Asking(SS_RAID50, 2),
        Asking(SS_RAID50, 9, 1),
        Asking(SS_RAID50, 66, 33),
        Asking(SS_RAID60, 8, 2),
        Uneven(4, {}),
        Uneven(4, {4, 0}),
        Uneven(4, {3, 1}),
        Uneven(6, {4, 4}),
        Uneven(18, Lengths(9, 2)),
        Uneven(4, {2, 258}),
        Uneven(4, {6, 0xFFFFFFFE}),  // their sum wraps to 4
        Asking(SS_RAID0 | SS_RAID1, 2),
    };
    for (const LevelRequest& row : rows) EXPECT_FALSE(PlanLevel(row)) << &row - rows;
}

TEST(LevelPlan, TheMinimumBindsARaid10OnlyWithAnOddSpanLength) {
    EXPECT_FALSE(HasEnoughDisks({.level = SS_RAID0, .diskCount = 1, .minimumDisks = 2}));
    // Two disks meet the minimum given here and are still too few, so minimumDisks is not the sole
    // bound for a RAID5.
    EXPECT_FALSE(HasEnoughDisks({.level = SS_RAID5, .diskCount = 2, .minimumDisks = 2}));
    EXPECT_TRUE(HasEnoughDisks({.level = SS_RAID6, .diskCount = 3, .minimumDisks = 3}));
    EXPECT_TRUE(HasEnoughDisks({.level = SS_RAID10, .diskCount = 2, .minimumDisks = 4}));
    EXPECT_FALSE(
        HasEnoughDisks({.level = SS_RAID10, .diskCount = 3, .spanLength = 3, .minimumDisks = 4}));
}

// Stripe size 7 means 2^7 = 128 blocks, so 1'000 blocks shrink to 7 stripes, 896, and 127 blocks
// hold none. The small rest is judged after that: on a RAID0 of four members 300 blocks left over
// count 16 times, 4'800, and stay free, whereas 299 count 4'784 and are added to the span. The row
// at 2^51 has a rest whose product is a multiple of 2^64, so plain 64-bit arithmetic would see 0
// and take it all.
TEST(SpanSizing, ASpanTakesWholeStripesThatFit) {
    constexpr SpanSite kEmpty{.arrayBlocks = 10'000, .members = 4, .room = 10'000};
    constexpr SpanSite kPartlyUsed{.arrayBlocks = 10'000, .members = 4, .room = 9'950};
    const struct {
        SpanRules rules;
        SpanSite site;
        u64 askedBlocks;
        std::optional<u64> blocks;
    } rows[] = {
        {{.PRL = 5, .stripeSize = 7}, kEmpty, 1'000, 896},
        {{.PRL = 5, .stripeSize = 7}, kEmpty, 127, {}},
        {{.PRL = 5}, kEmpty, 0, {}},
        {{.PRL = 5, .minsize = 10'000}, kEmpty, 10'001, {}},
        {{.PRL = 5}, kPartlyUsed, 9'951, {}},
        // A rest below 4'800 blocks is taken along. A block of it counts 16, 12 or 4 times.
        {{.PRL = 0}, kEmpty, 9'700, 9'700},
        {{.PRL = 0}, kEmpty, 9'701, 10'000},
        {{.PRL = 5}, kEmpty, 9'600, 9'600},
        {{.PRL = 5}, kEmpty, 9'601, 10'000},
        {{.PRL = 1}, kEmpty, 8'800, 8'800},
        {{.PRL = 1}, kEmpty, 8'801, 10'000},
        {{.PRL = 6}, kEmpty, 9'999, 9'999},
        {{.PRL = 0x11}, kEmpty, 9'999, 9'999},
        {{.PRL = 5}, kPartlyUsed, 9'900, 9'950},
        {{.PRL = 0}, {u64{1} << 60, 4, u64{1} << 60}, u64{1} << 51, u64{1} << 51},  // no wrap to 0
        // The smallest disk bounds a RAID0 and an uneven RAID10.
        {{.PRL = 0, .minsize = 9'000}, kEmpty, 0, 9'000},
        {{.PRL = 0, .minsize = 9'000}, kEmpty, 20'000, 9'000},
        {{.PRL = 0}, kEmpty, 20'000, {}},
        {{.PRL = 0x11, .minsize = 9'000, .uneven = true}, kEmpty, 20'000, 9'000},
        {{.PRL = 1, .wholeDisks = true}, kEmpty, 5, 10'000},
        {{.PRL = 1, .wholeDisks = true}, kPartlyUsed, 5, {}},
        {{.PRL = 0x11, .wholeDisks = true, .uneven = true}, kEmpty, 5, 5},
        {{.PRL = 1, .stripeSize = 7, .takesWhatIsFree = true}, kPartlyUsed, 0, 9'856},
        {{.PRL = 1, .takesWhatIsFree = true}, {10'000, 2, 0}, 0, {}},
    };
    for (const u32 sectorSize : {512, 4096}) {
        for (const auto& row : rows) {
            SpanRules rules = row.rules;
            rules.sectorSize = sectorSize;
            // The request and the smallest drive are in bytes, the site and the result in blocks.
            // Scaling both by the sector size lets one table serve 512 and 4096.
            rules.smallestDrive = u64{4'800} * sectorSize;
            EXPECT_EQ(SpanBlocks(rules, row.site, row.askedBlocks * sectorSize), row.blocks)
                << "row " << &row - rows << ", sectors of " << sectorSize;
        }
    }
}

TEST(SpanSizing, TheRoomEndsAtTheNextSpanOrTheArray) {
    // Listed out of order on purpose of the lookup: the next span has to be found by its start,
    // not by its position. From 300 the room ends at 700, which leaves 400 blocks, and block 299
    // is the last one of the span at 100.
    const MR_SPAN taken[] = {{700, 100}, {100, 200}};
    const std::pair<u64, u64> rows[] = {{0, 100},   {100, 0},  {299, 0},     {300, 400},
                                        {800, 200}, {1000, 0}, {kAllOnes, 0}};
    for (const auto& [start, room] : rows) EXPECT_EQ(RoomAt(start, 1000, taken), room) << start;
}

}  // namespace
}  // namespace sasmok
