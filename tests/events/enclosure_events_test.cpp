/*
 * Feeds enclosure events into sasmok::ProcessSlEventLocaleEnclosure and checks the alerts, the
 * rediscoveries, the stored enclosures and the events handed on to a provider's callback. A test
 * boots a machine, sometimes changes the controller or plants another model in the store, and then
 * translates. Translate forgets the record first, so the assertions see the last event only;
 * handedOver, in contrast, grows over a whole test. The model matters throughout, because it
 * decides which number an enclosure is filed under and whether an event is acted on.
 */
#include "sasmok/events/enclosure_events.h"

#include <vector>

#include "sasmok/events/sasaen.h"
#include "sasmok/sasmok.h"
#include "tests/support/internals_test.h"

namespace standin {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// One controller of a model that numbers its enclosures by their list index, with a backplane on
// connector 0 and an external enclosure at index 4 on connector 1, whose disk is in slot 5.
constexpr char kMachine[] = R"({"controllers": [{"model": "0x1F0B",
    "flags": {"supportMoreThan8Phys": false, "supportEnclEnumeration": false,
              "supportMultipath": false},
    "enclosures": [{"deviceId": 31, "index": 2, "connector": 0},
                   {"deviceId": 32, "index": 4, "connector": 1, "productId": "SHELF-A12",
                    "drives": [{"slot": 5}]}]}]})";

// Slot 0xFF stands in events about the enclosure itself; an event about a disk gives a real slot,
// like the 5 of the mixed disks.
constexpr MR_EVT_ARG_PD kBackplane{.deviceId = 31, .enclIndex = 2, .slotNumber = 0xFF};
constexpr MR_EVT_ARG_PD kShelf{.deviceId = 32, .enclIndex = 4, .slotNumber = 0xFF};

// The controller id stays 0; the one test that needs a real id sets it afterwards.
SL_EVENT_DETAIL_T Event(u32 code, MR_EVT_ARG_PD pd, u8 argType = MR_EVT_ARGS_PD) {
    SL_EVENT_DETAIL_T event{};
    event.evtDetail.code = code;
    event.evtDetail.cl.locale = MR_EVT_LOCALE_ENCL;
    event.evtDetail.argType = argType;
    event.evtDetail.args.pd = pd;
    return event;
}

// The device that Event wrote through args.pd is also the one read beside the phy, so only the
// index is added here.
SL_EVENT_DETAIL_T PhyEvent(u32 code, MR_EVT_ARG_PD pd, u32 phy) {
    SL_EVENT_DETAIL_T event = Event(code, pd, MR_EVT_ARGS_PD_INDEX);
    event.evtDetail.args.pdIndex.index = phy;
    return event;
}

// At namespace scope because the callback is a plain function that has no fixture to reach. It
// holds copies, so they stay valid after the translation returns.
std::vector<SL_EVENT_DETAIL_T> handedOver;

void Provider(SL_EVENT_DETAIL_T* event) { handedOver.push_back(*event); }

class EnclosureEvents : public InternalsTest {
  protected:
    EnclosureEvents() { handedOver.clear(); }
    ~EnclosureEvents() override {
        // A callback left in the cache would keep receiving events after the test. The check is
        // needed because a test may end without a cache.
        if (sasmok::cache) sasmok::cache->seAenCallback = nullptr;
    }

    // Called by the tests instead of SetUp, since one of them boots machines of its own.
    void Start(const std::string& machine = kMachine) {
        ASSERT_EQ(Boot(machine), 0u);
        // The description of the machine gives its only drive a slot but no device id, so the id
        // is looked up after the boot.
        disk = *rig.Objects(SS_OBJ_ARRAY_DISK).at(0).U32(SSPROP_DEVICEID_U32);
    }

    void Translate(const SL_EVENT_DETAIL_T& event) {
        rig.Forget();
        sasmok::ProcessSlEventLocaleEnclosure(event);
        rig.WaitUntilIdle();
    }

    // Each rediscovery reads the device list once.
    std::size_t Walks() const { return rig.Requests(SL_GET_PD_LIST).size(); }

    // Changes the model in the store only. The controller keeps its own, and a later rediscovery
    // can write that one back.
    void PlantModel(u32 model) const {
        rig.Plant(SS_OBJ_CONTROLLER,
                  {{SSPROP_GLOBAL_CONTROLLERNUM_U32, 0}, {SSPROP_CONTROLLER_MODEL_U32, model}});
    }

    // An alert about an enclosure is addressed by channel and enclosure id, not by the device id
    // or index that the event carries.
    static Set EnclosureKeys(u32 channel, u32 id) {
        return {{SSPROP_OBJECT_TYPE_U32, SS_OBJ_ENCLOSURE},
                {SSPROP_CHANNEL_U32, channel},
                {SSPROP_ENCLOSUREID_U32, id}};
    }

    // The flag marks an enclosure change under way. The tests expect it to be down again once the
    // translation has finished.
    static bool Changing() { return (sasmok::cache->init & sasmok::INIT_ENCLOSURE_CHANGE) != 0; }

    u32 disk = 0;
};

TEST_F(EnclosureEvents, ALostEnclosureIsAlertedAndRemovedUnderTheKeyItIsFiledBy) {
    // The model that files index 4, one that files the device id, and one that finds the
    // enclosure by index and id.
    const struct {
        // A fresh machine is booted for each case, as each differs in the number that files the
        // enclosure. In the second case the event gives 32 for both device id and index, because
        // there the device id is the key.
        std::string machine;
        MR_EVT_ARG_PD lost;
    } cases[] = {
        {kMachine, kShelf},
        {R"({"controllers": [{"enclosures": [{"deviceId": 32, "index": 4,
                                              "productId": "SHELF-A12"}]}]})",
         {.deviceId = 32, .enclIndex = 32, .slotNumber = 0xFF}},
        {R"({"controllers": [{"library": "storelibit", "model": "0x200D",
                              "enclosures": [{"deviceId": 32, "index": 4,
                                              "productId": "SHELF-A12"}]}]})",
         kShelf},
    };
    for (const auto& [machine, lost] : cases) {
        SCOPED_TRACE(machine);
        ASSERT_EQ(Boot(machine), 0u);
        // Read before the loss, since the keys that the alert must carry disappear from the store
        // with the enclosure.
        const Set stored = rig.Object(SS_OBJ_ENCLOSURE, {{SSPROP_DEVICEID_U32, 32}});
        ASSERT_TRUE(stored);
        rig.controller(0).Change([](Controller& controller) {
            std::erase_if(controller.enclosures,
                          [](const Enclosure& enclosure) { return enclosure.deviceId == 32; });
            // The drives go too, so that the rediscovery does not meet disks of an enclosure that
            // no longer exists.
            std::erase_if(controller.drives,
                          [](const Drive& drive) { return drive.enclosure == 32; });
        });

        SL_EVENT_DETAIL_T event = Event(MR_EVT_ENCL_COMMUNICATION_LOST, lost);
        event.ctrlId = rig.controller(0).id();
        Translate(event);
        EXPECT_THAT(rig.Notifications(),
                    Contains(Alert(0x8F4, EnclosureKeys(*stored.U32(SSPROP_CHANNEL_U32),
                                                        *stored.U32(SSPROP_ENCLOSUREID_U32)))));
        EXPECT_FALSE(rig.Object(SS_OBJ_ENCLOSURE, {{SSPROP_DEVICEID_U32, 32}}));
        // One loss must cost one rediscovery, not a second one for the removal.
        EXPECT_EQ(Walks(), 1u);
        EXPECT_FALSE(Changing());
    }
}

TEST_F(EnclosureEvents, AnEventThatGivesTheDeviceIdForTheIndexStillFindsTheStoredEnclosure) {
    Start();
    // Index 32 belongs to no enclosure here (the stored ones are 2 and 4), so only the device id
    // can lead to the shelf.
    constexpr MR_EVT_ARG_PD kShelfById{.deviceId = 32, .enclIndex = 32, .slotNumber = 0xFF};
    const Set shelf = rig.Object(SS_OBJ_ENCLOSURE, {{SSPROP_DEVICEID_U32, 32}});
    const Set onShelf = EnclosureKeys(1, *shelf.U32(SSPROP_ENCLOSUREID_U32));
    // First an event that removes nothing: the alert must reach the shelf's own channel and id
    // while it is still stored.
    Translate(Event(MR_EVT_SEP_IS_BEING_REBOOTED, kShelfById));
    EXPECT_THAT(rig.Notifications(), ElementsAre(Alert(0x940, onShelf)));

    rig.controller(0).Change([](Controller& controller) {
        std::erase_if(controller.enclosures,
                      [](const Enclosure& enclosure) { return enclosure.deviceId == 32; });
        std::erase_if(controller.drives, [](const Drive& drive) { return drive.enclosure == 32; });
    });
    Translate(Event(MR_EVT_ENCL_COMMUNICATION_LOST, kShelfById));
    EXPECT_THAT(rig.Notifications(), Contains(Alert(0x8F4, onShelf)));
    EXPECT_FALSE(rig.Object(SS_OBJ_ENCLOSURE, {{SSPROP_DEVICEID_U32, 32}}));
    // The backplane must survive, which shows that the wrong index did not widen the removal.
    EXPECT_TRUE(rig.Object(SS_OBJ_ENCLOSURE, {{SSPROP_DEVICEID_U32, 31}}));
}

TEST_F(EnclosureEvents, OnlyTheEnclosuresWithTheKeyAreRemoved) {
    Start();
    // A key that matches nothing counts as success and removes nothing.
    EXPECT_EQ(sasmok::RemoveEnclosureObject(0, 3), 0u);
    EXPECT_EQ(rig.Objects(SS_OBJ_ENCLOSURE).size(), 2u);
    // This model files by list index, so key 4 is the shelf with device id 32.
    EXPECT_EQ(sasmok::RemoveEnclosureObject(0, 4), 0u);
    EXPECT_THAT(rig.Objects(SS_OBJ_ENCLOSURE),
                ElementsAre(HasProperties({{SSPROP_DEVICEID_U32, 31}})));
    EXPECT_FALSE(rig.Disk(0, disk));  // it went with its enclosure
    // An unknown controller is the only failure here: it returns 2050 and leaves the remaining
    // enclosure alone.
    EXPECT_EQ(sasmok::RemoveEnclosureObject(7, 2), 2050u);
    EXPECT_EQ(rig.Objects(SS_OBJ_ENCLOSURE).size(), 1u);
}

TEST_F(EnclosureEvents, ADiscoveredEnclosureCountsAsHotPluggedWhereTheControllerAnswers) {
    Start();
    Translate(Event(MR_EVT_ENCL_DISCOVERED_SES, kShelf));
    EXPECT_TRUE(sasmok::cache->ENCL_IS_HOTPLUGGED);
    // Asking for the controller's information is the only request, so the event does not start a
    // rediscovery.
    EXPECT_THAT(rig.Requests(), ElementsAre(Request(SL_GET_CTRL_INFO)));
    EXPECT_THAT(rig.Notifications(), IsEmpty());

    // Lowered by hand, because the flag was left up by the event before and would hide a refusal
    // that is ignored.
    sasmok::cache->ENCL_IS_HOTPLUGGED = false;
    rig.controller(0).Refuse(SL_GET_CTRL_INFO, MFI_STAT_INVALID_CMD, 1);
    Translate(Event(MR_EVT_ENCL_ELEMENT_STATUS_CHANGED, kShelf));
    EXPECT_FALSE(sasmok::cache->ENCL_IS_HOTPLUGGED);

    // The refusal covered one request only, so the controller answers again here, and it must be
    // the planted model that keeps the flag down.
    PlantModel(0x1F1F);
    Translate(Event(MR_EVT_ENCL_DISCOVERED_SES, kShelf));
    EXPECT_FALSE(sasmok::cache->ENCL_IS_HOTPLUGGED);
}

TEST_F(EnclosureEvents, WhatIsNotHandledHereGoesToTheProviderThatAskedForIt) {
    Start();
    constexpr u32 kSomeOtherEvent = 177;
    // Without a callback the event has to vanish quietly, with neither a request nor an alert.
    Translate(Event(kSomeOtherEvent, kShelf));
    EXPECT_THAT(rig.Requests(), IsEmpty());
    EXPECT_THAT(rig.Notifications(), IsEmpty());

    sasmok::cache->seAenCallback = Provider;
    Translate(Event(kSomeOtherEvent, kShelf));
    ASSERT_EQ(handedOver.size(), 1u);
    EXPECT_EQ(handedOver[0].evtDetail.code, kSomeOtherEvent);
    EXPECT_EQ(handedOver[0].evtDetail.args.pd.deviceId, 32);

    // A fan is handed over and also rediscovered.
    Translate(Event(MR_EVT_ENCL_FAN_INSERTED, kShelf));
    EXPECT_EQ(handedOver.size(), 2u);
    EXPECT_EQ(Walks(), 1u);
    EXPECT_FALSE(Changing());

    // Enclosure modules of sleds are rediscovered instead.
    for (const u32 code :
         {MR_EVT_ENCL_SIM_FAILED, MR_EVT_ENCL_SIM_INSERTED, MR_EVT_ENCL_SIM_REMOVED}) {
        // Zero walks are expected at the start of each round, although the round before planted
        // the other model: the walk in between has put the booted model back into the store.
        Translate(Event(code, kShelf));
        EXPECT_EQ(Walks(), 0u);
        PlantModel(0x1FD3);
        Translate(Event(code, kShelf));
        EXPECT_EQ(Walks(), 1u);
    }
    // One other event, one fan and the three module events sent before the model was planted: 1 +
    // 1 + 3. The three sent after it were rediscovered and not handed over.
    EXPECT_EQ(handedOver.size(), 5u);
}

TEST_F(EnclosureEvents, ABadPhyOfABackplanesSecondConnectorIsAlertedThereAfterItSettles) {
    Start();
    const auto start = Uptime();
    Translate(PhyEvent(MR_EVT_ENCL_BAD_PHY, kBackplane, 5));
    // The alert has to wait at least 15 seconds before it goes out.
    EXPECT_GE(Uptime() - start, std::chrono::seconds(15));
    const Set backplane = rig.Object(SS_OBJ_ENCLOSURE, {{SSPROP_DEVICEID_U32, 31}});
    const u32 id = *backplane.U32(SSPROP_ENCLOSUREID_U32);
    // The backplane is on connector 0, yet phy 5 must be alerted on channel 1, its second
    // connector. Phy 3 stays on channel 0, and phy 6 of the shelf stays on the shelf's own channel
    // 1.
    EXPECT_THAT(rig.Notifications(), ElementsAre(Alert(0x8FB, EnclosureKeys(1, id))));
    // The number is padded with blanks, so a single digit stands three blanks after the word.
    EXPECT_EQ(rig.Notifications().at(0).strings, (std::vector<std::string>{"Slot   5"}));

    // A low phy, or one of an enclosure that is no backplane, stays on the enclosure's own.
    Translate(PhyEvent(MR_EVT_ENCL_BAD_PHY, kBackplane, 3));
    EXPECT_THAT(rig.Notifications(), ElementsAre(Alert(0x8FB, EnclosureKeys(0, id))));
    const Set shelf = rig.Object(SS_OBJ_ENCLOSURE, {{SSPROP_DEVICEID_U32, 32}});
    Translate(PhyEvent(MR_EVT_ENCL_BAD_PHY, kShelf, 6));
    EXPECT_THAT(rig.Notifications(),
                ElementsAre(Alert(0x8FB, EnclosureKeys(1, *shelf.U32(SSPROP_ENCLOSUREID_U32)))));
    // A plain disk argument has no phy, so the alert goes out without the slot text.
    Translate(Event(MR_EVT_ENCL_BAD_PHY, kShelf));
    EXPECT_THAT(rig.Notifications(), ElementsAre(Alert(0x8FB, EnclosureKeys(1, 0), {})));
}

TEST_F(EnclosureEvents, DeviceAlertsNeedAnArgumentThatNamesADeviceWithAConnector) {
    Start();
    Translate(Event(MR_EVT_SEP_IS_BEING_REBOOTED, kShelf));
    EXPECT_THAT(rig.Notifications(), ElementsAre(Alert(0x940, EnclosureKeys(1, 0))));

    // Without the device's record its connector is that of the enclosure with its index.
    rig.controller(0).Refuse(SL_GET_PD_INFO, MFI_STAT_DEVICE_NOT_FOUND);
    Translate(Event(MR_EVT_SEP_IS_BEING_REBOOTED, kShelf));
    EXPECT_THAT(rig.Notifications(), ElementsAre(Alert(0x940, EnclosureKeys(1, 0))));

    // The bytes of the shelf are still in the arguments, but the type says that there are none, so
    // they must not be read.
    Translate(Event(MR_EVT_SEP_IS_BEING_REBOOTED, kShelf, MR_EVT_ARGS_NONE));
    EXPECT_THAT(rig.Notifications(), IsEmpty());
    // Neither the device id nor the index is known, so there is no connector to address an alert
    // with.
    Translate(Event(MR_EVT_SEP_IS_BEING_REBOOTED, {.deviceId = 90, .enclIndex = 9}));
    EXPECT_THAT(rig.Notifications(), IsEmpty());
}

TEST_F(EnclosureEvents, MixedDisksAreRediscoveredAndAlertedWhereTheModelAllowsIt) {
    Start();
    // The channel and enclosure id that the alert must show, 1 and 0, are not in the event, which
    // gives only device id, index and slot.
    const MR_EVT_ARG_PD mixed{.deviceId = static_cast<u16>(disk), .enclIndex = 4, .slotNumber = 5};
    Translate(Event(MR_EVT_ENCL_SAS_SATA_MIXING_DETECTED, mixed));
    EXPECT_EQ(Walks(), 1u);
    EXPECT_THAT(rig.Notifications(),
                Contains(Alert(0x8FF, {{SSPROP_OBJECT_TYPE_U32, SS_OBJ_ARRAY_DISK},
                                       {SSPROP_CHANNEL_U32, 1},
                                       {SSPROP_ENCLOSUREID_U32, 0},
                                       {SSPROP_SLOT_U32, 5}})));

    PlantModel(0x1F45);
    Translate(Event(MR_EVT_ENCL_SAS_SATA_MIXING_DETECTED, mixed));
    // This model still gets the rediscovery; only the alert is held back.
    EXPECT_EQ(Walks(), 1u);
    EXPECT_THAT(rig.Alerts(), IsEmpty());
}

TEST_F(EnclosureEvents, AHotPlugIsAlertedAndItsWalkStoresNewEnclosures) {
    Start();
    rig.controller(0).Change([](Controller& controller) {
        // The new enclosure is on the controller only, and the event below names the old shelf.
        // Device 40 can therefore reach the store only through the walk.
        controller.enclosures.push_back(
            {.deviceId = 40, .index = 6, .productId = "SHELF-A12", .wiring = {.connector = 1}});
    });
    Translate(Event(MR_EVT_ENCL_SES_HOTPLUG_DETECTED, kShelf));
    EXPECT_THAT(rig.Notifications(),
                Contains(Alert(0x900, {{SSPROP_OBJECT_TYPE_U32, SS_OBJ_CONTROLLER}})));
    EXPECT_TRUE(rig.Object(SS_OBJ_ENCLOSURE, {{SSPROP_DEVICEID_U32, 40}}));
    EXPECT_FALSE(Changing());
}

}  // namespace
}  // namespace standin
