/*
 * Describes controllers as JSON fragments, lets discovery walk them, and checks which enclosures
 * and disks are published and where. Boot includes the first walk; a test that has to refuse or
 * alter a reply during it calls Initialize, sets up the interference and then calls rig.Discover.
 * Expected lines read channel:enclosure #device, with the slot added before the # for disks.
 * Places carry over from one walk to the next, so several tests walk again to show what stays and
 * what INIT_ENCLOSURE_CHANGE lets move.
 */
#include "platform/drives/scsi.h"
#include "platform/storelib/passthrough.h"
#include "sasmok/core/state_word.h"
#include "tests/discovery/walk_test.h"

namespace standin {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;
using testing::UnorderedElementsAre;

using Lines = std::vector<std::string>;

class EnclosureWalk : public WalkTest {
  protected:
    // The state bit has to be set before the walk, because an ordinary Discover leaves known
    // enclosures and disks where they were.
    void RediscoverAfterEnclosureChange() {
        sasmok::SetState(sasmok::INIT_ENCLOSURE_CHANGE);
        EXPECT_EQ(rig.Discover().status, 0u);
    }
};

// The walk reads each enclosure's description once, for both the rules that place it on its
// connector and its kind, and the cabling and connectors once for all of them.
TEST_F(EnclosureWalk, EachEnclosureOfAWalkIsKnownByItsOwnDescription) {
    // Device ids run from 32 in the order listed, and enclosure ids run on across connectors: the
    // third enclosure is the first on connector 1, yet it is 1:3 and not 1:1.
    Boot(One(R"("model": "0x1F41", "enclosures": [
        {"productId": "SHELF-A12", "drives": [{}]}, {"productId": "BAY-8", "drives": [{}]},
        {"productId": "SHELF-C60", "connector": 1, "drives": [{}]}])"));
    const struct {
        u32 channel, id;
        u16 deviceId;
        std::string productId;
        u32 type;
    } rows[] = {{0, 1, 32, "SHELF-A12", 7}, {0, 2, 33, "", 1}, {1, 3, 34, "SHELF-C60", 7}};
    for (const auto& row : rows) {
        const Set enclosure = rig.Enclosure(0, row.channel, row.id);
        EXPECT_EQ(enclosure.U32(SSPROP_DEVICEID_U32), row.deviceId) << row.deviceId;
        EXPECT_EQ(enclosure.U32(SSPROP_ENCLOSURE_TYPE_U32), row.type) << row.deviceId;
        EXPECT_EQ(enclosure.String(SSPROP_PRODUCT_ID_STRING).value_or(""), row.productId)
            << row.deviceId;
        EXPECT_THAT(rig.Requests(RequestMatch(SL_GET_ENCL_CONFIG).OnTarget(row.deviceId)),
                    SizeIs(1));
    }
    EXPECT_THAT(rig.Requests(SL_GET_TOPOLOGY_INFO), SizeIs(1));
    EXPECT_THAT(rig.Requests(MR_DCMD_SAS_CONFIG_GET_CONNECTORS), SizeIs(testing::Le(2)));
    EXPECT_EQ(Enclosures(), (Lines{"0:1 #32", "0:2 #33", "1:3 #34"}));
}

TEST_F(EnclosureWalk, AnEnclosureIsPublishedForTheHostsProvider) {
    Boot(Plain(R"("enclosures": [{"productId": "SHELF-A12", "index": 4, "connector": 1}])"));
    EXPECT_EQ(rig.Enclosure(0, 1, 0),
              (Set{{SSPROP_GLOBAL_CONTROLLERNUM_U32, 0},
                   {SSPROP_CONTROLLERNUM_U32, 0},
                   {SSPROP_OWNER_PLUGIN_U32, 5},
                   {SSPROP_OBJECT_TYPE_U32, 0x308},
                   {SSPROP_BUS_PROTOCOL_U32, 8},
                   {SSPROP_DEVICEID_U32, 32},
                   {SSPROP_ENCLOSURE_INDEX_U32, 4},
                   {SSPROP_ENCLOSUREID_U32, 0},
                   {SSPROP_CHANNEL_U32, 1},
                   {SSPROP_METHOD_MASK_U32, 0},
                   {SSPROP_CURRENT_METHOD_MASK_U32, 0},
                   {SSPROP_ATTRIBUTES_MASK_U32, 0},
                   {SSPROP_ENCLOSURE_TYPE_U32, 7},
                   {SSPROP_PRODUCT_ID_STRING, "SHELF-A12"},
                   {SSPROP_ENCLOSURE_MULTIPATH_U32, 0},
                   {SSPROP_NEXUS_LIST_U32, std::vector<u32>{0x6018, 0x6009, 0x600D}}}));
}

TEST_F(EnclosureWalk, TheEnclosureIndexGoesByModelAndEnumeration) {
    // Three sources give three different numbers, so a result tells where it came from: the device
    // ids 32 and 5, the described index 4, or the 9 written into the disk information below.
    const struct {
        std::string controller;
        u32 ofEnclosure;
        u32 ofDisk;
    } cases[] = {
        {R"("model": "0x1F47")", 32, 5},  // the device ids
        {R"("flags": {"supportEnclEnumeration": false})", 4, 4},
        {R"("library": "storelibir-3", "flags": {"supportEnclEnumeration": true})", 4, 4},
        {R"("library": "storelibit")", 9, 9},
    };
    for (const auto& [controller, ofEnclosure, ofDisk] : cases) {
        SCOPED_TRACE(controller);
        Initialize(One(controller + R"(, "enclosures": [{"index": 4, "drives": [{"slot": 5}]}])"));
        AlterReply(SL_GET_PD_INFO, [](Reply& reply) { reply.As<MR_PD_INFO>().enclIndex = 9; });
        rig.Discover();
        EXPECT_THAT(rig.Objects(SS_OBJ_ENCLOSURE),
                    ElementsAre(HasProperties({{SSPROP_ENCLOSURE_INDEX_U32, ofEnclosure}})));
        EXPECT_THAT(rig.Disk(0, 5), HasProperties({{SSPROP_ENCLOSURE_INDEX_U32, ofDisk}}));
    }
}

TEST_F(EnclosureWalk, TheSledAdapterAlsoFilesAnEnclosureByItsPortOrder) {
    Boot(One(R"("model": "0x1FD3", "enclosures": [{"productId": "SHELF-A12", "index": 4,
        "connector": 1}])"));
    EXPECT_THAT(rig.Objects(SS_OBJ_ENCLOSURE),
                ElementsAre(HasProperties({{SSPROP_ENCLOSURE_INDEX_U32, 4},
                                           {SSPROP_PORT_ORDER_ENCLOSURE_INDEX_U32, 4},
                                           {SSPROP_CHANNEL_U32, 0}})));
}

TEST_F(EnclosureWalk, OfFortyEnclosuresTheFirstThirtyTwoEachKeepTheirOwnKeys) {
    Boot(Plain(R"("enclosures": [{"count": 40, "productId": "SHELF-A12"}])"));
    const Lines enclosures = Enclosures();
    // Ids 0 to 31 go with devices 32 to 63; the eight enclosures beyond them are left out. The
    // size is asserted first because front and back need a vector that is not empty.
    ASSERT_THAT(enclosures, SizeIs(32));
    EXPECT_EQ(enclosures.front(), "0:0 #32");
    EXPECT_EQ(enclosures.back(), "0:31 #63");
}

TEST_F(EnclosureWalk, OneThatCannotBeClassifiedStaysCriticalAboveItsDisks) {
    Initialize(One(R"("enclosures": [{"drives": [{}]}])"));
    // The refusal must be in place before the first walk, so Boot cannot be used. Only the
    // description is refused; the enclosure still answers for its device information and is
    // therefore published.
    Refuse(SL_GET_ENCL_CONFIG, MFI_STAT_SCSI_DONE_WITH_ERROR);
    rig.Discover();
    EXPECT_THAT(rig.Enclosure(0, 0, 1),
                HasProperties({{SSPROP_STATE_U64, 0}, {SSPROP_STATUS_U32, 4}}));
    EXPECT_THAT(Disks(), ElementsAre("0:1:0 #0"));
    EXPECT_THAT(rig.Notifications(), Contains(Alert(0x8F4, {{SSPROP_ENCLOSUREID_U32, 1}})));
}

TEST_F(EnclosureWalk, OnlyAnEnclosureChangeMovesARecabledEnclosure) {
    Boot(Plain(R"("enclosures": [{"productId": "SHELF-A12"}])"));
    rig.controller(0).Change([](Controller& each) { each.enclosures[0].wiring.connector = 1; });
    rig.Discover();
    EXPECT_THAT(Enclosures(), ElementsAre("0:0 #32"));
    RediscoverAfterEnclosureChange();
    EXPECT_THAT(Enclosures(), ElementsAre("1:0 #32"));
}

// Both enclosures have a disk in slot 0, so disks that end up in the wrong enclosure compete for
// that slot.
constexpr char kChain[] = R"("enclosures": [
    {"drives": [{"slot": 0, "deviceId": 1}, {"slot": 5, "deviceId": 2}]},
    {"drives": [{"slot": 0, "deviceId": 3}]}])";

TEST_F(EnclosureWalk, OneThatStopsAnsweringMovesNoDisk) {
    Boot(Plain(kChain));
    Refuse(RequestMatch(SL_GET_PD_INFO).OnTarget(32), MFI_STAT_INVALID_CMD);
    EXPECT_EQ(rig.Discover().status, 0u);
    EXPECT_THAT(Disks(), ElementsAre("0:0:0 #1", "0:0:5 #2", "0:1:0 #3"));
    RediscoverAfterEnclosureChange();
    EXPECT_THAT(Enclosures(), ElementsAre("0:0 #32", "0:1 #33"));
    EXPECT_THAT(Disks(), ElementsAre("0:0:0 #1", "0:0:5 #2", "0:1:0 #3"));
}

TEST_F(EnclosureWalk, OneThatStartsAnsweringTakesItsPlaceAtTheNextEnclosureChange) {
    Initialize(Plain(kChain));
    Refuse(RequestMatch(SL_GET_PD_INFO).OnTarget(32), MFI_STAT_INVALID_CMD);
    rig.Discover();
    ClearInterference();
    EXPECT_EQ(rig.Discover().status, 0u);
    // While device 32 was silent, 33 took id 0 and disk 2 joined it in slot 5. Disk 1 is absent
    // because slot 0 there belongs to disk 3. That 32 answers again changes nothing in this
    // second, ordinary walk.
    EXPECT_THAT(Enclosures(), ElementsAre("0:0 #33"));
    EXPECT_THAT(Disks(), ElementsAre("0:0:5 #2", "0:0:0 #3"));

    RediscoverAfterEnclosureChange();
    EXPECT_THAT(Enclosures(), ElementsAre("0:0 #32", "0:1 #33"));
    EXPECT_THAT(Disks(), UnorderedElementsAre("0:0:0 #1", "0:0:5 #2", "0:1:0 #3"));
}

TEST_F(EnclosureWalk, AMadeUpBackplaneGivesWayToTheRealOne) {
    Initialize(One(R"("enclosures": [{"drives": [{}]}])"));
    Refuse(RequestMatch(SL_GET_PD_INFO).OnTarget(32), MFI_STAT_INVALID_CMD);
    rig.Discover();
    ClearInterference();
    rig.Discover();
    // Id 0 is the made-up enclosure and id 1 the real one, so the middle number of the disk's line
    // tells which of them holds it.
    EXPECT_THAT(Disks(), ElementsAre("0:0:0 #0"));
    RediscoverAfterEnclosureChange();
    EXPECT_THAT(Disks(), ElementsAre("0:1:0 #0"));
}

TEST_F(EnclosureWalk, OneWithASinglePathOnAMultipathPairIsFlaggedAndShownOnThePrimary) {
    Boot(One(R"("library": "storelibir-3", "model": "0x1F46",
        "flags": {"supportMultipath": true, "supportEnclEnumeration": true}, "enclosures": [
        {"productId": "SHELF-A12", "secondConnector": 1},
        {"productId": "SHELF-A12", "connector": 1, "drives": [{}]}])"));
    // The property is 0 for the enclosure on both connectors and 1 for the one with a single path:
    // it marks the lack of a second path. The latter is cabled to connector 1 but shown on channel
    // 0.
    EXPECT_THAT(rig.Enclosure(0, 0, 1), HasProperties({{SSPROP_ENCLOSURE_MULTIPATH_U32, 0}}));
    EXPECT_THAT(rig.Enclosure(0, 0, 2), HasProperties({{SSPROP_ENCLOSURE_MULTIPATH_U32, 1}}));
    EXPECT_THAT(Disks(), ElementsAre("0:2:0 #0"));
}

TEST_F(EnclosureWalk, TheWideExternalAdapterShowsNoBackplane) {
    Boot(One(R"("library": "storelibit", "model": "0x200D", "enclosures": [
        {"drives": [{}]}, {"productId": "SHELF-A12", "connector": 1, "drives": [{}]}])"));
    // The first enclosure is left out together with disk #0, but it still uses up id 1 and device
    // 32, so the next one is 1:2 #33.
    EXPECT_THAT(Enclosures(), ElementsAre("1:2 #33"));
    EXPECT_THAT(Disks(), ElementsAre("1:2:0 #1"));
}

TEST_F(EnclosureWalk, ABypassedBackplaneLeavesItsRoomToTheEnclosuresBehind) {
    Boot(One(R"("library": "storelibit", "model": "0x200D", "enclosures": [{"drives": [{}]},
        {"count": 31, "productId": "SHELF-A12"}, {"productId": "SHELF-A12", "drives": [{}]}])"));
    // The description has 1 + 31 + 1 = 33 enclosures. The bypassed one does not count towards the
    // limit of 32, so the last still fits, and its id is 33 because id 1 was used up.
    EXPECT_THAT(Enclosures(), SizeIs(32));
    EXPECT_THAT(Disks(), Contains("0:33:0 #1"));
}

TEST_F(EnclosureWalk, TheSlotReportIsOfferedOnlyWithAnEnclosure) {
    Boot(One(R"("enclosures": [{}])"));
    EXPECT_EQ(ControllerBits(SSPROP_CURRENT_METHOD_MASK_U32, 0x20000), 0x20000u);
    Boot(One(R"("drives": [{}])"));
    EXPECT_EQ(ControllerBits(SSPROP_CURRENT_METHOD_MASK_U32, 0x20000), 0u);
}

// ---- Backplanes

TEST_F(EnclosureWalk, EachConnectorWithEnclosedDisksGetsAnEnclosure) {
    // A portBitmap of 1 puts a disk on the first connector and 16, which is bit 4, on the second.
    // With listed false the enclosure device does not answer, and the one made up for it still
    // carries device id 32. A copy shares that id too, so 0:0 #32 and 1:0 #32 can stand side by
    // side. In the last row the entry on connector 1 remains, although the only disk is on the
    // first.
    const struct {
        const char* what;
        u32 connector;
        bool listed;
        std::string drives;
        Lines enclosures;
        Lines disks;
    } cases[] = {
        {"made up", 0, false, R"({"portBitmap": 1})", {"0:0 #32"}, {"0:0:0 #0"}},
        {"made up on the second", 0, false, R"({"portBitmap": 16})", {"1:0 #32"}, {"1:0:0 #0"}},
        {"copied to the second",
         0,
         true,
         R"({"portBitmap": 1}, {"portBitmap": 16})",
         {"0:0 #32", "1:0 #32"},
         {"0:0:0 #0", "1:0:1 #1"}},
        {"copied to the first",
         1,
         true,
         R"({"portBitmap": 1}, {"portBitmap": 16})",
         {"0:0 #32", "1:0 #32"},
         {"0:0:0 #0", "1:0:1 #1"}},
        {"moved to the first",
         1,
         true,
         R"({"portBitmap": 1})",
         {"0:0 #32", "1:0 #32"},
         {"0:0:0 #0"}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        Initialize(Plain(R"("enclosures": [{"connector": )" + std::to_string(each.connector) +
                         R"(, "drives": [)" + each.drives + "]}]"));
        if (!each.listed) Refuse(RequestMatch(SL_GET_PD_INFO).OnTarget(32), MFI_STAT_INVALID_CMD);
        EXPECT_EQ(rig.Discover().status, 0u);
        EXPECT_EQ(Enclosures(), each.enclosures);
        EXPECT_EQ(Disks(), each.disks);
        // The channel is read from disk 0 because in the second row the only enclosure is on
        // channel 1.
        EXPECT_THAT(
            rig.Enclosure(0, *rig.Disk(0, 0).U32(SSPROP_CHANNEL_U32), 0),
            HasProperties(
                {{SSPROP_ENCLOSURE_TYPE_U32, 1}, {SSPROP_STATE_U64, 1}, {SSPROP_STATUS_U32, 2}}));
    }
}

TEST_F(EnclosureWalk, SomeAdaptersShowARearBackplaneOnTheFirstConnector) {
    const std::string rear = R"("enclosures": [{"drives": [{"portBitmap": 16}]}])";
    Boot(One(R"("library": "storelibir-3", "model": "0x1F45",
                "flags": {"supportMoreThan8Phys": false}, )" +
             rear));
    EXPECT_THAT(Enclosures(), ElementsAre("0:1 #32"));
    EXPECT_THAT(Disks(), ElementsAre("0:1:0 #0"));
    Boot(Plain(rear));
    EXPECT_THAT(Disks(), ElementsAre("1:0:0 #0"));
}

TEST_F(EnclosureWalk, TheMultipathViewGetsNoCopyOnTheSecondConnector) {
    Boot(One(R"("model": "0x1F2D", "flags": {"supportMoreThan8Phys": false}, "enclosures": [
        {"secondConnector": 1, "drives": [{"portBitmap": 1}, {"portBitmap": 16}]}])"));
    // Port bitmaps 1 and 16 gave two enclosures in the connector table above; here both disks must
    // share 0:1. Without method bit 0x1 that result would say nothing about the multipath view, so
    // the bit is asserted first.
    ASSERT_EQ(ControllerBits(SSPROP_CTRL_METHOD_MASK_U32, 0x1), 0x1u);
    EXPECT_THAT(Enclosures(), ElementsAre("0:1 #32"));
    EXPECT_THAT(Disks(), ElementsAre("0:1:0 #0", "0:1:1 #1"));
}

// ---- Sleds

class Sleds : public EnclosureWalk {
  protected:
    // The members are pasted in behind the drive list, so they must be further keys of the
    // enclosure without a leading comma.
    void InitializeWithSled(const std::string& members) {
        Initialize(One(R"("model": "0x1FD4", "enclosures": [{"sled": true, "drives": [{}], )" +
                       members + "}]"));
    }

    std::optional<u32> Slots() { return rig.Enclosure(0, 0, 1).U32(SSPROP_SLED_SLOT_MASK_U32); }

    // Forget runs before the walk, so rig.Alerts afterwards holds the alerts of this walk alone.
    // No enclosure change is signalled: an ordinary walk has to notice the new zoning.
    void Zone(u32 slots) {
        rig.controller(0).Change([=](Controller& each) { each.enclosures[0].zonedSlots = slots; });
        rig.Forget();
        EXPECT_EQ(rig.Discover().status, 0u);
    }

    const RequestMatch pageRead = RequestMatch(SL_SCSI_PASSTHRU).OnTarget(32);
};

TEST_F(Sleds, ASledThatLosesItsLastSlotIsReportedOnceAndCanComeBack) {
    InitializeWithSled(R"("slots": 8, "zonedSlots": [0, 7])");
    rig.Discover();
    EXPECT_EQ(Slots(), 0x81u);

    // The alert belongs to the step from 0x81 to 0. The second Zone(0) finds no sled left to lose,
    // and 0x3, slots 0 and 1, brings it back under id 1.
    Zone(0);
    EXPECT_THAT(Enclosures(), IsEmpty());
    EXPECT_THAT(Disks(), IsEmpty());
    EXPECT_THAT(rig.Alerts(), ElementsAre(0x8F4));
    Zone(0);
    EXPECT_THAT(rig.Alerts(), IsEmpty());

    Zone(0x3);
    EXPECT_EQ(Slots(), 0x3u);
    EXPECT_THAT(Disks(), ElementsAre("0:1:0 #0"));
}

TEST_F(Sleds, ThePageIsAskedForByItsOwnLengthUpToALimit) {
    InitializeWithSled(R"("slots": 40)");
    AlterReply(pageRead, [](Reply& reply) {
        reply.As<SCSI_PAGE_HEADER>(sizeof(SL_SCSI_PASSTHRU_T)).pageLength = 0xFFFF;
    });
    rig.Discover();
    // The first read asks for 4 bytes and the second for the claimed 65535, held down to 1024;
    // both have the same 65 on top.
    EXPECT_THAT(rig.Requests(pageRead),
                ElementsAre(testing::Field(&RecordedRequest::dataSize, 4 + 65),
                            testing::Field(&RecordedRequest::dataSize, 1024 + 65)));
    // The mask has 32 bits, so forty visible slots fill it and those from 32 on have no bit.
    EXPECT_EQ(Slots(), 0xFFFFFFFF);
}

TEST_F(Sleds, AnUnreadablePageHidesNoSlot) {
    InitializeWithSled(R"("slots": 8, "zonedSlots": [0])");
    // Zoning alone would give 0x1. With the page refused, all eight slots count as visible, which
    // is 0xFF.
    Refuse(pageRead, MFI_STAT_SCSI_DONE_WITH_ERROR);
    EXPECT_EQ(rig.Discover().status, 0u);
    EXPECT_EQ(Slots(), 0xFFu);
}

TEST_F(Sleds, NoFailedAllocationDeletesASled) {
    InitializeWithSled(R"("slots": 8, "zonedSlots": [0])");
    rig.Discover();
    bool pageBufferFailed = false;
    // Each round lets skip allocations through and fails the next one, until the log shows that it
    // was the page buffer. If a walk ends before reaching that allocation, no fault is counted and
    // the assertion stops the loop.
    for (u32 skip = 0; !pageBufferFailed; ++skip) {
        ClearFaults();
        rig.Forget();
        FailCall(HostCall::AllocMem, 1, skip);
        rig.Discover();
        ASSERT_EQ(FaultsInjected(), 1u) << "the page buffer was never asked for";
        ASSERT_THAT(Disks(), Contains("0:1:0 #0")) << skip;
        pageBufferFailed = rig.Logged("UpdateKestrinSlotInfo: failed, rc=272");
    }
    // The mask read by the earlier walk survives, whereas a first walk without the page shows all
    // slots. Forget starts each round, so the missing alerts speak for the round in which the
    // buffer failed.
    EXPECT_EQ(Slots(), 0x1u);
    EXPECT_THAT(rig.Alerts(), IsEmpty());
}

}  // namespace
}  // namespace standin
