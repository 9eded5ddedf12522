/*
 * Checks three text helpers: the parser for disk addresses, the splitter that puts replacement
 * strings into an alert, and the hex dump written to the log. The first two run through tables of
 * cases.
 */
#include "sasmok/core/text_forms.h"

#include <cstring>

#include "tests/support/internals_test.h"

namespace standin {
namespace {

using TextForms = InternalsTest;

// Preset in the outputs, so that a number the parser never wrote can be told from a zero it did
// write.
constexpr u32 kUntouched = 99;

TEST_F(TextForms, DiskAddresses) {
    using Parsed =
        std::tuple<u32, u32, u32, u32, bool>;  // result, channel, enclosure, slot, direct
    const Parsed refused{1, kUntouched, kUntouched, kUntouched, false};
    // Two numbers are channel and slot, and the enclosure stays untouched; three include the
    // enclosure. An empty channel or enclosure reads as 0, but the slot must be there. Sixteen
    // characters pass and seventeen are refused.
    const std::pair<const char*, Parsed> cases[] = {
        {"0:1:5", {0, 0, 1, 5, false}},
        {"1:7", {0, 1, kUntouched, 7, true}},
        {":5", {0, 0, kUntouched, 5, true}},
        {"1::5", {0, 1, 0, 5, false}},
        {"0001:00002:00010", {0, 1, 2, 10, false}},
        {"00001:00002:00010", refused},
        {"", refused},
        {"7", refused},
        {"7:", refused},
        {"1:2:", refused},
        {"1:2:3:4", refused},
    };
    for (const auto& [text, expected] : cases) {
        Parsed parsed = refused;
        // The names are references into `parsed`, so the parser fills the tuple that is compared
        // below.
        auto& [result, channel, enclosure, slot, direct] = parsed;
        result = sasmok::parseNexus(text, &channel, &enclosure, &slot, &direct);
        EXPECT_EQ(parsed, expected) << text;
    }
}

TEST_F(TextForms, ReplacementStrings) {
    // The text is cut at the first underscore, and a second one ends the second part: "a_b_c"
    // gives "a" and "b".
    const std::array<const char*, 3> cases[] = {
        {"1_23", "1", "23"}, {"a_b_c", "a", "b"}, {"%s", "%s", ""}, {"_b", "", "b"}, {"", "", ""}};
    for (const auto& [text, first, second] : cases) {
        const HostSet alert;
        sasmok::getReplacementStrings(text, alert);
        EXPECT_EQ(alert.Read(), (Set{{0x60D2, first}, {0x60D3, second}})) << text;
        // The stored size includes the terminating null, so "a" takes 2 bytes.
        EXPECT_EQ(alert.Read().Size(0x60D2), std::strlen(first) + 1);
    }
}

TEST_F(TextForms, ADumpHasSixteenBytesToARow) {
    // Eighteen bytes fill one row and leave two for the next, whose offset 0016 is decimal. Bytes
    // 0x20 to 0x7E appear as characters, and those outside, such as 0x1F and 0x7F, as dots.
    const u8 bytes[] = {'0', '1', '2', '3',  '4', '5', '6',  '7',  '8',
                        '9', '%', 's', 0x1F, ' ', '~', 0x7F, 0xFE, 0};
    sasmok::printRawData(bytes);
    sasmok::printRawData({});
    EXPECT_THAT(rig.LogLines(),
                testing::ElementsAre(
                    "printRawData: entry, buffer length is 18",
                    " (+0000) 30 31 32 33 34 35 36 37 38 39 25 73 1F 20 7E 7F - 0123456789%s. ~.",
                    " (+0016) FE 00 - ..", "printRawData: exit",
                    "printRawData: entry, buffer length is 0", "printRawData: exit"));
}

}  // namespace
}  // namespace standin
