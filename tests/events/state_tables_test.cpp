/*
 * Checks how a change of disk or virtual drive state becomes a list of alerts. The table tests
 * call the functions directly with a previous and a next state, and for disks with the kind of
 * spare. The fixture tests pass whole events to the translation on a booted machine, where the
 * spare kind comes from the stored disk and the outcome also reaches the store and the global
 * state word. A list is a fixed array with a count, and its order matters.
 */
#include "sasmok/events/state_tables.h"

#include "platform/host/disk_masks.h"
#include "sasmok/core/state_word.h"
#include "sasmok/sasmok.h"
#include "tests/support/internals_test.h"

namespace standin {
namespace {

using sasmok::DiskStateTransition;
using sasmok::DriveStateAlerts;
using sasmok::SpareKind;
using sasmok::StateAlerts;
using testing::ElementsAreArray;

// Cuts the fixed array at count, so that entries behind it take no part in the comparison.
std::vector<u32> Listed(const StateAlerts& alerts) {
    return {alerts.alerts.begin(), alerts.alerts.begin() + alerts.count};
}

// Disk states, by their firmware values.
constexpr u32 UG = 0, UB = 1, HS = 2, OFF = 16, FAIL = 17, RBLD = 20, ON = 24, CB = 32;

// One row of the table. The flags default to false and are given by position, so a row that needs
// only the last one has to spell out the two before it.
struct DiskCase {
    u32 prev;
    u32 next;
    SpareKind spare;
    std::vector<u32> alerts;
    bool configChange = false;
    bool removeMirrorId = false;
    bool refreshMirrors = false;
};

TEST(DiskStateTable, GivesEachChangeItsAlertsInOrder) {
    const auto none = SpareKind::None;
    const auto dedicated = SpareKind::Dedicated;
    const auto global = SpareKind::Global;
    // Each row that leaves HS sets configChange, whatever the spare kind, and so does the change
    // from UG to HS. The kind decides the extra alert: after 0x800 a failure adds 0x89B for a
    // dedicated spare and 0x899 for a global one, while going to OFF puts 0x894 ahead of 0x802 for
    // a dedicated one. refreshMirrors is set where RBLD or CB turns to ON.
    const DiskCase cases[] = {
        {UG, UB, none, {0x800}},
        {UG, FAIL, none, {0x800}},
        {UG, HS, none, {}, true, true},
        {UG, OFF, none, {0x802}},
        {UG, ON, none, {0x86E}},
        {UB, UG, none, {0x849}},
        {UB, FAIL, none, {0x800}},
        {UB, ON, none, {}},
        {HS, UB, dedicated, {0x800, 0x89B}, true},
        {HS, FAIL, global, {0x800, 0x899}, true},
        {HS, FAIL, none, {0x800}, true},
        {HS, OFF, dedicated, {0x894, 0x802}, true},
        {HS, OFF, none, {0x802}, true},
        {HS, RBLD, global, {0x833}, true},
        {HS, CB, dedicated, {0x894}, true},
        {HS, RBLD, none, {}, true},
        {HS, UG, global, {}, true},
        {OFF, UG, none, {0x849}, false, true},
        {OFF, FAIL, global, {0x800, 0x899}},
        {OFF, UB, none, {0x800}},
        {OFF, RBLD, none, {0x849}},
        {OFF, ON, none, {0x86E}},
        {FAIL, UG, none, {0x849}},
        {FAIL, RBLD, none, {0x849}},
        {FAIL, OFF, none, {0x849, 0x802}},
        {FAIL, ON, none, {0x849, 0x86E}},
        {RBLD, OFF, none, {0x802}},
        {CB, FAIL, none, {0x800}},
        {RBLD, UB, none, {0x800}},
        {RBLD, ON, none, {0x86E}, false, false, true},
        {CB, ON, none, {0x86E}, false, false, true},
        {ON, FAIL, none, {0x800}, false, true},
        {ON, UB, none, {0x800}, false, true},
        {ON, UG, none, {}, false, true},
        {ON, OFF, none, {0x802}},
        {ON, RBLD, none, {}},
    };
    for (const DiskCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.prev << " -> " << c.next);
        const auto transition = DiskStateTransition(c.prev, c.next, c.spare);
        EXPECT_THAT(Listed(transition.alerts), ElementsAreArray(c.alerts));
        EXPECT_EQ(transition.configChange, c.configChange);
        EXPECT_EQ(transition.removeMirrorId, c.removeMirrorId);
        EXPECT_EQ(transition.refreshMirrors, c.refreshMirrors);
    }
}

TEST(DiskStateTable, ADedicatedSpareBitWinsOverTheGlobalOne) {
    EXPECT_EQ(sasmok::SpareKindOf(ATTRIB_DISK_DEDICATED_SPARE | ATTRIB_DISK_GLOBAL_SPARE),
              SpareKind::Dedicated);
    EXPECT_EQ(sasmok::SpareKindOf(ATTRIB_DISK_GLOBAL_SPARE | ATTRIB_DISK_MEMBER),
              SpareKind::Global);
    EXPECT_EQ(sasmok::SpareKindOf(ATTRIB_DISK_MEMBER), SpareKind::None);
}

TEST(DriveStateTable, GivesEachChangeItsAlertsInOrder) {
    struct Case {
        u32 prev;
        u32 next;
        std::vector<u32> alerts;
    };
    // The alerts depend on both ends of the change. Reaching 2 gives 0x809 alone from 0, but 0x84B
    // first from 1 or 3; reaching 3 gives 0x849, followed by 0x84C from 1 or 2. An unchanged state
    // and the state 7, which has no entry of its own, give an empty list.
    const Case cases[] = {
        {0, 1, {0x941}},
        {0, 2, {0x809}},
        {0, 3, {0x849}},
        {1, 0, {0x808}},
        {1, 2, {0x84B, 0x809}},
        {1, 3, {0x849, 0x84C}},
        {2, 0, {0x808}},
        {2, 1, {0x941}},
        {2, 3, {0x849, 0x84C}},
        {3, 0, {0x808}},
        {3, 1, {0x941}},
        {3, 2, {0x84B, 0x809}},
        {3, 3, {}},
        {0, 7, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.prev << " -> " << c.next);
        EXPECT_THAT(Listed(DriveStateAlerts(c.prev, c.next)), ElementsAreArray(c.alerts));
    }
}

// Builds an event that the translation accepts; the refusal test spoils the code or the argument
// type. Slot 1 is an ordinary slot, while 0xFF would be taken for an enclosure processor.
SL_EVENT_DETAIL_T DiskChange(u32 ctrlId, u16 deviceId, u32 prev, u32 next, u32 code = 114) {
    SL_EVENT_DETAIL_T event{.ctrlId = ctrlId};
    event.evtDetail.code = code;
    event.evtDetail.argType = MR_EVT_ARGS_PD_STATE;
    event.evtDetail.args.pdState.pd = {.deviceId = deviceId, .enclIndex = 0, .slotNumber = 1};
    event.evtDetail.args.pdState.prevState = prev;
    event.evtDetail.args.pdState.newState = next;
    return event;
}

// Both numbers of the drive get the same value, so a test does not depend on which of them is
// read.
SL_EVENT_DETAIL_T DriveChange(u8 ldIndex, u32 prev, u32 next) {
    SL_EVENT_DETAIL_T event{};
    event.evtDetail.code = 81;
    event.evtDetail.argType = MR_EVT_ARGS_LD_STATE;
    event.evtDetail.args.ldState.ld = {.targetId = ldIndex, .ldIndex = ldIndex};
    event.evtDetail.args.ldState.prevState = prev;
    event.evtDetail.args.ldState.newState = next;
    return event;
}

// Disks 0 and 1 form the mirror, and disk 2 stays outside it, ready to be made a spare.
class StateTranslation : public InternalsTest {
  protected:
    StateTranslation() {
        EXPECT_EQ(Boot(R"({"controllers": [{"drives": [{"count": 3}],
            "virtualDisks": [{"level": "RAID1", "members": [0, 1]}]}]})"),
                  0u);
    }
};

TEST_F(StateTranslation, RefusesWhatIsNoStateChange) {
    // Filled in advance, so that the zeros below show that a refusal empties the list instead of
    // leaving it alone.
    StateAlerts alerts{{7, 7}, 2};
    SL_EVENT_DETAIL_T wrongType = DiskChange(0, 0, ON, OFF);
    wrongType.evtDetail.argType = MR_EVT_ARGS_PD;
    EXPECT_EQ(sasmok::sasAdiskStateTranslate(wrongType, &alerts), 2050u);
    EXPECT_EQ(alerts.count, 0u);
    EXPECT_EQ(alerts.alerts[0], 0u);
    EXPECT_EQ(sasmok::sasAdiskStateTranslate(DiskChange(0, 0, ON, OFF, 113), &alerts), 2050u);
    EXPECT_EQ(sasmok::sasAdiskStateTranslate(DiskChange(0, 0, ON, OFF), nullptr), 2050u);
    EXPECT_EQ(sasmok::sasVdiskStateTranslate(DriveChange(0, 3, 0), nullptr), 2050u);

    // The firmware's temporary drive, and an enclosure processor in a disk's clothes.
    EXPECT_EQ(sasmok::sasVdiskStateTranslate(DriveChange(63, 3, 0), &alerts), 2050u);
    EXPECT_EQ(alerts.count, 0u);
    SL_EVENT_DETAIL_T processor = DiskChange(0, 0, ON, OFF);
    // Unlike the refusals this returns 0: the event is accepted and simply yields no alerts.
    processor.evtDetail.args.pdState.pd.slotNumber = 0xFF;
    EXPECT_EQ(sasmok::sasAdiskStateTranslate(processor, &alerts), 0u);
    EXPECT_EQ(alerts.count, 0u);

    EXPECT_EQ(sasmok::sasVdiskStateTranslate(DriveChange(0, 3, 0), &alerts), 0u);
    EXPECT_THAT(Listed(alerts), ElementsAreArray({0x808}));
}

TEST_F(StateTranslation, ReadsTheSpareKindFromTheStoredDisk) {
    // 0x100 marks disk 2 as a dedicated spare, which is why its failure adds 0x89B to 0x800.
    rig.Plant(SS_OBJ_ARRAY_DISK, rig.Disk(0, 2).With({{SSPROP_ATTRIBUTES_MASK_U32, 0x100}}));
    StateAlerts alerts;
    EXPECT_EQ(sasmok::sasAdiskStateTranslate(DiskChange(0, 2, HS, FAIL), &alerts), 0u);
    EXPECT_THAT(Listed(alerts), ElementsAreArray({0x800, 0x89B}));
    // HS to FAIL carries configChange, and the translation passes it on as this bit of the state
    // word.
    EXPECT_TRUE(sasmok::StateHasAny(sasmok::INIT_CONFIG_CHANGE));

    // A disk that is not stored is no spare.
    EXPECT_EQ(sasmok::sasAdiskStateTranslate(DiskChange(0, 99, HS, OFF), &alerts), 0u);
    // A dedicated spare would have given 0x894 before 0x802.
    EXPECT_THAT(Listed(alerts), ElementsAreArray({0x802}));
}

TEST_F(StateTranslation, AnEndedRebuildTakesTheProgressAndALeavingDiskItsMirrorId) {
    // Both properties are planted together, so that each change can show which of them it removes.
    rig.Plant(SS_OBJ_ARRAY_DISK,
              rig.Disk(0, 0).With({{SSPROP_PROGRESS_U32, 40}, {SSPROP_RAID10_MIRRORID_U32, 1}}));
    StateAlerts alerts;
    EXPECT_EQ(sasmok::sasAdiskStateTranslate(DiskChange(0, 0, RBLD, UB), &alerts), 0u);
    EXPECT_FALSE(rig.Disk(0, 0).Has(SSPROP_PROGRESS_U32));
    // The change from RBLD to UB does not set removeMirrorId, so only the progress goes.
    EXPECT_TRUE(rig.Disk(0, 0).Has(SSPROP_RAID10_MIRRORID_U32));

    // Code 115 is accepted like 114. ON to FAIL does set removeMirrorId, so now the mirror id goes
    // too.
    EXPECT_EQ(sasmok::sasAdiskStateTranslate(DiskChange(0, 0, ON, FAIL, 115), &alerts), 0u);
    EXPECT_FALSE(rig.Disk(0, 0).Has(SSPROP_RAID10_MIRRORID_U32));
    EXPECT_THAT(Listed(alerts), ElementsAreArray({0x800}));
    // Neither change involved a spare, so no configuration change was noted.
    EXPECT_FALSE(sasmok::StateHasAny(sasmok::INIT_CONFIG_CHANGE));
}

}  // namespace
}  // namespace standin
