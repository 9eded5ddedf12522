/*
 * Runs the plugin against simulated controllers described in JSON and checks the properties that
 * it publishes for virtual disks, their spans and their member disks. Boot goes through to a
 * finished discovery, while Initialize stops before it, so that a test can first alter replies and
 * then call Discover. Each discovery carries the controllers' replies into the object store, which
 * the tests read through rig. The last test calls the reading functions directly, without a
 * discovery.
 */
#include "sasmok/properties/virtual_disk.h"

#include "tests/support/internals_test.h"

namespace standin {
namespace {

using testing::AllOf;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;
using testing::SizeIs;

// The two lists are JSON without their brackets. Device ids count from 0.
std::string ControllerWith(const std::string& drives, const std::string& virtualDisks,
                           const std::string& moreKeys = "") {
    // moreKeys lands right in front of the next key, so a text passed there must end with a comma.
    return "{" + moreKeys + R"("enclosures": [{"drives": [)" + drives +
           R"(]}], "virtualDisks": [)" + virtualDisks + "]}";
}

std::string Server(const std::string& controllers) {
    return R"({"controllers": [)" + controllers + "]}";
}

LogicalDrive& FirstDrive(Controller& controller) {
    return controller.configuration.logicalDrives[0];
}

class VirtualDisks : public PluginTest {
  protected:
    // -1 for a disk without one.
    std::vector<int> MirrorIds(u32 controller, u32 disks) {
        std::vector<int> ids;
        for (u32 i = 0; i < disks; ++i) {
            // The -1 keeps an unnumbered disk's place, so that a position in the list is still the
            // device id.
            ids.push_back(rig.Disk(controller, i).U32(SSPROP_RAID10_MIRRORID_U32).value_or(-1));
        }
        return ids;
    }
};

TEST_F(VirtualDisks, ARaidControllersDriveIsPublishedInFull) {
    // The name has 16 characters and must come back whole. Target id 2 on the only drive shows
    // that the id, not the place in the list, identifies it.
    ASSERT_EQ(Boot(Server(ControllerWith(R"({"count": 3, "blockSize": 4096})", R"({
        "level": "RAID5", "drives": 3, "size": "100 GiB", "targetId": 2, "name": "sixteen letters!",
        "stripe": "128 KiB", "write": "alwaysBack", "read": "adaptive", "currentCachePolicy": 0,
        "diskCache": "disabled", "piType": 8, "encryptionType": 1, "defaultPSPolicy": 9,
        "currentPSPolicy": 254, "powerSavingOptions": 3,
        "os": {"name": "sdq", "partitions": 3, "bootPartitions": 2}})"))),
              0u);

    // The stripe counts 512-byte blocks even on disks with 4096-byte sectors: 128 KiB / 512 = 256.
    // The size is in bytes, 100 * 2^30. The current write and read policies, 8 and 0x10, differ
    // from the defaults, 0x20 and 8, that were set. Of the three partitions only the two that boot
    // are counted. State, status and both method masks equal those of the healthy RAID5 in
    // virtual_disk_rules_test.cpp.
    const Set drive = rig.VirtualDisk(0, 2);
    EXPECT_THAT(drive, HasProperties({{SSPROP_OWNER_PLUGIN_U32, 4},
                                      {SSPROP_NEXUS_LIST_U32, std::vector<u32>{0x6018, 0x6035}},
                                      {SSPROP_DEVICEID_U32, 2},
                                      {SSPROP_CONTROLLER_MODEL_U32, 0x1F47},
                                      {SSPROP_NAME_STRING, "sixteen letters!"},
                                      {SSPROP_OS_DEVICE_NAME_STRING, "sdq"},
                                      {SSPROP_BUS_PROTOCOL_U32, 8},
                                      {SSPROP_MEDIA_TYPE_U32, 1},
                                      {SSPROP_SECTOR_SIZE_U32, 4096},
                                      {SSPROP_SIZE_U64, 107374182400},
                                      {SSPROP_SPAN_LENGTH_U32, 3},
                                      {SSPROP_VD_PI_ENABLE_U32, 1},
                                      {SSPROP_RAIDLEVEL_U32, 0x40},
                                      {SSPROP_STRIPE_SIZE_U32, 256},
                                      {SSPROP_DEFAULT_WRITE_POLICY_U32, 0x20},
                                      {SSPROP_WRITE_POLICY_U32, 8},
                                      {SSPROP_DEFAULT_READ_POLICY_U32, 8},
                                      {SSPROP_READ_POLICY_U32, 0x10},
                                      {SSPROP_DISK_CACHE_POLICY_U32, 4},
                                      {SSPROP_STATE_U64, 1},
                                      {SSPROP_STATUS_U32, 2},
                                      {SSPROP_SAVED_VD_STATUS_U32, 2},
                                      {SSPROP_SSD_CACHE_VD_U32, 0},
                                      {SSPROP_ATTRIBUTES_MASK_U32, 3},
                                      {SSPROP_METHOD_MASK_U32, 0x0DD81FB1},
                                      {SSPROP_CURRENT_METHOD_MASK_U32, 0x01C807B1},
                                      {SSPROP_BOOT_PARTITION_COUNT_U32, 2},
                                      {SSPROP_POWERSAVINGOPTIONS_U32, 3},
                                      {0x6194, 0},
                                      {0x619F, 0},
                                      {0x619C, 1},
                                      {0x619D, 0},
                                      {0x619E, 1},
                                      {0x6195, 0},
                                      {0x61A3, 1},
                                      {0x61A0, 0},
                                      {0x61A1, 0},
                                      {0x61A2, 0}}));
    // These are left out when they do not hold, unlike SSPROP_SSD_CACHE_VD_U32, which is published
    // as 0.
    EXPECT_THAT(drive,
                Lacks({SSPROP_VD_BADBLOCKS_EXIST, SSPROP_PINNED_CACHE_U32, SSPROP_PROGRESS_U32}));
    for (const PropertyId mask : {0x6001, 0x6002, 0x6003}) EXPECT_EQ(drive.Type(mask), 0x88);
}

TEST_F(VirtualDisks, AnIntegratedMirrorHasNoNamePoliciesOrStripeOfItsOwn) {
    // The given name is passed over for one made from target id 1. One full bad block table among
    // the two members is enough for status 4.
    Boot(Server(ControllerWith(R"({"badBlockTableFull": true}, {})",
                               R"({"level": "RAID1", "drives": 2, "targetId": 1, "name": "own"})",
                               R"("library": "storelibir", )")));
    EXPECT_THAT(
        rig.VirtualDisk(0, 1),
        AllOf(HasProperties({{SSPROP_NAME_STRING, "Virtual Disk1"},
                             {SSPROP_STATE_U64, 0x8000000000000},
                             {SSPROP_STATUS_U32, 4},
                             {SSPROP_ATTRIBUTES_MASK_U32, 0},
                             {SSPROP_METHOD_MASK_U32, 0x80310},
                             {SSPROP_CURRENT_METHOD_MASK_U32, 0x80310}}),
              Lacks({SSPROP_STRIPE_SIZE_U32, SSPROP_READ_POLICY_U32, SSPROP_WRITE_POLICY_U32})));
    // The alert is posted, but method processing passes it to nobody.
    EXPECT_TRUE(rig.Logged("Code not processed 2310"));
}

TEST_F(VirtualDisks, APassThroughDriveOutsideAnEnclosureHasItsDisksSizeAndCannotBlink) {
    Initialize(Server(R"({"drives": [{"size": "1 GiB"}],
        "virtualDisks": [{"level": "passThrough", "members": [0], "os": {"name": "sdp"}}]})"));
    // With the size in the reply spoilt, the 2^30 bytes expected below can come only from the
    // member disk. The change must be in place before Discover reads the reply.
    AlterReply(SL_GET_LD_INFO, [](Reply& reply) { reply.As<MR_LD_INFO>().size = 1; });
    rig.Discover();
    EXPECT_THAT(rig.VirtualDisk(0, 0), HasProperties({{SSPROP_SIZE_U64, 1073741824},
                                                      {SSPROP_OS_DEVICE_NAME_STRING, "sdp"},
                                                      {SSPROP_CURRENT_METHOD_MASK_U32, 0x10}}));
}

TEST_F(VirtualDisks, TheHostAndTheControllerDecideWhatIsOffered) {
    const std::string mirror = R"({"level": "RAID1", "drives": 2})";
    const std::string securable =
        R"({"level": "passThrough", "members": [0], "allowedOps": {"secure": 1}})";
    const std::string integrated = R"("library": "storelibir", "model": "0x1F07", )";
    // The rows come in pairs that differ in one input and look at one bit: disabling copyback
    // takes 0x1000000, lockdown takes 0x10, TEB mode gives 0x10 back on model 0x1F07, and a
    // pass-through disk gets 0x8000000 with a local key but not with a key server. The machine and
    // controller texts end with a comma because another key follows them.
    const struct {
        std::string machine, controller, drive;
        u32 operation;
        bool offered;
    } rows[] = {
        {"", "", mirror, 0x1000000, true},
        {"", R"("properties": {"copyBackDisabled": 1}, )", mirror, 0x1000000, false},
        {"", "", mirror, 0x10, true},
        {R"("platform": {"lockdown": 1}, )", "", mirror, 0x10, false},
        {"", integrated, mirror, 0x10, false},
        {R"("host": {"teb": true}, )", integrated, mirror, 0x10, true},
        {"", R"("security": {"binding": "local"}, )", securable, 0x8000000, true},
        {"", R"("security": {"binding": "keyServer"}, )", securable, 0x8000000, false},
    };
    for (const auto& row : rows) {
        Boot("{" + row.machine + R"("controllers": [)" +
             ControllerWith(R"({"count": 3})", row.drive, row.controller) + "]}");
        const auto methods = rig.VirtualDisk(0, 0).U32(SSPROP_CURRENT_METHOD_MASK_U32);
        ASSERT_TRUE(methods) << "row " << &row - rows;
        // The inner brackets are needed, as != binds tighter than &.
        EXPECT_EQ((*methods & row.operation) != 0, row.offered) << "row " << &row - rows;
    }
}

TEST_F(VirtualDisks, ACheckThatRunsAtTheStartShowsItsProgress) {
    // Progress runs over 16 bits, so 32768 is halfway and shows as 50.
    Boot(Server(ControllerWith(R"({"count": 2})",
                               R"({"level": "RAID1", "drives": 2, "progress": {"cc": 32768}})")));
    EXPECT_THAT(rig.VirtualDisk(0, 0),
                HasProperties({{SSPROP_STATE_U64, 0x4000}, {SSPROP_PROGRESS_U32, 50}}));
}

TEST_F(VirtualDisks, AnOsDeviceBeyondOneByteIsNotMistakenForAnother) {
    Initialize(Server(
        ControllerWith("{}", R"({"level": "RAID0", "drives": 1, "os": {"bootPartitions": 1}})")));
    AlterReply(SL_LD_DISTRIBUTION, [](Reply& reply) {
        // Adding 256 leaves the low byte as it was, so code that kept one byte would ask for the
        // partitions of another device. No request at all is expected, although the drive has a
        // boot partition.
        reply.As<SL_DRIVE_DISTRIBUTION_T>().mappedDevices[0].osDriveNumber += 256;
    });
    EXPECT_EQ(rig.Discover().status, 0u);
    EXPECT_THAT(rig.Requests(SL_GET_PARTITION_INFO), IsEmpty());
}

TEST_F(VirtualDisks, WithoutAWorkingMemberSectorsCountAs512Bytes) {
    // The only member has failed, so there is no working disk to take the sector size from.
    Boot(Server(ControllerWith(R"({"state": "failed"})",
                               R"({"level": "RAID0", "members": [0], "size": "1 GiB"})")));
    EXPECT_THAT(rig.VirtualDisk(0, 0), HasProperties({{SSPROP_SECTOR_SIZE_U32, 512},
                                                      {SSPROP_SIZE_U64, 1073741824},
                                                      {SSPROP_STATE_U64, 2}}));
}

TEST_F(VirtualDisks, FactsThatHaveEndedLeaveTheStoreOnceAReadShowsIt) {
    Boot(Server(ControllerWith("{}", R"({"level": "RAID0", "drives": 1, "isCachePinned": 1,
        "badBlocksExist": 1, "os": {"bootPartitions": 1}})")));
    // 0x605F comes from the partition read, 0x6136 and 0x6155 from the drive's parameters; the
    // refusal below tells them apart.
    EXPECT_THAT(rig.VirtualDisk(0, 0),
                HasProperties({{0x6136, 1}, {0x605F, 1}, {0x6155, 1}, {SSPROP_STATUS_U32, 4}}));
    EXPECT_THAT(rig.Alerts(), Contains(0x953));
    // Drops the alerts recorded so far, so that the next check sees only the second walk, which
    // finds the same facts and must not repeat 0x953.
    rig.Forget();
    rig.Discover();
    EXPECT_THAT(rig.Alerts(), Not(Contains(0x953)));

    // All three facts end at once, but the partition read is then refused. The two flags go, as
    // their read worked; 0x605F keeps its old 1, because a failed read does not show that the
    // partition is gone.
    rig.controller(0).Change([](Controller& controller) {
        MR_LD_PARAMETERS& params = FirstDrive(controller).config.params;
        params.isCachePinned = params.badBlocksExist = 0;
        FirstDrive(controller).osDevice->bootPartitions = 0;
    });
    Refuse(SL_GET_PARTITION_INFO, 3);
    rig.Discover();
    EXPECT_THAT(rig.VirtualDisk(0, 0),
                AllOf(HasProperties({{0x605F, 1}}), Lacks({0x6136, 0x6155})));
    // Now the read succeeds and finds no boot partition, so the property is removed, not set to 0.
    ClearInterference();
    rig.Discover();
    EXPECT_THAT(rig.VirtualDisk(0, 0), Lacks({0x605F}));
}

TEST_F(VirtualDisks, EachSpanIsAChildThatItsDisksName) {
    Boot(Server(ControllerWith(R"({"count": 9})",
                               R"({"level": "RAID50", "drives": 9, "spans": 3, "targetId": 2})")));
    const std::vector<Set> children = rig.Objects(SS_OBJ_VIRTUAL_DISK, rig.VirtualDisk(0, 2));
    ASSERT_THAT(children, SizeIs(3));
    // Nine disks in three spans put disks 0 to 2 in span 0, 3 to 5 in span 1 and 6 to 8 in span 2,
    // so 3 * span + 1 is the middle disk of each. Its partition list must name the same child and
    // parent numbers.
    for (u32 span = 0; span < 3; ++span) {
        // The controller allows 8 spans: 241 + 2 * 8.
        const Set numbers{{SSPROP_LOGICAL_DRIVE_NUMBER_U32, 257 + span},
                          {SSPROP_PARENT_LOGICAL_DRIVE_NUMBER_U32, 2}};
        EXPECT_THAT(children[span], HasProperties(numbers.With({{SSPROP_SPAN_INDEX_U32, span},
                                                                {SSPROP_ARRAY_REF_U32, span},
                                                                {SSPROP_METHOD_MASK_U32, 0}})));
        EXPECT_THAT(rig.Disk(0, 3 * span + 1).Nested(SSPROP_PARTITION_LIST_SDO),
                    HasProperties(numbers));
    }
}

TEST_F(VirtualDisks, ADiskCostsOneReadOfTheSpannedDriveThatItHolds) {
    const auto driveReads = [&](int drives) {
        Boot(Server(ControllerWith(
            R"({"count": 24})",
            R"({"level": "RAID10", "drives": 4, "count": )" + std::to_string(drives) + "}")));
        return rig.Requests(RequestMatch(SL_GET_LD_INFO).OnTarget(0)).size();
    };
    // Only reads aimed at target 0 are counted. If each disk read every drive, they would grow
    // with the number of drives.
    EXPECT_EQ(driveReads(6), driveReads(1));
}

// The virtual disks of one walk share its reading of the controller, but each is judged by its own
// members: SAS disks, SATA SSDs of large sectors, and a disk outside any enclosure.
TEST_F(VirtualDisks, EachDriveOfAWalkIsMadeOfItsOwnMembers) {
    Boot(Server(R"({"enclosures": [{"drives": [{"count": 2},
            {"count": 2, "interface": "sata", "media": "ssd", "blockSize": 4096}]}],
        "drives": [{"deviceId": 40}],
        "virtualDisks": [{"level": "RAID1", "members": [0, 1], "targetId": 0},
                         {"level": "RAID1", "members": [2, 3], "targetId": 1},
                         {"level": "RAID0", "members": [40], "targetId": 2}]})"));
    // The second drive differs from the first in protocol, media and sector size, so facts carried
    // over from the first would show as 8, 1 and 512. The third has the first one's values and
    // differs only in its enclosure.
    const struct {
        u32 targetId, protocol, media, sector;
        bool canBlink;
    } rows[] = {{0, 8, 1, 512, true}, {1, 7, 2, 4096, true}, {2, 8, 1, 512, false}};
    for (const auto& row : rows) {
        const Set drive = rig.VirtualDisk(0, row.targetId);
        EXPECT_THAT(drive, HasProperties({{SSPROP_BUS_PROTOCOL_U32, row.protocol},
                                          {SSPROP_MEDIA_TYPE_U32, row.media},
                                          {SSPROP_SECTOR_SIZE_U32, row.sector}}))
            << "drive " << row.targetId;
        // 0x300 are the blink bits; an absent mask counts as no blinking.
        const u32 blink = drive.U32(SSPROP_METHOD_MASK_U32).value_or(0) & 0x300;
        EXPECT_EQ(blink != 0, row.canBlink) << "drive " << row.targetId;
        EXPECT_THAT(rig.Requests(RequestMatch(SL_GET_PD_IN_LD).OnTarget(row.targetId)), SizeIs(1));
    }
    EXPECT_THAT(rig.Requests(SL_GET_CTRL_PROPERTIES), SizeIs(1));
}

// The controller's properties are read once a walk: a failed read fails for every virtual disk of
// that walk, and the next walk reads them afresh.
TEST_F(VirtualDisks, AWalkReadsTheControllersPropertiesAfresh) {
    Boot(Server(ControllerWith(R"({"count": 4})", R"({"level": "RAID1", "drives": 2},
        {"level": "RAID1", "drives": 2})")));
    const auto copyback = [&](u32 targetId) {
        // The copyback bit is looked up in the supported mask, which loses it when the
        // controller's copyback is off or could not be read.
        return (rig.VirtualDisk(0, targetId).U32(SSPROP_METHOD_MASK_U32).value_or(0) & 0x1000000) !=
               0;
    };
    EXPECT_TRUE(copyback(0) && copyback(1));

    // Refuses a single request with code 3, so the walk after this one gets its answer without
    // ClearInterference.
    Refuse(SL_GET_CTRL_PROPERTIES, 3, 1);
    rig.Forget();
    rig.Discover();
    EXPECT_FALSE(copyback(0) || copyback(1));
    // One request was refused, yet each of the two drives logs it: the failure is shared just as a
    // result would be.
    EXPECT_THAT(rig.LogLines("failed to get the controller properties, rc=3"), SizeIs(2));
    EXPECT_THAT(rig.Requests(SL_GET_CTRL_PROPERTIES), SizeIs(1));

    rig.Discover();
    EXPECT_TRUE(copyback(0) && copyback(1));
    rig.controller(0).Change(
        [](Controller& controller) { controller.info.properties.copyBackDisabled = 1; });
    rig.Discover();
    EXPECT_FALSE(copyback(0) || copyback(1));
}

TEST_F(VirtualDisks, MirrorSetsRunOnAcrossSpansOnlyOnNewerControllers) {
    const auto controller = [](const std::string& model) {
        return ControllerWith(R"({"count": 9})", R"({"level": "RAID10", "drives": 8, "spans": 2})",
                              R"("model": ")" + model + R"(", )");
    };
    Boot(Server(controller("0x1F47") + "," + controller("0x1F16")));
    // Each span of four disks holds two mirrors. 0x1F47 numbers them 0 to 3 right through, while
    // 0x1F16 starts again at 0 in the second span. Disk 8 belongs to no drive.
    EXPECT_THAT(MirrorIds(0, 9), ElementsAre(0, 0, 1, 1, 2, 2, 3, 3, -1));
    EXPECT_THAT(MirrorIds(1, 9), ElementsAre(0, 0, 1, 1, 0, 0, 1, 1, -1));
}

TEST_F(VirtualDisks, MirrorsThatAreAllNumberedAreLeftAlone) {
    Boot(Server(ControllerWith(R"({"count": 4})", R"({"level": "RAID10", "drives": 4})")));
    // Numbering these four disks gives only 0 and 1, so a 7 that survives proves that it did not
    // run again.
    rig.Plant(SS_OBJ_ARRAY_DISK, rig.Disk(0, 0).With({{SSPROP_RAID10_MIRRORID_U32, 7}}));
    rig.Discover();
    EXPECT_THAT(MirrorIds(0, 4), ElementsAre(7, 0, 1, 1));
}

TEST_F(VirtualDisks, AControllerNeverNumbersAnotherControllersMirrors) {
    // The first controller's spare has no number, so its drive always looks unnumbered.
    Boot(Server(
        ControllerWith(R"({"count": 5})",
                       R"({"level": "RAID10", "members": [0, 1, 2, 3], "spares": [4]})") +
        "," +
        ControllerWith(R"({"count": 4})", R"({"level": "RAID10", "members": [2, 3, 0, 1]})")));
    EXPECT_THAT(MirrorIds(0, 4), ElementsAre(0, 0, 1, 1));
    // The members are listed as 2, 3, 0, 1, so disks 2 and 3 form mirror 0. Both controllers use
    // device ids 0 to 3, and numbering these disks by the first one's layout would give 0, 0, 1,
    // 1.
    EXPECT_THAT(MirrorIds(1, 4), ElementsAre(1, 1, 0, 0));
}

TEST_F(VirtualDisks, OversizedCountsAndCodesAreBounded) {
    // Each row spoils one reply with a count that is far too large or 0, or with filled bytes.
    // Discovery must still succeed and publish the drive, whatever values it then shows.
    const std::pair<SL_COMMAND, void (*)(Reply&)> rows[] = {
        {SL_GET_LD_LIST, [](Reply& r) { r.As<MR_LD_LIST>().ldCount = ~0U; }},
        {SL_GET_LD_INFO, [](Reply& r) { r.As<MR_LD_INFO>().ldConfig.params.spanDepth = 255; }},
        {SL_GET_LD_INFO, [](Reply& r) { r.As<MR_LD_INFO>().ldConfig.params.spanDepth = 0; }},
        {SL_GET_LD_INFO, [](Reply& r) { std::ranges::fill(r.data, 0xFF); }},
        {SL_GET_PD_IN_LD, [](Reply& r) { r.As<SL_PD_IN_LD_T>().count = ~0U; }},
        {SL_GET_PD_IN_LD, [](Reply& r) { r.As<SL_PD_IN_LD_T>().count = 0; }},
        {SL_GET_ALL_LDS_ALLOWED_OPERATION, [](Reply& r) { std::ranges::fill(r.data, 0xFF); }},
        {SL_LD_DISTRIBUTION, [](Reply& r) { std::ranges::fill(r.data, 0xFF); }},
        {SL_GET_PARTITION_INFO, [](Reply& r) { std::ranges::fill(r.data, 1); }},
    };
    for (const auto& row : rows) {
        Initialize(
            Server(ControllerWith(R"({"count": 4})", R"({"level": "RAID10", "drives": 4})")));
        AlterReply(row.first, row.second);
        EXPECT_EQ(rig.Discover().status, 0u) << "row " << &row - rows;
        EXPECT_TRUE(rig.VirtualDisk(0, 0)) << "row " << &row - rows;
    }
    // Relies on the loop's last row, whose partition reply has 1 in every byte, so a row added
    // after it would change the drive read here. The count stops at 16.
    EXPECT_EQ(rig.VirtualDisk(0, 0)[SSPROP_BOOT_PARTITION_COUNT_U32], 16);
}

using VirtualDiskReader = InternalsTest;

TEST_F(VirtualDiskReader, WorksWithoutAMapAnOperationsEntryOrAStoredController) {
    // Without a Discover the store holds no controller, so the reader has only the properties
    // given in drive.
    Initialize(Server(
        ControllerWith(R"({"count": 4})", R"({"level": "RAID10", "drives": 4, "targetId": 2})")));
    const HostSet drive(Set{{SSPROP_GLOBAL_CONTROLLERNUM_U32, 0},
                            {SSPROP_CONTROLLERNUM_U32, 0},
                            {SSPROP_CONTROLLER_MODEL_U32, 0x1F47},
                            {SSPROP_LOGICAL_DRIVE_NUMBER_U32, 2},
                            {SSPROP_DEVICEID_U32, 2}});
    EXPECT_EQ(sasmok::GetVdiskProps(drive, nullptr, nullptr, true), 0u);
    EXPECT_EQ(drive.Read()[SSPROP_CURRENT_METHOD_MASK_U32], 0x01C807B0);
    // With no operations entry passed in, the reader asks for this one drive's operations itself,
    // a reply of 8 bytes.
    EXPECT_THAT(rig.Requests(MR_DCMD_LD_GET_ALLOWED_OPS),
                ElementsAre(testing::Field(&RecordedRequest::dataSize, 8)));
    // Without a map no OS device is known for the drive, so there is none to ask about partitions.
    EXPECT_THAT(rig.Requests(SL_GET_PARTITION_INFO), IsEmpty());

    std::vector<sasmok::OwnedSet> children;
    EXPECT_EQ(sasmok::GetChildVdiskProps(drive, &children), 0u);
    ASSERT_THAT(children, SizeIs(2));
    // With no stored controller to give the allowed spans, 32 are counted for each drive: 241 + 2
    // * 32 + 1 = 306 for the second span.
    EXPECT_EQ(Set::Of(children[1].get())[SSPROP_LOGICAL_DRIVE_NUMBER_U32], 306);
}

}  // namespace
}  // namespace standin
