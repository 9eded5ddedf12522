/*
 * Checks the small helpers around the controller: text and time conversion, which need no
 * controller, and the reading and writing of its settings and defaults, which use a simulated one.
 * The conversions run through tables of input and expected output.
 */
#include "sasmok/properties/controller_queries.h"
#include "sasmok/properties/controller_texts.h"
#include "sasmok/properties/time_of_day.h"
#include "tests/support/internals_test.h"

namespace standin {
namespace {

// With three parts the second and third are brought to two digits, so 7.0.0 becomes 7.00.00. In
// 1..007 the missing part counts as 00 and the spare zero goes. Two parts are not padded, but a
// lone 5 is. The long row holds more digits than a 64-bit number can, so parts have to be handled
// as text.
TEST(ControllerTexts, DriverVersionsArePadded) {
    const std::pair<const char*, const char*> rows[] = {
        {"06.711.06.00-rh1", "06.711.06.00-rh1"},
        {"7.0.0", "7.00.00"},
        {"4.2", "4.2"},
        {"10.3", "10.3"},
        {"5", "05"},
        {"1..007", "1.00.07"},
        {"1.2.3\n", "1.02.3"},
        {"1.0123456789012345678901", "1.123456789012345678901"},
        {"", ""},
    };
    for (const auto& [version, formatted] : rows) {
        EXPECT_EQ(sasmok::sasFormatDriverVersion(version), formatted);
    }
}

TEST(ControllerTexts, KeyIdsAreCleaned) {
    const std::pair<std::string, std::string> rows[] = {
        {"ab'c\\d ~", "ab_c_d ~"},
        {"a long key id that ends in a tab\t", "UNKNOWNKEYID"},
        {"caf\xC3\xA9", "UNKNOWNKEYID"},
    };
    for (auto [keyId, cleaned] : rows) {
        // The cleaner works in place on exactly 256 characters. Comparing all of them, padding
        // included, shows that nothing of the long id is left behind the shorter replacement.
        keyId.resize(256);
        cleaned.resize(256);
        sasmok::ReplaceJunkcharPresent(std::span<char, 256>(keyId));
        EXPECT_EQ(keyId, cleaned);
    }
}

TEST(TimeOfDay, ReadsTheTwelveHourClock) {
    // Twelve AM is hour 0 and twelve PM stays 12. Without a marker the hour is taken as it stands,
    // and of two markers the last one counts.
    const struct {
        const char* text;
        int hour, minute;
    } rows[] = {{"12:15:AM", 0, 15}, {"12:15:PM", 12, 15}, {"01:30:PM", 13, 30},
                {"7:05", 7, 5},      {"PM:3:4:AM", 3, 4},  {"9:PM", 21, 59},
                {"", 0, 0}};
    for (const auto& row : rows) {
        // The old time shows what is left alone: 9:PM names no minute and keeps 59, and the
        // seconds stay 8.
        std::tm time{.tm_sec = 8, .tm_min = 59, .tm_hour = 23};
        sasmok::formatTime(time, row.text);
        EXPECT_EQ(std::tuple(time.tm_hour, time.tm_min, time.tm_sec),
                  std::tuple(row.hour, row.minute, 8))
            << row.text;
        // The day starts as 0, which is no valid day of a month for the C library.
        EXPECT_NE(time.tm_mday, 0);
    }
}

using ControllerQueries = InternalsTest;

TEST_F(ControllerQueries, SettingsAreWrittenBackUnderTheSequenceNumberTheyWereReadWith) {
    Initialize(R"({"controllers": [{}]})");
    rig.controller(0).Change([](Controller& controller) { controller.info.properties.seqNum = 5; });
    MR_CTRL_PROP properties;
    ASSERT_EQ(sasmok::sasGetCtrlProps(0, properties), 0U);
    properties.rebuildRate = 80;
    EXPECT_EQ(sasmok::sasSetCtrlProps(0, properties), 0U);
    // The local copy still carries the number 5, which the first write has used up, so this write
    // fails and the rate stays 80.
    properties.rebuildRate = 10;
    EXPECT_EQ(sasmok::sasSetCtrlProps(0, properties), 0xFFFFFFFF);
    EXPECT_EQ(rig.controller(0).Model().info.properties.rebuildRate, 80);
}

TEST_F(ControllerQueries, TheDefaultsAreThoseOfTheControllerThatTheSetNames) {
    Initialize(R"({"controllers": [{}, {"defaults": {"stripeSize": 9}}]})");
    MR_MFC_DEFAULTS defaults;
    // The set names controller 1, which overrides the 0 passed beside it. With a null set the
    // number itself counts, and 7 does not exist.
    EXPECT_EQ(sasmok::getMFCDefaults(HostSet({{SSPROP_CONTROLLERNUM_U32, 1}}), 0, &defaults), 0U);
    EXPECT_EQ(defaults.stripeSize, 9);
    EXPECT_EQ(sasmok::getMFCDefaults(nullptr, 7, &defaults), 2050U);
}

}  // namespace
}  // namespace standin
