/*
 * Checks the decisions taken around the translation of an event: which alert a replayed event
 * becomes, which translator a live event goes to, how the disk and the text are read out of its
 * fields, and which disk events are dropped. The first three are asked of plain functions with
 * events built by the helpers here. Only the filter test boots a machine, because its answer
 * depends on the adapter that the event's controller id belongs to.
 */
#include "sasmok/events/dispatch.h"

#include <cstring>

#include "tests/support/internals_test.h"

namespace standin {
namespace {

using sasmok::Translator;
using sasmok::TranslatorFor;

// The class is signed, since the cases use negative ones down to -3.
MR_EVT_DETAIL Event(u32 code, s8 eventClass, const std::string& text = "text",
                    u16 locale = MR_EVT_LOCALE_CTRL) {
    return MakeEvent(code, locale, eventClass, text);
}

// Unit attention, target operating conditions changed, in fixed format.
MR_EVT_DETAIL TargetChanged(u8 senseLength = 18, u32 code = MR_EVT_PD_SENSE) {
    MR_EVT_DETAIL event = Event(code, 0, "sense", MR_EVT_LOCALE_PD);
    event.argType = MR_EVT_ARGS_CDB_SENSE;
    event.args.cdbSense.senseLength = senseLength;
    // The last byte set is number 12, so a sense length of 12 ends just before it and the
    // additional code is not part of the sense. That is how the case with the short length works.
    event.args.cdbSense.sense[0] = 0x70;
    event.args.cdbSense.sense[2] = 0x06;
    event.args.cdbSense.sense[12] = 0x3F;
    return event;
}

// The personality is read from the first argument byte. A value without a name, such as 4, still
// gives alert 0x98E, with an empty text.
MR_EVT_DETAIL Personality(u8 personality) {
    MR_EVT_DETAIL event = Event(518, 0, "Personality changed");
    event.args.bytes[0] = personality;
    return event;
}

TEST(ReplayedEvents, BecomeTheAlertOfTheirClassAndCode) {
    struct Case {
        MR_EVT_DETAIL event;
        std::optional<u32> alert;
        // Absent and empty differ: code 607 must give no text at all, while an unnamed personality
        // gives the text "".
        std::optional<std::string> text;
        bool toController = false;
        // Decides only the cases of code 236 here: "yes" lets the alert through, while "no" and an
        // empty string drop it.
        const char* certified = "";
    };
    // Class and code decide together. Code 618 goes to the controller first in class 0 but not in
    // class 2, and 617 does the opposite. The flash event 21 is cut to its version in class 0
    // only, and there the v of the word "version" must not be taken for the start. Classes outside
    // the usual range, 5 and -3, are treated like class 0.
    const Case cases[] = {
        {Event(44, -2), {}, {}},
        {Event(518, -1), {}, {}},
        {Event(44, 0), 0x91E, "text"},
        {Event(607, 0), 0x9AD, {}},
        {Event(1, 0), {}, {}},
        {Event(247, 0), {}, {}},
        {Event(248, 0), {}, {}},
        {TargetChanged(), {}, {}},
        {TargetChanged(12), 0x91E, "sense"},       // too short to say anything
        {TargetChanged(18, 999), 0x91E, "sense"},  // only the sense event says nothing new
        {Event(618, 0), {}, {}, true},
        {Event(621, 0), {}, {}, true},
        {Event(617, 0), {}, {}},
        {Event(21, 0, "Flash done, version v2.1.0"), 0x91E, "v2.1.0"},
        {Event(21, 0, "Flash done"), 0x91E, "Flash done"},
        {Event(21, 1, "Flash done, v2"), 0x91F, "Flash done, v2"},
        {Event(603, 1), 0x9AC, {}},
        {Event(599, 1), 0x9AE, {}},
        {Event(610, 1), 0x9B0, "text"},
        {Event(609, 1), 0x9AF, {}},
        {Event(96, 1), 0x91F, "text"},
        {Event(236, 1), {}, {}, false, "no"},
        {Event(236, 1), {}, {}, false, ""},
        {Event(236, 1), 0x91F, "text", false, "yes"},
        {Event(174, 2), {}, {}},
        {Event(176, 1), {}, {}},
        {Event(184, 0), {}, {}},
        {Event(15, 3), 0x920, "text"},
        {Event(34, 4), 0x920, "text"},
        {Event(11, 2), 0x920, "text"},
        {Event(12, 2), 0x91F, "text"},
        {Event(617, 2), {}, {}, true},
        {Event(618, 2), {}, {}},
        {Event(44, 5), 0x91E, "text"},
        {Event(44, -3), 0x91E, "text"},
        {Personality(1), 0x98E, "RAID"},
        {Personality(2), 0x98E, "HBA"},
        {Personality(8), 0x98E, "Enhanced HBA"},
        {Personality(4), 0x98E, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.event.code << " class " << static_cast<int>(c.event.cl.eventClass));
        const sasmok::ReplayedEvent replayed = sasmok::ReplayedEventAlert(c.event, c.certified);
        EXPECT_EQ(replayed.alert, c.alert);
        // Without an alert the text means nothing, so it is not compared.
        if (c.alert) {
            EXPECT_EQ(replayed.text, c.text);
        }
        EXPECT_EQ(replayed.toControllerFirst, c.toController);
    }
}

TEST(LiveEvents, GoToTheTranslatorOfTheirLocaleByValue) {
    struct Case {
        u32 code;
        u16 locale;
        Translator translator;
    };
    // Certain codes override the locale: 619 goes to Ctrl although locale 2 sends code 91 to Pd.
    // Otherwise the locale is compared as a whole value and not bit by bit. 0x22 has the bits of
    // both 2 and 32, yet it matches neither and gives None.
    const Case cases[] = {
        {73, 1, Translator::Ld},         {73, 65, Translator::Ld},
        {91, 2, Translator::Pd},         {91, 18, Translator::Pd},
        {91, 66, Translator::Pd},        {164, 4, Translator::Enclosure},
        {164, 6, Translator::Enclosure}, {144, 8, Translator::Bbu},
        {144, 72, Translator::Bbu},      {223, 16, Translator::Sas},
        {44, 32, Translator::Ctrl},      {44, 96, Translator::Ctrl},
        {4, 64, Translator::Config},     {44, 128, Translator::Cluster},
        {617, 32, Translator::Ctrl},     {619, 2, Translator::Ctrl},
        {621, 1, Translator::Ctrl},      {325, 3, Translator::Ctrl},
        {296, 0x21, Translator::Ld},     {323, 0, Translator::Ld},
        {326, 0xFFFF, Translator::Ld},   {91, 0x22, Translator::None},
        {44, 0x30, Translator::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " locale " << c.locale);
        EXPECT_EQ(TranslatorFor(Event(c.code, 0, "", c.locale)), c.translator);
    }
}

TEST(EventFields, TheDiskFollowsABlockAddressAndTheTextStaysWhole) {
    MR_EVT_DETAIL event = Event(271, 1);
    event.argType = MR_EVT_ARGS_PD_LBA;
    // The low bytes are FF so that a disk read out of the address, instead of from behind it,
    // cannot come out as 7, 3 and 4 by chance.
    event.args.pdLba.lba = 0x00FF'0000'00FF'FFFF;
    event.args.pdLba.pd = {.deviceId = 7, .enclIndex = 3, .slotNumber = 4};
    MR_EVT_ARG_PD disk = sasmok::EventDisk(event);
    EXPECT_EQ(disk.deviceId, 7);
    EXPECT_EQ(disk.enclIndex, 3);
    EXPECT_EQ(disk.slotNumber, 4);

    event.argType = MR_EVT_ARGS_PD_LBA_LD;
    event.args.pdLbaLd.pd.deviceId = 8;
    EXPECT_EQ(sasmok::EventDisk(event).deviceId, 8);
    event.argType = MR_EVT_ARGS_PD_STATE;
    event.args.pdState.pd.deviceId = 9;
    EXPECT_EQ(sasmok::EventDisk(event).deviceId, 9);

    // A full field has no terminator.
    std::memset(event.description, 'x', sizeof event.description);
    event.code = MR_EVT_CTRL_FLASH_IMAGE;
    // The reading must stop at the 128 bytes of the field, because no terminator ends it.
    EXPECT_EQ(sasmok::EventDescription(event), std::string(128, 'x'));
    event.description[100] = 'v';
    // The cut starts at index 100 and runs to the end of the field: 128 - 100 = 28 characters, the
    // v and 27 more.
    EXPECT_EQ(sasmok::EventDescription(event), "v" + std::string(27, 'x'));
    event.code = 44;
    // The v is still in the text, but only a flash event is cut at it.
    EXPECT_THAT(sasmok::EventDescription(event), testing::SizeIs(128));
}

using DispatchFilter = InternalsTest;

TEST_F(DispatchFilter, DropsDiskEventsOfPosition255OnTwoAdaptersOnly) {
    ASSERT_EQ(Boot(R"({"controllers": [{"library": "storelibit", "model": "0x200D"},
                                       {"library": "storelibit", "model": "0x1F45"}]})"),
              0u);
    // The ids used below count up from 0x05000000 for the first adapter to 0x05000001 for the
    // second.
    SL_EVENT_DETAIL_T event{.ctrlId = 0x05000000, .evtDetail = Event(164, 0, "", 6)};
    event.evtDetail.args.pd = {.deviceId = 0, .enclIndex = 255, .slotNumber = 0};
    EXPECT_TRUE(sasmok::isUnsupportedEnclForHBAExternal(event));
    event.evtDetail.args.pd.enclIndex = 2;
    EXPECT_FALSE(sasmok::isUnsupportedEnclForHBAExternal(event));

    // The byte of a block address that happens to be 255 is no enclosure.
    event.evtDetail.argType = MR_EVT_ARGS_PD_LBA;
    event.evtDetail.args.pdLba.lba = 0xFFFF'FFFF;
    // The real position is 1, so a filter that took the arguments for a plain disk would read a
    // byte of the address and drop the event wrongly.
    event.evtDetail.args.pdLba.pd.enclIndex = 1;
    EXPECT_FALSE(sasmok::isUnsupportedEnclForHBAExternal(event));

    // The plain disk argument and position 255 are put back first. Otherwise the two checks below
    // would be false because of the arguments and would say nothing about the controller.
    event.evtDetail.argType = MR_EVT_ARGS_PD;
    event.evtDetail.args.pd.enclIndex = 255;
    event.ctrlId = 0x05000001;
    EXPECT_FALSE(sasmok::isUnsupportedEnclForHBAExternal(event));
    // No controller has this id, so nothing is dropped.
    event.ctrlId = 0x05000009;
    EXPECT_FALSE(sasmok::isUnsupportedEnclForHBAExternal(event));
}

}  // namespace
}  // namespace standin
