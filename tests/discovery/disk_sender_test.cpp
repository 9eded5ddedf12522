/*
 * Checks what SendSasADUpdates does with one alert about a disk, tape, enclosure or connector:
 * which notification goes out, under which keys and with which texts, and what becomes of the
 * stored object. A test plants an object where one is needed, sends a request, and reads back the
 * notifications and the store. The removal mode in the request decides whether the object is left,
 * deleted, turned into a placeholder or reset.
 */
#include "sasmok/discovery/senders.h"
#include "standin/host/validation_control.h"
#include "tests/core/planted_store.h"

namespace standin {
namespace {

using namespace sasmok;
using testing::AllOf;
using testing::ElementsAre;
using testing::IsEmpty;

class DiskSender : public PlantedStore {
  protected:
    // About device 7, in slot 3 of enclosure 2 on connector 1.
    static DeviceAlert About(u32 alert, RemovalMode removal = RemovalMode::None) {
        // The values match what the tests plant, so a request finds device 7 unless a test changes
        // one of them.
        return {.ctrlId = kRaid,
                .channel = 1,
                .deviceId = 7,
                .slot = 3,
                .enclosureId = 2,
                .alert = alert,
                .removal = removal};
    }

    // Both method masks get the same value, because in these outcomes the operations offered and
    // those possible do not differ.
    static Set Condition(u64 state, u32 status, u32 methods) {
        return {{SSPROP_STATE_U64, state},
                {SSPROP_STATUS_U32, status},
                {SSPROP_METHOD_MASK_U32, methods},
                {SSPROP_CURRENT_METHOD_MASK_U32, methods}};
    }

    static Set Attributes(u32 mask) { return {{SSPROP_ATTRIBUTES_MASK_U32, mask}}; }

    // Searches by slot, since a placeholder may have lost its device id. The result is empty, and
    // so false, when the slot holds no disk.
    Set InSlot3() const { return rig.Object(SS_OBJ_ARRAY_DISK, {{SSPROP_SLOT_U32, 3}}); }

    // Progress and countdown describe a passing condition, while the others identify the disk. The
    // tests rely on the two groups being treated differently.
    const Set details{{SSPROP_PROGRESS_U32, 40},
                      {SSPROP_SMART_REMINDER_COUNTDOWN_U32, 9},
                      {SSPROP_TRID_STRING, "TRID7"},
                      {SSPROP_SERIAL_NUMBER_STRING, "S7"},
                      {SSPROP_SIZE_U64, 1000}};
};

TEST_F(DiskSender, AStoredDeviceGoesByItsKeysAndAnyOtherByItsPosition) {
    // The stored disk is in enclosure 4, while the requests say 2, so the key in the notification
    // reveals its source. Alert 0x801 takes 4 from the store; 0x804 takes 2 from the request
    // although the disk is stored.
    PlantDisk(kRaid, 7, 3, {{SSPROP_ENCLOSUREID_U32, 4}});
    struct Case {
        u32 alert, deviceId, slot, enclosureId, type;
        std::vector<u32> keyList;
        Set position;
    };
    // Device 8 is not stored and has no enclosure, so that key is left out. Without a slot the
    // alert is about an enclosure, type 0x308, and without an enclosure as well it is about the
    // connector, type 0x302.
    const Case cases[] = {
        {0x801, 7, 3, 2, 0x304, {0x6018, 0x6009, 0x600D, 0x60EA}, {{0x600D, 4}, {0x60EA, 3}}},
        {0x804, 7, 3, 2, 0x304, {0x6018, 0x6009, 0x600D, 0x60EA}, {{0x600D, 2}, {0x60EA, 3}}},
        {0x801, 8, 3, DIRECTLY_ATTACHED, 0x304, {0x6018, 0x6009, 0x60EA}, {{0x60EA, 3}}},
        {0x8F8, 32, NO_SLOT, 2, 0x308, {0x6018, 0x6009, 0x600D}, {{0x600D, 2}}},
        {0x8F8, 32, NO_SLOT, DIRECTLY_ATTACHED, 0x302, {0x6018, 0x6009}, {}},
    };
    for (const Case& c : cases) {
        SendSasADUpdates({kRaid, 1, c.deviceId, c.slot, c.enclosureId, c.alert});
        EXPECT_EQ(rig.TakeNotifications().at(0).keys,
                  On(kRaid, c.position)
                      .With({{SSPROP_OWNER_PLUGIN_U32, 4},
                             {SSPROP_OBJECT_TYPE_U32, c.type},
                             {SSPROP_CHANNEL_U32, 1},
                             {SSPROP_NEXUS_LIST_U32, c.keyList}}));
    }
}

TEST_F(DiskSender, ATapeIsFoundByItsSlot) {
    // Planted without a device id, so the slot on the connector is all that can lead to it.
    rig.Plant(SS_OBJ_TAPE, On(kAdapter, {{SSPROP_CHANNEL_U32, 1}, {SSPROP_SLOT_U32, 3}}));
    DeviceAlert request = About(0x801, RemovalMode::Delete);
    request.ctrlId = kAdapter;
    request.isTape = true;
    SendSasADUpdates(request);
    EXPECT_THAT(rig.Notifications(), ElementsAre(Alert(0x801, {{SSPROP_OBJECT_TYPE_U32, 0x306}})));
    EXPECT_THAT(rig.Objects(SS_OBJ_TAPE), IsEmpty());
}

// Three requests give two notifications. The first finds no disk and says "NULL" for the part
// number, and the second takes it from the planted disk. The third repeats the alert and is not
// sent, but its removal is still carried out.
TEST_F(DiskSender, HealthAlertsCarryThePartNumberAndARepeatOnlyChangesTheStore) {
    DeviceAlert request = About(SS_ALERT_PREDICTIVE_FAILURE);
    request.text = "sense";
    SendSasADUpdates(request);
    PlantDisk(kRaid, 7, 3, details);
    SendSasADUpdates(request);
    request.removal = RemovalMode::Delete;
    SendSasADUpdates(request);
    EXPECT_THAT(rig.Notifications(), ElementsAre(Alert(0x82E, {}, {"NULL", "sense"}),
                                                 Alert(0x82E, {}, {"TRID7", "sense"})));
    EXPECT_FALSE(InSlot3());
}

TEST_F(DiskSender, APowerChangeNamesTheStatesThatHaveAText) {
    MR_EVT_DETAIL event{};
    DeviceAlert request = About(0x95F);
    request.event = &event;
    // States 0, 0xFF and 1 have a text and state 2 has none. The change from 1 to 2 therefore
    // carries a single text instead of an empty second one.
    for (const auto& [from, to] : {std::pair{0u, 0xFFu}, std::pair{1u, 2u}}) {
        event.args.pdState = {.prevState = from, .newState = to};
        SendSasADUpdates(request);
    }
    EXPECT_THAT(rig.Notifications(), ElementsAre(Alert(0x95F, {}, {"Spun Up", "Transition"}),
                                                 Alert(0x95F, {}, {"Spun Down"})));
}

// Two alerts are sent and one operation is expected, so 0x801 must not cause a refresh. The
// operation carries the enclosure as it is stored, not just its keys.
TEST_F(DiskSender, ABadPhyHasTheHostRefreshTheEnclosure) {
    const Set enclosure = rig.Plant(
        SS_OBJ_ENCLOSURE, On(kRaid, {{SSPROP_CHANNEL_U32, 1}, {SSPROP_ENCLOSUREID_U32, 2}}));
    SendSasADUpdates(About(0x801));
    SendSasADUpdates(About(0x8FB));
    const std::vector<EnclosureOperation> operations = TakeEnclosureOperations();
    ASSERT_EQ(operations.size(), 1u);
    EXPECT_EQ(operations[0].operation, 56u);
    EXPECT_EQ(Set::Of(operations[0].object.get()), enclosure);
}

// With device id 0xFFFF, attribute bit 0x10 decides. The disk that has it stays exactly as it was,
// and the same disk with 0x400 instead is deleted.
TEST_F(DiskSender, AMemberWithoutDeviceIdIsNotDeleted) {
    DeviceAlert request = About(0x801, RemovalMode::Delete);
    request.deviceId = 0xFFFF;
    const Set member = PlantDisk(kRaid, 7, 3, Attributes(0x10));
    SendSasADUpdates(request);
    EXPECT_EQ(InSlot3(), member);

    PlantDisk(kRaid, 7, 3, Attributes(0x400));
    SendSasADUpdates(request);
    EXPECT_FALSE(InSlot3());
}

TEST_F(DiskSender, ARemovedMemberStaysAsAPlaceholder) {
    // The planted attributes 0xD90 are 0x800 + 0x400 + 0x100 + 0x80 + 0x10. Of these, 0x400 and
    // 0x10 remain, which gives 0x410.
    const Set removed = Condition(0x400, 4, 0).With(Attributes(0x410));
    PlantDisk(kRaid, 7, 3, details.With(Attributes(0xD90)));
    SendSasADUpdates(About(0x801, RemovalMode::MarkRemoved));
    EXPECT_THAT(rig.Notifications(), ElementsAre(Alert(0x801, removed)));
    // The part number is kept so that the placeholder still tells which disk is gone, whereas
    // progress and countdown would describe a disk that is no longer there.
    EXPECT_THAT(InSlot3(),
                AllOf(HasProperties(removed.With({{SSPROP_TRID_STRING, "TRID7"}})),
                      Lacks({SSPROP_PROGRESS_U32, SSPROP_SMART_REMINDER_COUNTDOWN_U32})));
    EXPECT_EQ(InSlot3().Type(SSPROP_ATTRIBUTES_MASK_U32), 0x88);

    // With bus protocol 7 the placeholder has a serial number but no part number.
    PlantDisk(kRaid, 7, 3, {{SSPROP_BUS_PROTOCOL_U32, 7}});
    SendSasADUpdates(About(0x801, RemovalMode::MarkRemoved));
    EXPECT_THAT(InSlot3(), AllOf(HasProperties({{SSPROP_SERIAL_NUMBER_STRING, "S7"}}),
                                 Lacks({SSPROP_TRID_STRING})));
}

// Bit 0x800000 makes the difference from an ordinary member: the placeholder loses even its device
// id and size, and its attributes are set to 0x10 instead of being derived from the old ones.
TEST_F(DiskSender, ARemovedPassThroughDiskLeavesABarePlaceholder) {
    PlantDisk(kRaid, 7, 3, details.With(Attributes(0x800400)));
    SendSasADUpdates(About(0x801, RemovalMode::MarkRemoved));
    EXPECT_THAT(InSlot3(), AllOf(HasProperties(Condition(0x400, 4, 0).With(Attributes(0x10))),
                                 Lacks({SSPROP_DEVICEID_U32, SSPROP_SIZE_U64})));
}

TEST_F(DiskSender, ARefusedRebuildResetsTheDiskAsItsLibraryHasIt) {
    struct Case {
        u32 ctrlId;
        u64 state;
        Set expected;
        bool keepsIdentity;
    };
    // On the RAID controller state 0x800000 goes back to 1 with its operations, while 0x4000000000
    // is kept, with status 3 and no operations. The adapter turns the disk into a missing one:
    // 0x80 is dropped from 0x490, leaving 0x410, and serial number and size are removed.
    const Case cases[] = {
        {kRaid, 0x800000, Condition(1, 2, 0x10013).With(Attributes(0x490)), true},
        {kRaid, 0x4000000000, Condition(0x4000000000, 3, 0).With(Attributes(0x490)), true},
        {kAdapter, 1, Condition(0x10000000000000, 4, 0).With(Attributes(0x410)), false},
    };
    for (const Case& c : cases) {
        PlantDisk(c.ctrlId, 7, 3,
                  details.With(Attributes(0x490)).With({{SSPROP_STATE_U64, c.state}}));
        DeviceAlert request = About(0x901, RemovalMode::ResetState);
        request.ctrlId = c.ctrlId;
        SendSasADUpdates(request);
        // Looked up by controller, because the cases leave disks on both of them.
        const Set disk = rig.Object(SS_OBJ_ARRAY_DISK, On(c.ctrlId));
        EXPECT_THAT(disk, AllOf(HasProperties(c.expected), Lacks({SSPROP_PROGRESS_U32})));
        EXPECT_EQ(disk.Has(SSPROP_SERIAL_NUMBER_STRING), c.keepsIdentity);
        EXPECT_EQ(disk.Has(SSPROP_SIZE_U64), c.keepsIdentity);
    }
}

}  // namespace
}  // namespace standin
