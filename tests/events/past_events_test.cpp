/*
 * Passes hand-built controller events to PastEventAlert and compares the alert number and text it
 * returns, or expects none. A second test checks the byte size that PastEventListSize gives for a
 * range named by its first and last number. Both work on plain values, with no controller booted.
 */
#include "sasmok/events/past_events.h"

#include "tests/support/plugin_test.h"

namespace standin {
namespace {

MR_EVT_DETAIL Event(u32 code, s8 eventClass, const std::string& text = "text") {
    return MakeEvent(code, MR_EVT_LOCALE_CTRL, eventClass, text);
}

// Unit attention, target operating conditions changed, in fixed format.
MR_EVT_DETAIL TargetChanged(u32 code) {
    MR_EVT_DETAIL event = Event(code, 0);
    event.argType = MR_EVT_ARGS_CDB_SENSE;
    event.args.cdbSense.senseLength = 18;
    event.args.cdbSense.sense[0] = 0x70;
    event.args.cdbSense.sense[2] = 0x06;
    event.args.cdbSense.sense[12] = 0x3F;
    return event;
}

TEST(PastEvents, AreReportedByClassWithTheirOwnSkips) {
    struct Case {
        MR_EVT_DETAIL event;
        std::optional<u32> alert;
        const char* certified = "";
        std::string text = "text";
    };
    // An empty second field means that the event draws no alert. The class matters, as for code
    // 44, which gives none at -1 and 0x91E at 0, but so does the code: 33 of class 2 gives 0x91F
    // where 32 gives 0x920.
    const Case cases[] = {
        {Event(44, -2), {}},
        {Event(44, -1), {}},
        {Event(44, 0), 0x91E},
        {Event(1, 0), {}},
        {Event(247, 0), {}},
        {Event(248, 0), {}},
        {TargetChanged(MR_EVT_PD_SENSE), {}},
        {TargetChanged(999), 0x91E},
        {Event(607, 0), 0x91E},  // no secure-boot alert for a past event
        {Event(618, 0), 0x91E},
        {Event(21, 0, "image v3.4"), 0x91E, "", "v3.4"},
        {Event(21, 0, "image"), 0x91E, "", "image"},
        {Event(243, 1), {}},
        {Event(184, 1), {}},
        {Event(184, 2), 0x91F},
        {Event(599, 1), 0x91F},
        {Event(236, 1), {}, "no"},
        {Event(236, 1), 0x91F, ""},
        {Event(236, 1), 0x91F, "yes"},
        {Event(243, 3), {}},
        {Event(2, 2), 0x920},
        {Event(10, 3), 0x920},
        {Event(13, 4), 0x920},
        {Event(32, 2), 0x920},
        {Event(33, 2), 0x91F},
        {Event(617, 2), 0x91F},
        {Event(44, 9), 0x91E},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.event.code << " class " << static_cast<int>(c.event.cl.eventClass));
        const auto past = sasmok::PastEventAlert(c.event, c.certified);
        ASSERT_EQ(past.has_value(), c.alert.has_value());
        if (!past) continue;
        EXPECT_EQ(past->alert, *c.alert);
        EXPECT_EQ(past->text, c.text);
    }
}

TEST(PastEvents, TheListSizeIsComputedWideAndAWrapIsNoSize) {
    // Both ends count, so 501 to 700 is 200 entries of 256 bytes plus 8, or 51208.
    EXPECT_EQ(sasmok::PastEventListSize(501, 700), 8u + 256 * 200);
    EXPECT_EQ(sasmok::PastEventListSize(7, 7), 8u + 256);
    // The largest list whose size fits 32 bits, 4294967048 bytes. One entry more makes 256 * 2^24,
    // which alone is 2^32.
    EXPECT_EQ(sasmok::PastEventListSize(0, 16'777'214), 8u + 256u * 16'777'215);
    EXPECT_EQ(sasmok::PastEventListSize(0, 16'777'215), std::nullopt);
    EXPECT_EQ(sasmok::PastEventListSize(901, 20), std::nullopt);
    // A count of zero is no size either, rather than the bare 8 bytes.
    EXPECT_EQ(sasmok::PastEventListSize(1, 0), std::nullopt);
}

}  // namespace
}  // namespace standin
