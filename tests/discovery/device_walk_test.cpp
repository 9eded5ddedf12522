/*
 * Runs the disk and tape walks against machines described in JSON and compares what ends up in the
 * store. Initialize leaves discovery to the test, so that refusals and altered replies can be
 * armed first, while Boot also publishes the devices, and a later change or walk then works on a
 * filled store. Devices are compared as short text: connector, enclosure if there is one, and
 * slot, followed by the device id, so "0:1:3 #5" is device 5 in slot 3 of enclosure 1 on connector
 * 0. Besides full walks, the tests cover the walk for a single hot-plugged disk and the controller
 * bits that follow from foreign drives.
 */
#include "sasmok/discovery/device_walk.h"

#include "sasmok/core/store.h"
#include "sasmok/sasmok.h"
#include "tests/discovery/walk_test.h"

namespace standin {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

// Adds what the single walk needs: drives that appear without an announcement, and a call that
// returns after its effects have settled.
class DeviceWalks : public WalkTest {
  protected:
    // Without an event, so that only the walk under test can find it.
    void Plug(const Drive& drive) {
        rig.controller(0).Change([&](Controller& each) { each.drives.push_back(drive); });
    }

    // The device id is passed twice, inside the address and on its own, as the walk's signature
    // wants it. The type can be set apart from the drive, so a test can announce a disk as
    // something else.
    u32 WalkOne(MR_EVT_ARG_PD pd, u8 type = SCSI_DEVICE_DISK) {
        const u32 status =
            sasmok::pdDiscoverSingle(0, rig.controller(0).id(), pd, pd.deviceId, type);
        // Work may still be under way when the call returns. Without the wait, a caller could read
        // the store too early.
        rig.WaitUntilIdle();
        return status;
    }

    // Takes the devices below the channel away too. A failing assertion in here leaves just this
    // helper, and the calling test goes on.
    void DeleteChannel(u32 number, u32 channel) {
        ASSERT_EQ(sasmok::DeleteWithChildren(HostSet(rig.Channel(number, channel))), 0u);
    }
};

// ---- Disks

TEST_F(DeviceWalks, DirectDisksHangOffTheirConnectorAndAnUnreadableOneIsLeftOut) {
    // Device 1 refuses its details and is missing from the result, but the walk still returns 0
    // and goes on to device 2. That one appears as "1:2 #2" because it is on connector 1.
    Initialize(Plain(R"("drives": [{}, {}, {"connector": 1}])"));
    Refuse(RequestMatch(SL_GET_PD_INFO).OnTarget(1), MFI_STAT_DEVICE_NOT_FOUND);
    EXPECT_EQ(rig.Discover().status, 0u);
    EXPECT_THAT(Disks(), ElementsAre("0:0 #0", "1:2 #2"));
    EXPECT_THAT(Enclosures(), IsEmpty());
}

TEST_F(DeviceWalks, TheExternalAdapterShowsNoDiskOutsideAnEnclosure) {
    // Both drives end up without an enclosure: the first is attached directly, and the second
    // loses its own when device 32 refuses its details. Neither may be shown on this model.
    Initialize(One(R"("library": "storelibir-3", "model": "0x1F46", "drives": [{}],
                      "enclosures": [{"productId": "SHELF-A12", "drives": [{"slot": 3}]}])"));
    Refuse(RequestMatch(SL_GET_PD_INFO).OnTarget(32), MFI_STAT_INVALID_CMD);
    EXPECT_EQ(rig.Discover().status, 0u);
    EXPECT_THAT(Disks(), IsEmpty());
}

TEST_F(DeviceWalks, ReversedPortsPutADiskAndItsBackplaneOnTheSameConnectorEveryTime) {
    // Boot has placed everything once already, and the explicit discovery places it again. A port
    // turned anew on each pass would move the enclosure or its disks from connector 1 to 0.
    Boot(One(R"("library": "storelibir-2", "enclosures": [
        {"type": "none", "expander": false, "connector": 1, "drives": [{"count": 2}]}])"));
    rig.Discover();
    EXPECT_THAT(Enclosures(), ElementsAre("1:0 #32"));
    EXPECT_THAT(Disks(), ElementsAre("1:0:0 #0", "1:0:1 #1"));
}

// Behind an expander the same controller has everything on connector 0. The walk reads the cabling
// once, and answers each question that it asks of it as a reading of its own would.
TEST_F(DeviceWalks, EachDevicePlacedBehindAnExpanderIsToldSo) {
    // The description says connector 1, but without "expander": false the enclosure and its disks
    // are shown on 0.
    Boot(One(R"("library": "storelibir-2", "enclosures": [
        {"type": "none", "connector": 1, "drives": [{"count": 2}]}])"));
    // Drops what the boot recorded, so that the counts of requests and log lines below belong to a
    // single discovery.
    rig.Forget();
    ASSERT_EQ(rig.Discover().status, 0u);
    EXPECT_THAT(Enclosures(), ElementsAre("0:0 #32"));
    EXPECT_THAT(Disks(), ElementsAre("0:0:0 #0", "0:0:1 #1"));
    EXPECT_THAT(rig.Requests(SL_GET_TOPOLOGY_INFO), SizeIs(1));
    // The enclosure as it is placed, then each disk for the backplanes, its parent and its reader.
    EXPECT_EQ(rig.LogLines("IsExpanderAttachedBP: yes").size(), 1u + 2 * 3);
}

// Enclosures 33 and 34 refuse their details, so just 32 is shown, with disk 1 in slot 0. Disk 2
// also has slot 0, which is taken, and is left out. Disk 3 gets the free slot 5. Disk 4 wants slot
// 5 as well, finds it occupied by disk 3 by then, and is left out.
TEST_F(DeviceWalks, ADiskWithoutItsEnclosureBorrowsOnlyAFreeSlotOfAnother) {
    Initialize(Plain(R"("enclosures": [{"drives": [{"slot": 0, "deviceId": 1}]},
        {"drives": [{"slot": 0, "deviceId": 2}, {"slot": 5, "deviceId": 3}]},
        {"drives": [{"slot": 5, "deviceId": 4}]}])"));
    // The enclosures have device ids 32, 33 and 34 in the order of the description.
    for (const u16 id : {33, 34}) {
        Refuse(RequestMatch(SL_GET_PD_INFO).OnTarget(id), MFI_STAT_INVALID_CMD);
    }
    EXPECT_EQ(rig.Discover().status, 0u);
    EXPECT_THAT(Enclosures(), ElementsAre("0:0 #32"));
    EXPECT_THAT(Disks(), ElementsAre("0:0:0 #1", "0:0:5 #3"));
}

// Runs once for a directly attached disk and once for one in an enclosure. The disk is stored
// again under the same identity, so properties that no longer apply have to be removed and not
// merely left unwritten.
TEST_F(DeviceWalks, ADiskThatLeavesItsArrayNoLongerNamesIt) {
    for (const char* devices : {R"("drives": [{}])", R"("enclosures": [{"drives": [{}]}])"}) {
        Boot(One(std::string(devices) + R"(, "virtualDisks": [{"level": "RAID0", "drives": 1}])"));
        EXPECT_THAT(rig.Disk(0, 0), HasProperties({{SSPROP_ARRAY_REF_U32, 0},
                                                   {SSPROP_MEMBER_LOGICAL_DRIVE_U32, 0}}));
        // The configuration and the drive's state change together, so that the controller
        // describes a disk that belongs to no array.
        rig.controller(0).Change([](Controller& controller) {
            controller.configuration = {};
            controller.drives[0].state = MR_PD_STATE_UNCONFIGURED_GOOD;
        });
        EXPECT_EQ(sasmok::pdDiscoverAll(0), 0u);
        EXPECT_THAT(rig.Disk(0, 0), Lacks({SSPROP_ARRAY_REF_U32, SSPROP_MEMBER_LOGICAL_DRIVE_U32}));
    }
}

// The disk is cabled to connector 1 but shown on connector 0, in enclosure 2. Its stored object
// must still be found there for the stale properties to be removed.
TEST_F(DeviceWalks, ADiskOfTheSecondaryConnectorLosesItsStaleArrayToo) {
    Boot(One(R"("library": "storelibir-3", "model": "0x1F46",
        "flags": {"supportMultipath": true, "supportEnclEnumeration": true}, "enclosures": [
        {"productId": "SHELF-A12", "secondConnector": 1},
        {"productId": "SHELF-A12", "connector": 1, "drives": [{}]}])"));
    // Puts an array into the stored disk that the controller does not report, as if it were left
    // from an earlier walk.
    rig.Plant(SS_OBJ_ARRAY_DISK, rig.Disk(0, 0).With({{SSPROP_ARRAY_REF_U32, 3},
                                                      {SSPROP_MEMBER_LOGICAL_DRIVE_U32, 3}}));
    rig.Discover();
    EXPECT_THAT(Disks(), ElementsAre("0:2:0 #0"));
    EXPECT_THAT(rig.Disk(0, 0), Lacks({SSPROP_ARRAY_REF_U32, SSPROP_MEMBER_LOGICAL_DRIVE_U32}));
}

// A size or a count larger than the reply holds, or a connector index that does not exist, must
// neither fail the walk nor hide the disk that can be read.
TEST_F(DeviceWalks, HostileListsCostNoReadableDisk) {
    const std::function<void(Reply&)> alterations[] = {
        [](Reply& reply) { reply.As<MR_PD_LIST>().size = 0xFFFFFFFF; },
        [](Reply& reply) { reply.As<MR_PD_LIST>().count = 300; },
        [](Reply& reply) { reply.As<MR_PD_ADDRESS>(sizeof(MR_PD_LIST)).connectorIndex = 200; },
    };
    for (const auto& alter : alterations) {
        // A fresh machine for each alteration keeps a disk published in one round from satisfying
        // the next.
        Initialize(One(R"("enclosures": [{"drives": [{"slot": 1}]}])"));
        AlterReply(SL_GET_PD_LIST, alter);
        EXPECT_EQ(rig.Discover().status, 0u);
        EXPECT_THAT(Disks(), ElementsAre("0:1:1 #1"));
    }
}

// ---- Tapes

constexpr char kTapeAdapter[] = R"("library": "storelibir")";

// The leading blank of the vendor is dropped, and a model of exactly 16 characters is kept whole.
// The first SAS address is 0, so the text comes from the second one, 0xABC, padded to 16 digits.
// The set is compared exactly, so no further property may appear.
TEST_F(DeviceWalks, ATapeIsPublishedWithItsIdentityCutToItsFields) {
    Boot(One(std::string(kTapeAdapter) + R"(, "drives": [{"type": "tape", "slot": 2,
        "vendor": " MAKER", "model": "SIXTEEN-LETTERS!", "sasAddresses": [0, "0xABC"]}])"));
    EXPECT_THAT(rig.Objects(SS_OBJ_TAPE),
                ElementsAre(Set{{SSPROP_GLOBAL_CONTROLLERNUM_U32, 0},
                                {SSPROP_CONTROLLERNUM_U32, 0x01000000},
                                {SSPROP_CONTROLLER_MODEL_U32, 0x1F0E},
                                {SSPROP_DEVICEID_U32, 2},
                                {SSPROP_SLOT_U32, 2},
                                {SSPROP_CHANNEL_U32, 0},
                                {SSPROP_MEDIA_TYPE_U32, 4},
                                {SSPROP_CURRENT_METHOD_MASK_U32, 0},
                                {SSPROP_METHOD_MASK_U32, 0},
                                {SSPROP_ATTRIBUTES_MASK_U32, 0},
                                {SSPROP_OBJECT_TYPE_U32, 0x306},
                                {SSPROP_OWNER_PLUGIN_U32, 4},
                                {SSPROP_NEXUS_LIST_U32, std::vector<u32>{0x6018, 0x6009, 0x60EA}},
                                {SSPROP_VENDOR_STRING, "MAKER"},
                                {SSPROP_PRODUCT_ID_STRING, "SIXTEEN-LETTERS!"},
                                {SSPROP_BUS_PROTOCOL_U32, 8},
                                {SSPROP_SAS_ADDRESS_STRING, "0x0000000000000ABC"}}));
}

// The second tape keeps id 1 and slot 1 when the first is taken out of the list, so the text shows
// which of the two was removed from the store. The disk behind them must not cost either tape its
// place.
TEST_F(DeviceWalks, TapesSurviveTheDevicesAfterThemButNotTheirOwnRemoval) {
    Boot(One(std::string(kTapeAdapter) + R"(, "drives": [{"type": "tape", "count": 2}, {}])"));
    EXPECT_THAT(Tapes(), ElementsAre("0:0 #0", "0:1 #1"));
    rig.controller(0).Change([](Controller& each) { each.drives.erase(each.drives.begin()); });
    rig.Discover();
    EXPECT_THAT(Tapes(), ElementsAre("0:1 #1"));
}

// The opposite of the usual outcome: on this model, the tape's object stays after the drive has
// left the list.
TEST_F(DeviceWalks, TheSledControllerKeepsATapeThatHasGone) {
    Boot(One(R"("model": "0x1FD4", "drives": [{"type": "tape"}, {}])"));
    rig.controller(0).Change([](Controller& each) { each.drives.erase(each.drives.begin()); });
    rig.Discover();
    EXPECT_THAT(Tapes(), ElementsAre("0:0 #0"));
}

// Both controllers are alike, and only the first loses channel 0, along with the tape, the disk
// and the enclosure on it. Its tape on connector 1 remains.
TEST_F(DeviceWalks, AConnectorWithoutAChannelGetsNothingAndCostsNothing) {
    const std::string adapter = "{" + std::string(kTapeAdapter) + R"(,
        "drives": [{"type": "tape"}, {}, {"type": "tape", "connector": 1}],
        "enclosures": [{"drives": [{"slot": 7}]}]})";
    Boot(R"({"controllers": [)" + adapter + "," + adapter + "]}");
    DeleteChannel(0, 0);
    // The outline is taken after the deletion. Comparing it again later shows that the walk
    // neither brought devices back under the missing channel nor touched the second controller.
    const std::string before = Outline(rig);
    ASSERT_THAT(Tapes(), ElementsAre("1:2 #2", "0:0 #0", "1:2 #2"));

    EXPECT_EQ(sasmok::pdDiscoverAll(rig.controller(0).id()), 0u);
    EXPECT_EQ(Outline(rig), before);
}

// ---- The controller

TEST_F(DeviceWalks, ForeignDrivesSetTheControllersAttributesAndOperations) {
    const std::string foreign = R"("drives": [{"foreign": true}])";
    // The second drive is foreign and locked, the first merely foreign, so both attribute bits are
    // expected: 0x40000 + 0x8000000 = 0x8040000.
    const std::string locked =
        R"("drives": [{"foreign": true}, {"security": {"foreign": true, "locked": true}}])";
    // The operations are the part of the method mask under 0x23800000. With the default flags a
    // foreign drive yields 0x20000000 alone; without revertible hot spares it is 0x2000000 +
    // 0x800000, and without the enhanced import 0x1000000 + 0x800000. Model 0x1F0B does not show
    // the locked bit, and the HBA personality shows neither attributes nor operations.
    const struct {
        std::string controller;
        u32 attributes;
        u32 operations;
    } cases[] = {
        {R"("drives": [])", 0, 0},
        {foreign, 0x40000, 0x20000000},
        {locked, 0x8040000, 0x20000000},
        {locked + R"(, "model": "0x1F0B")", 0x40000, 0x20000000},
        {foreign + R"(, "flags": {"revertibleHotSpares": false})", 0x40000, 0x2800000},
        {foreign + R"(, "flags": {"supportEnhForeignImport": false})", 0x40000, 0x1800000},
        {locked + R"(, "personality": {"current": "hba", "supported": ["raid", "hba"],
                                       "supportPersonalityChange": true})",
         0, 0},
    };
    for (const auto& [controller, attributes, operations] : cases) {
        SCOPED_TRACE(controller);
        EXPECT_EQ(Boot(One(controller)), 0u);
        // ControllerBits cuts the property down to the given mask, so unrelated bits of the
        // controller do not matter here.
        EXPECT_EQ(ControllerBits(SSPROP_ATTRIBUTES_MASK_U32, 0x8040000), attributes);
        EXPECT_EQ(ControllerBits(SSPROP_CURRENT_METHOD_MASK_U32, 0x23800000), operations);
        // The cached flag must follow the published attribute: it is set just where both bits are,
        // and cleared again for the rows after that.
        EXPECT_EQ(sasmok::cache->isLokedForeignPresent, attributes == 0x8040000);
    }
}

// The attribute still reports the foreign drive. Lockdown takes away just the operations, which
// would otherwise include 0x20000000.
TEST_F(DeviceWalks, ALockedDownServerOffersNoForeignOperation) {
    Boot(R"({"platform": {"lockdown": true}, "controllers": [{"drives": [{"foreign": true}]}]})");
    EXPECT_EQ(ControllerBits(SSPROP_ATTRIBUTES_MASK_U32, 0x40000), 0x40000u);
    EXPECT_EQ(ControllerBits(SSPROP_CURRENT_METHOD_MASK_U32, 0x23800000), 0u);
}

// The two failures can be told apart: an unknown controller gives 256, and a refused request for
// the controller's details gives 50, the number of MFI_STAT_WRONG_STATE.
TEST_F(DeviceWalks, AControllerThatIsNotStoredOrDoesNotAnswerFailsTheWalk) {
    Boot(One(R"("drives": [{"foreign": true}])"));
    EXPECT_EQ(sasmok::pdDiscoverAll(7), 256u);
    Refuse(SL_GET_CTRL_INFO, MFI_STAT_WRONG_STATE);
    EXPECT_EQ(sasmok::pdDiscoverAll(0), 50u);
}

// Both controllers are walked in one boot, so a mark kept across controllers would show up on the
// second.
TEST_F(DeviceWalks, APassThroughDiskMarksOnlyItsOwnController) {
    Boot(R"({"controllers": [
        {"drives": [{}], "virtualDisks": [{"level": "passThrough", "drives": 1}]},
        {"drives": [{}]}]})");
    EXPECT_EQ(ControllerBits(SSPROP_CTRL_FAMILY_MASK_U32, 0x40), 0x40u);
    EXPECT_EQ(*rig.Controller(1).U32(SSPROP_CTRL_FAMILY_MASK_U32) & 0x40, 0u);
}

// ---- One disk

TEST_F(DeviceWalks, AHotPluggedDiskIsPublishedAlone) {
    // Of the three new drives, 5 and 6 are asked for, one in the enclosure and one attached
    // directly. Device 7 is there to prove that the walk does not pick up others, and it must be
    // missing from the list.
    Boot(One(R"("enclosures": [{"drives": [{}]}])"));
    Plug({.deviceId = 5, .enclosure = 32, .slot = 3});
    Plug({.deviceId = 6, .slot = 4});
    Plug({.deviceId = 7, .enclosure = 32, .slot = 9});

    EXPECT_EQ(WalkOne({5, 32, 3}), 0u);
    EXPECT_EQ(WalkOne({6, MR_ENCL_NONE, 4}), 0u);
    EXPECT_THAT(Disks(), ElementsAre("0:1:0 #0", "0:1:3 #5", "0:4 #6"));
    // The walk also fills in the disk's properties. A disk that belongs to no array must not name
    // one.
    EXPECT_THAT(rig.Disk(0, 5),
                HasProperties({{SSPROP_STATE_U64, 1}, {SSPROP_ENCLOSURE_INDEX_U32, 5}}));
    EXPECT_THAT(rig.Disk(0, 5), Lacks({SSPROP_ARRAY_REF_U32}));
}

// The first two cases are skipped with status 0: an address whose device is the enclosure itself,
// and a disk announced as a tape. A device that the controller does not know gives 3058, and an
// enclosure or a controller missing from the store gives 256.
TEST_F(DeviceWalks, WhatTheSingleWalkCannotPublishChangesNothing) {
    Boot(One(R"("enclosures": [{}])"));
    Plug({.deviceId = 5, .enclosure = 32, .slot = 3});
    EXPECT_EQ(WalkOne({32, 32, 0}), 0u);
    EXPECT_EQ(WalkOne({5, 32, 3}, SCSI_DEVICE_TAPE), 0u);
    EXPECT_EQ(WalkOne({9, 32, 3}), 3058u);
    EXPECT_EQ(WalkOne({5, 40, 3}), 256u);
    EXPECT_EQ(sasmok::pdDiscoverSingle(0, 7, {5, 32, 3}, 5, SCSI_DEVICE_DISK), 256u);
    EXPECT_THAT(Disks(), IsEmpty());
}

// Just device 5 is asked for, but on this library device 6 appears too. Elsewhere, the single walk
// leaves such a neighbour alone.
TEST_F(DeviceWalks, OnSomeModelsAHotPlugRediscoversTheWholeController) {
    Boot(One(R"("library": "storelibir-2")"));
    Plug({.deviceId = 5, .slot = 3});
    Plug({.deviceId = 6, .slot = 4});
    EXPECT_EQ(WalkOne({5, MR_ENCL_NONE, 3}), 0u);
    EXPECT_THAT(Disks(), ElementsAre("0:3 #5", "0:4 #6"));
}

}  // namespace
}  // namespace standin
