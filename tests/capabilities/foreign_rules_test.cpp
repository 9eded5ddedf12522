/*
 * Checks three rules for foreign configurations: which single reason code is reported when several
 * obstacles hold at once, which level mask follows from the primary level and the span depth, and
 * which name is shown. Each test walks a table of cases, and the first also relies on the order of
 * its table.
 */
#include "sasmok/capabilities/foreign_rules.h"

#include <gmock/gmock.h>

namespace sasmok {
namespace {

TEST(ForeignRules, TheWeightiestObstacleIsTheReason) {
    ImportObstacles obstacles{true, true, true, true, true, true};
    const std::pair<bool ImportObstacles::*, u32> order[] = {
        {&ImportObstacles::partiallyForeign, 2256}, {&ImportObstacles::tooManyVirtualDisks, 2249},
        {&ImportObstacles::missingSpan, 2251},      {&ImportObstacles::missingDisk, 2252},
        {&ImportObstacles::staleDisk, 2253},        {&ImportObstacles::notImportable, 2250},
    };
    // Clearing one flag after each check shows that its reason outranks those still set: 2256 with
    // all six, 2249 once partiallyForeign is gone, and 2250 when notImportable stands alone.
    for (const auto& [obstacle, reason] : order) {
        EXPECT_EQ(ImportReasonOf(obstacles), reason);
        obstacles.*obstacle = false;
    }
    // Both flags outrank notImportable above, yet without it they give no reason.
    EXPECT_EQ(ImportReasonOf({.missingDisk = true, .staleDisk = true}), 0u);
}

TEST(ForeignRules, Levels) {
    const struct {
        u8 primary;
        u32 oneSpan;
        u32 twoSpans;
    } cases[] = {{0, 0x2, 0},        {1, 0x4, 0x200},      {5, 0x40, 0x800},
                 {6, 0x80, 0x40000}, {17, 0x80000, 0x200}, {3, 3, 3}};
    // Primary 3 comes back unchanged at both depths.
    for (const auto& [primary, oneSpan, twoSpans] : cases) {
        EXPECT_EQ(ForeignLevelOf({.PRL = primary, .spanDepth = 1}), oneSpan);
        EXPECT_EQ(ForeignLevelOf({.PRL = primary, .spanDepth = 2}), twoSpans);
    }
}

TEST(ForeignRules, ANameIsKeptOnlyWhenItIsPlain) {
    const std::pair<std::string, std::string> cases[] = {
        {"az AZ_09", "az AZ_09"},   {"sixteen_letters_", "sixteen_letters_"},
        {"", "IR Virtual Disk"},    {"disk#1", "IR Virtual Disk"},
        {"a-b", "IR Virtual Disk"}, {"caf\xE9", "IR Virtual Disk"},
    };
    for (const auto& [name, shown] : cases) {
        // std::string::copy adds no terminator, so a name that fills the field ends without one,
        // while a shorter name is followed by the zeros left by the initializer.
        MR_LD_PROPERTIES properties{.defaultCachePolicy = 'x'};
        name.copy(properties.name, sizeof properties.name);
        EXPECT_EQ(ForeignNameOf(properties), shown);
    }
}

}  // namespace
}  // namespace sasmok
