/*
 * Checks how disks are chosen and ordered for mirrors: how many spans a number of disks gives,
 * which sizes may be paired, and the order in which disks become mirror partners. The fixture
 * turns a compact list of shelves into property sets, hands pointers to them to
 * getOrderedSpanForIM and compares the device ids that come back. Where two enclosures are
 * involved, neighbours in that order are the two halves of a mirror.
 */
#include "sasmok/capabilities/mirroring.h"

#include <deque>

#include "tests/support/internals_test.h"

namespace standin {
namespace {

using testing::ElementsAre;

TEST(MirrorRules, SpansLeaveFewDisksOver) {
    const struct {
        u32 disks, spans, spanLength;
    } cases[] = {
        {0, 2, 0},  {3, 2, 0},  {4, 2, 2},    {7, 3, 2},    {8, 4, 2},  {22, 5, 4},
        {26, 6, 4}, {32, 8, 4}, {256, 8, 32}, {288, 9, 32}, {18, 8, 2},
    };
    // Spans times length may fall short of the disks: 7 disks give 3 spans of 2 and leave one
    // over, 22 give 5 of 4 and leave two. For 0 and 3 disks the length is 0 although the span
    // count still reads 2.
    for (const auto& c : cases) {
        const sasmok::SpanShape shape = sasmok::GetOptimumNumberofSpansForRAID10E(c.disks);
        EXPECT_EQ(shape.spans, c.spans) << c.disks;
        EXPECT_EQ(shape.spanLength, c.spanLength) << c.disks;
    }
}

TEST(MirrorRules, SizesMatchDownToHalf) {
    EXPECT_TRUE(sasmok::MatchesBySize(0, 0));
    // Exactly half still matches, whichever argument is the larger.
    EXPECT_TRUE(sasmok::MatchesBySize(1000 * GIGABYTE, 500 * GIGABYTE));
    EXPECT_TRUE(sasmok::MatchesBySize(600 * GIGABYTE, 1000 * GIGABYTE));
    EXPECT_FALSE(sasmok::MatchesBySize(499 * GIGABYTE, 1000 * GIGABYTE));
}

TEST(MirrorRules, EachOfFiveSizeClassesKeepsAnEvenNumber) {
    const u64 sizes[] = {1, 2, 2, 10, 100, 150, 1000, 1000, 9000, 9000, 90000, 90000};
    // The answer holds positions. The classes are {1, 2, 2}, {10}, {100, 150}, the 1000s and the
    // 9000s; the second 2 and the 10 are odd ones and go, and the 90000s would be a sixth class.
    EXPECT_THAT(sasmok::comparediskinspan(sizes), ElementsAre(0, 1, 4, 5, 6, 7, 8, 9));
}

// So many disks in one enclosure.
struct Shelf {
    u32 connector;
    u32 enclosure;
    u32 disks;
    u64 gigabytes = 1000;
};

struct Ordering {
    const char* about;
    std::vector<Shelf> shelves;  // their disks are numbered from 0
    // Within one enclosure this sets no limit, as the case that asks for 0 and gets four disks
    // shows; across enclosures it caps the answer.
    u32 expected;
    std::vector<u32> order;  // empty: no mirror can be formed
};

class Mirroring : public InternalsTest {
  protected:
    void Check(const Ordering& c) {
        SCOPED_TRACE(c.about);
        std::deque<HostSet> sets;
        for (const Shelf& shelf : c.shelves) {
            for (u32 i = 0; i < shelf.disks; ++i) {
                // The id is the number of sets so far, counted across shelves: shelves of 3, 1 and
                // 2 disks get 0 to 2, 3, and 4 to 5.
                sets.emplace_back(
                    Set{{SSPROP_DEVICEID_U32, sets.size()},
                        {SSPROP_CHANNEL_U32, shelf.connector},
                        {SSPROP_ENCLOSUREID_U32, shelf.enclosure},
                        {SSPROP_LARGESTCONTIGUOUSFREESPACE_U64, shelf.gigabytes * GIGABYTE}});
            }
        }
        const std::vector<const SDOConfig*> offered(sets.begin(), sets.end());
        // The call rewrites the list in place, so it gets a copy; offered keeps the original
        // order, which a refusal must leave untouched.
        std::vector<const SDOConfig*> disks = offered;
        const u32 status = sasmok::getOrderedSpanForIM(&disks, c.expected);
        if (c.order.empty()) {
            EXPECT_EQ(status, 0xFFFFFFFF);
            EXPECT_EQ(disks, offered);
            return;
        }
        std::vector<u32> order;
        for (const SDOConfig* disk : disks)
            order.push_back(*Set::Of(disk).U32(SSPROP_DEVICEID_U32));
        EXPECT_EQ(status, 0U);
        EXPECT_EQ(order, c.order);
    }
};

TEST_F(Mirroring, OneEnclosureKeepsItsDisksOfMatchingSize) {
    // In the last case only the first 24 disks count. That leaves 21 large disks, of which 20
    // stay, and three small ones, of which 21 and 22 stay; with disks 24 and 25 there would be
    // five small ones and four would stay.
    const Ordering cases[] = {
        {"the odd and the small one go", {{0, 0, 5}, {0, 0, 1, 300}}, 6, {0, 1, 2, 3}},
        {"whatever its id", {{1, 9, 1}, {1, 9, 1, 300}, {1, 9, 4}}, 6, {0, 2, 3, 4}},
        {"smallest first, however few are expected", {{0, 2, 2}, {0, 2, 2, 600}}, 0, {2, 3, 0, 1}},
        {"three are too few", {{0, 0, 3}}, 4, {}},
        {"places outside the map", {{2, 0, 2}, {0, 16, 2}, {0, 0, 4}}, 8, {4, 5, 6, 7}},
        {"a 25th disk",
         {{0, 0, 21}, {0, 0, 3, 100}, {0, 0, 2, 100}},
         26,
         {21, 22, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
    };
    for (const Ordering& c : cases) Check(c);
}

TEST_F(Mirroring, PairsCrossEnclosuresWherePossible) {
    // In the second case disk 0 of enclosure 0 pairs with disk 7 in enclosure 5, disk 1 with 5 in
    // enclosure 1, and disk 2 with 6 in enclosure 4; 3 and 4 must share their own enclosure.
    // Enclosures 0 to 3 and 4 to 7 are the halves meant.
    const Ordering cases[] = {
        {"connectors first", {{0, 0, 3}, {0, 1, 1}, {1, 0, 2}}, 6, {0, 4, 1, 5, 2, 3}},
        {"the other half, the own half, the opposite, itself",
         {{0, 0, 5}, {0, 1, 1}, {0, 4, 1}, {0, 5, 1}},
         8,
         {0, 7, 1, 5, 2, 6, 3, 4}},
        {"an odd disk stays alone", {{0, 6, 4}, {0, 7, 1}}, 6, {0, 4, 1, 2}},
        {"no more than expected", {{0, 0, 4}, {1, 0, 4}}, 4, {0, 4, 1, 5}},
        {"the second connector needs the first", {{0, 0, 2}, {1, 1, 2}, {1, 2, 2}}, 6, {0, 1}},
        {"sorted by size", {{0, 0, 1}, {0, 0, 1, 300}, {0, 1, 1, 300}, {0, 1, 1}}, 4, {1, 2, 0, 3}},
        {"none expected", {{0, 0, 2}, {0, 1, 2}}, 0, {}},
        {"no pair of matching size is left", {{0, 0, 1}, {0, 1, 1, 300}}, 2, {}},
        {"no disks", {}, 4, {}},
    };
    for (const Ordering& c : cases) Check(c);
}

TEST_F(Mirroring, EnclosuresFromEightUpAreNotPaired) {
    // If enclosure 8 were read as enclosure 0 of connector 1, the order would be 0, 2, 1, 3.
    // Instead its disks are left out and enclosure 0 pairs with itself.
    Check({"not taken for the other connector", {{0, 0, 2}, {0, 8, 2}}, 4, {0, 1}});
    Check({"nor with each other", {{0, 15, 2}, {1, 15, 2}}, 4, {}});
}

}  // namespace
}  // namespace standin
