// The physical-disk reader with disks and controllers that are out of the ordinary.
#include <cstring>

#include "platform/host/disk_masks.h"
#include "sasmok/core/common_requests.h"
#include "sasmok/properties/physical_disk.h"
#include "standin/controllers/model/reconstruction.h"
#include "tests/support/internals_test.h"

namespace standin {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;

// One controller with one enclosure.
std::string With(const std::string& drives, const std::string& controller = R"("id": 0)") {
    // The controller text must hold at least one member, because a comma follows it directly.
    // With("{}") gives {"controllers": [{"id": 0, "enclosures": [{"drives": [{}]}]}]}.
    return R"({"controllers": [{)" + controller + R"(, "enclosures": [{"drives": [)" + drives +
           "]}]}]}";
}

RigOptions General(const std::string& key, const std::string& value) {
    return {.settings = {{"general", key, value}}};
}

class DiskReader : public PluginTest {
  protected:
    Set Disk(u32 deviceId) { return rig.Disk(0, deviceId); }
    // A missing mask comes back as an empty optional, which fails a comparison with a number.
    // Tests that write *Methods(id) need the mask to be there.
    std::optional<u32> Methods(u32 deviceId) {
        return Disk(deviceId).U32(SSPROP_CURRENT_METHOD_MASK_U32);
    }

    // Forgetting comes first, so that the requests, alerts and log lines a test reads next belong
    // to the new walk alone. A failed ASSERT leaves only this helper, and the calling test goes
    // on.
    void Rediscover() {
        rig.Forget();
        ASSERT_EQ(rig.Discover().status, 0u);
    }

    // The result of FindDrive is dereferenced, so deviceId must belong to a drive of controller 0.
    // The stored disk follows the change only when a later discovery reads it.
    void ChangeDrive(u16 deviceId, const std::function<void(Drive&)>& change) {
        rig.controller(0).Change(
            [&](Controller& controller) { change(*FindDrive(controller, deviceId)); });
    }

    // The alteration runs when a matching reply arrives, long after this call, so the lambda
    // copies what it needs. `alter` is a plain function pointer and takes only lambdas without
    // captures.
    static void AlterInfo(u16 deviceId, void (*alter)(MR_PD_INFO&)) {
        AlterReply(RequestMatch(SL_GET_PD_INFO).OnTarget(deviceId),
                   [=](Reply& reply) { alter(reply.As<MR_PD_INFO>()); });
    }
};

// The three counted drives are devices 0 to 2 and the spare by state is device 3. Device 2 is
// dedicated to the drive with target 5, while device 3 belongs to no drive.
TEST_F(DiskReader, SparesHaveNoFreeSpaceAndOnlyADedicatedOneNamesItsDrives) {
    Boot(With(
        R"({"count": 3}, {"state": "spare"})",
        R"("virtualDisks": [{"level": "RAID1", "slots": [0, 1], "targetId": 5, "spares": [2]}])"));
    for (const u32 spare : {2, 3}) {
        EXPECT_THAT(Disk(spare), HasProperties({{SSPROP_USED_SPACE_U64, 600'000'000'000},
                                                {SSPROP_FREE_SPACE_U64, 0}}));
        EXPECT_THAT(Disk(spare), Lacks({SSPROP_MEMBER_LOGICAL_DRIVE_U32}));
    }
    // The second partition entry must equal this set, so it carries the drive's number but no
    // offset or size. That entry is the spare's only tie to the drive, since the member property
    // is absent.
    const Set link{{SSPROP_OBJECT_TYPE_U32, 781}, {SSPROP_LOGICAL_DRIVE_NUMBER_U32, 5}};
    EXPECT_THAT(Disk(2).Sets(SSPROP_PARTITION_LIST_SDO), ElementsAre(testing::_, link));
    EXPECT_EQ(Disk(3)[SSPROP_PARTITION_COUNT_U32], 1);
}

// Devices 0 to 2 come from the first group, 3 is the offline one and 4 to 6 come from the last
// group. The RAID10 drive pairs 0 with 1 and 2 with 3. Bit 0x80 is what a disk loses when its
// drive cannot spare it: 0x83 with it, 3 without.
TEST_F(DiskReader, ADiskThatItsDriveDependsOnCannotBeTakenOffline) {
    Boot(With(R"({"count": 3, "allowedOps": true}, {"state": "offline", "allowedOps": true},
                 {"count": 3, "allowedOps": true})",
              R"("virtualDisks": [{"level": "RAID10", "slots": [0, 1, 2, 3]},
                 {"level": "RAID1", "slots": [4, 5], "targetId": 7,
                  "progress": {"recon": 9}, "adding": [6]}])"));
    EXPECT_EQ(Methods(0), 0x83u);  // its span is whole
    // Its partner, disk 3, is offline already, so taking this one too would leave their span
    // without a member.
    EXPECT_EQ(Methods(2), 3u);
    // The offline disk itself has 0x40 and 0x400 on top of 3, and 0x80 is not among them.
    EXPECT_EQ(Methods(3), 0x443u);
    EXPECT_EQ(Methods(4), 3u);  // under reconstruction
    // Disk 6 is not in the drive's slots and is only being added, yet it already names drive 7 and
    // is held to the same limits as the members.
    EXPECT_THAT(Disk(6), HasProperties({{SSPROP_CURRENT_METHOD_MASK_U32, 3},
                                        {SSPROP_MEMBER_LOGICAL_DRIVE_U32, 7}}));
}

// Two drives under reconstruction, each adding its own disk, beside a drive that is not. The disks
// of one walk share what it reads of the reconstructions; the next walk reads them again.
constexpr char kTwoReconstructions[] = R"("virtualDisks": [
    {"level": "RAID1", "slots": [0, 1], "targetId": 2},
    {"level": "RAID1", "slots": [2, 3], "targetId": 5, "progress": {"recon": 9}, "adding": [6]},
    {"level": "RAID1", "slots": [4, 5], "targetId": 7, "progress": {"recon": 9}, "adding": [7]}])";

// Nine drives give devices 0 to 8. Target 2 is left in peace, targets 5 and 7 are being
// reconstructed, and disk 8 belongs to no drive.
TEST_F(DiskReader, EachDiskOfAWalkIsJudgedByItsOwnDrivesReconstruction) {
    Boot(With(R"({"count": 9, "allowedOps": true})",
              std::string(R"("id": 0, )") + kTwoReconstructions));
    for (const u32 free : {0, 1}) EXPECT_EQ(*Methods(free) & DISK_MAKE_OFFLINE, DISK_MAKE_OFFLINE);
    for (const u32 reconfigured : {2, 3, 4, 5}) EXPECT_EQ(Methods(reconfigured), 3u);
    // Disks 6 and 7 must name different drives. A reader that took the first reconstruction it
    // found for every disk would give 5 for both.
    EXPECT_THAT(Disk(6), HasProperties({{SSPROP_CURRENT_METHOD_MASK_U32, 3},
                                        {SSPROP_MEMBER_LOGICAL_DRIVE_U32, 5}}));
    EXPECT_THAT(Disk(7), HasProperties({{SSPROP_CURRENT_METHOD_MASK_U32, 3},
                                        {SSPROP_MEMBER_LOGICAL_DRIVE_U32, 7}}));
    EXPECT_THAT(Disk(8), Lacks({SSPROP_MEMBER_LOGICAL_DRIVE_U32}));

    // These are the steps of Rediscover(), but here a failed ASSERT ends the test itself. Without
    // the Forget, the requests of the boot would be counted below as well.
    rig.Forget();
    ASSERT_EQ(rig.Discover().status, 0u);
    // A request without a target is listed as 0xFFFF rather than dropped, so that it spoils the
    // comparison below.
    const auto targets = [&] {
        std::vector<u16> read;
        for (const RecordedRequest& request : rig.Requests(SL_GET_RECONSTRUCTION_INFO)) {
            read.push_back(request.target.value_or(0xFFFF));
        }
        return read;
    };
    // Ten askers that each read all three drives would make 30 requests, and sharing leaves 3.
    // Target 2 is among them because only the answer tells that it is not being reconstructed.
    EXPECT_THAT(targets(), ElementsAre(2, 5, 7)) << "once each, for the controller and 9 disks";

    // Once the reconstructions are over, the drives may lose a member again.
    rig.controller(0).Change([](Controller& controller) {
        for (const u8 targetId : {5, 7}) CompleteReconstruction(controller, targetId);
    });
    Rediscover();
    // Disks 6 and 7 are in the list because the finished reconstruction has made them ordinary
    // members, which may go offline like the others.
    for (const u32 member : {2, 3, 4, 5, 6, 7}) {
        EXPECT_EQ(*Methods(member) & DISK_MAKE_OFFLINE, DISK_MAKE_OFFLINE) << member;
    }
}

// The refusal is meant for one request only. The failure has to be remembered for the rest of the
// walk: a retry for one of the disks would succeed and give that disk another answer than its
// neighbours.
TEST_F(DiskReader, AFailedReadingOfTheReconstructionsFailsForEveryDisk) {
    Boot(With(R"({"count": 9, "allowedOps": true})",
              std::string(R"("id": 0, )") + kTwoReconstructions));
    rig.Forget();
    // The controller asks first, and the walk's virtual disks have their own list.
    rig.controller(0).Refuse(SL_GET_LD_LIST, MFI_STAT_INVALID_CMD, 1);
    ASSERT_EQ(rig.Discover().status, 0u);
    // Without the list there are no targets to ask about, so the walk goes without these requests
    // altogether.
    EXPECT_THAT(rig.Requests(SL_GET_RECONSTRUCTION_INFO), IsEmpty());
    // One is the refused request and the other is the walk's own reading of its virtual disks,
    // which succeeds.
    EXPECT_EQ(rig.Requests(SL_GET_LD_LIST).size(), 2u);
    // A failed reading counts as no reconstruction, so these members keep the offline method that
    // the test before this one saw withheld.
    for (const u32 member : {2, 3, 4, 5}) {
        EXPECT_EQ(*Methods(member) & DISK_MAKE_OFFLINE, DISK_MAKE_OFFLINE) << member;
    }
    // Disks 6 and 7 are tied to their drives by the reconstruction alone, so with its reading lost
    // they name no drive.
    EXPECT_THAT(Disk(6), Lacks({SSPROP_MEMBER_LOGICAL_DRIVE_U32}));
    // The six online members 0 to 5 log it twice, disks 6 to 8 once and the controller once: 12 +
    // 3 + 1 = 16.
    EXPECT_THAT(Disk(7), Lacks({SSPROP_MEMBER_LOGICAL_DRIVE_U32}));
    // The controller and each of the nine disks are told, twice for an online member.
    EXPECT_EQ(rig.LogLines("IsReconstruction: exit, failed to get vd list").size(), 1u + 9 + 6);
    // All 16 failures above come from a single call, which shows that the failed result is shared
    // and not fetched again.
    EXPECT_EQ(rig.LogLines("IsReconstruction: calling storlib for vd list").size(), 1u);
}

// The drive is the same in all three boots, so whatever differs in the results comes from the
// controller's model, flags and defaults.
TEST_F(DiskReader, TheControllerDecidesAboutConversionAndInstantErase) {
    const std::string drive = R"({"ISECapable": true, "allowedOps": true})";
    Boot(With(drive,
              R"("model": "0x1FCB", "flags": {"supportJBOD": true,
           "supportCryptoErase": true}, "defaults": {"enableJBOD": 1})"));
    EXPECT_THAT(Disk(0), HasProperties({{SSPROP_CURRENT_METHOD_MASK_U32, 0x400013},
                                        {SSPROP_ISE_CAPABLE_U32, 1}}));

    Boot(With(drive,
              R"("model": "0x1FCB", "flags": {"supportJBOD": true,
           "supportCryptoErase": false}, "defaults": {"enableJBOD": 0})"));
    // This is 0x400013 without 0x400000. The drive still calls itself ISECapable, but with the
    // controller's flag off the property is left out rather than set to 0.
    EXPECT_EQ(Methods(0), 0x13u);
    EXPECT_THAT(Disk(0), Lacks({SSPROP_ISE_CAPABLE_U32}));

    // The mask is 0x400013 again, this time without supportJBOD, through makeEPD and the
    // personality.
    Boot(With(drive, R"("model": "0x1AE0", "flags": {"makeEPD": true}, "personality": true)"));
    EXPECT_EQ(Methods(0), 0x400013u);
}

TEST_F(DiskReader, ALockedForeignDiskShowsItsKeyIdUntilItIsUnlocked) {
    Boot(With(
        R"({"security": {"fdeCapable": 1, "secured": 1, "locked": 1, "foreign": 1,
           "fdeType": 2, "keyId": "rack-7"}})"));
    EXPECT_THAT(Disk(0), HasProperties({{SSPROP_ATTRIBUTES_MASK_U32, 0x2E400},
                                        {SSPROP_FDE_TYPE_U32, 2},
                                        {SSPROP_SECURITY_KEY_ID_STRING, "rack-7"}}));
    // The key id has 6 characters, yet the property takes 256 bytes, so its size does not follow
    // the text.
    EXPECT_EQ(Disk(0).Size(SSPROP_SECURITY_KEY_ID_STRING), 256u);
    // The key id may be shown as a property but must not be written to the log.
    EXPECT_FALSE(rig.Logged("rack-7"));

    ChangeDrive(0, [](Drive& drive) { drive.security.locked = 0; });
    Rediscover();
    // Only 0x20000 goes with the lock: 0x2E400 - 0x20000 = 0xE400. The drive is still secured and
    // foreign, and the other bits stay.
    EXPECT_EQ(Disk(0)[SSPROP_ATTRIBUTES_MASK_U32], 0xE400);
}

// Each of the five drives has a fault of its own and raises one alert, in slot order. Drive 2 is
// neither certified nor supported, and only the alert for the unsupported drive, 0x8A3, is raised.
TEST_F(DiskReader, FaultsAreReportedByTheFirstDiscoveryOnly) {
    Boot(With(
             R"({"state": "bad"}, {"notCertified": true},
               {"notCertified": true, "notSupported": true},
                 {"interface": "sata", "media": "ssd", "reportedMedia": "hdd"},
                  {"predictedFailures": 2})"),
         General("NonZarnCertifiedFlag", "yes"));
    const auto slot = [](u32 number) { return Set{{SSPROP_SLOT_U32, number}}; };
    EXPECT_THAT(rig.Notifications(),
                ElementsAre(Alert(0x800, slot(0)), Alert(0x937, slot(1)), Alert(0x8A3, slot(2)),
                            Alert(0x94E, slot(3)), Alert(0x82E, slot(4))));
    // The drive is an SSD that reports itself as a hard disk. The stored type is 2, the value that
    // the SSDs in physical_disk_test.cpp have, and the contradiction shows in alert 0x94E only.
    EXPECT_EQ(Disk(3)[SSPROP_MEDIA_TYPE_U32], 2);

    // The faults are all still there at the second discovery. It must store the same disks, marks
    // included, and yet raise nothing.
    const std::vector<Set> disks = rig.Objects(SS_OBJ_ARRAY_DISK);
    Rediscover();
    EXPECT_THAT(rig.Alerts(), IsEmpty());
    EXPECT_EQ(rig.Objects(SS_OBJ_ARRAY_DISK), disks);
}

// With the setting at "no" the alert 0x937 is not raised and the status is 2, as for a sound disk.
// The mark remains: 0x3400 is the 0x2400 of an ordinary unused disk plus 0x1000.
TEST_F(DiskReader, TheAdministratorCanTolerateUncertifiedDrives) {
    Boot(With(R"({"notCertified": true})"), General("NonZarnCertifiedFlag", "no"));
    EXPECT_THAT(Disk(0),
                HasProperties({{SSPROP_STATUS_U32, 2}, {SSPROP_ATTRIBUTES_MASK_U32, 0x3400}}));
    EXPECT_THAT(rig.Alerts(), IsEmpty());
}

// One warning leads to two alerts, 0x988 and the 0x82E that other drives with predicted failures
// raise. The flag in the attributes is 0x800: 0x2400 + 0x800 = 0x2C00.
TEST_F(DiskReader, AnNvmeDriveThatPredictsItsFailureStaysFlagged) {
    Boot(With(R"({"interface": "nvme", "media": "ssd", "criticalWarning": 1})"));
    const Set flagged{{SSPROP_STATUS_U32, 3}, {SSPROP_ATTRIBUTES_MASK_U32, 0x2C00}};
    const Set slot{{SSPROP_SLOT_U32, 0}};
    EXPECT_THAT(Disk(0), HasProperties(flagged));
    EXPECT_THAT(rig.Notifications(), ElementsAre(Alert(0x988, slot), Alert(0x82E, slot)));

    Rediscover();
    EXPECT_THAT(Disk(0), HasProperties(flagged));
    // A sound unused NVMe drive on a RAID controller has 0x4400013, and 0x10 is the bit that is
    // gone here.
    EXPECT_EQ(Methods(0), 0x4400003u);  // no longer fit to be a spare
    EXPECT_THAT(rig.Notifications(), testing::Contains(Alert(0x988, slot, {"XX0PN0011234567A00"})));
}

// The threshold is 10, so a drive with 11 left starts just above it. The failed drive gets no life
// property at all, and the one without a life page is marked as such.
TEST_F(DiskReader, LifeIsReadWeeklyAndNotFromAFailedDrive) {
    Boot(With(
             R"({"media": "ssd", "lifeRemaining": 11},
               {"media": "ssd", "state": "bad"}, {"media": "ssd", "lifePage": false})"),
         General("RRWEThresholdSasSata", "10"));
    EXPECT_THAT(Disk(1), Lacks({SSPROP_LIFE_REMAINING_U32}));
    EXPECT_EQ(Disk(2)[SSPROP_NO_LIFE_PAGE_U8], 1);

    // The drive changes at once, but the stored 11 must last until a week has passed since the
    // reading at boot.
    ChangeDrive(0, [](Drive& drive) { drive.health.lifeRemaining = 10; });
    rig.Advance(7 * 24h - 1s);
    Rediscover();
    EXPECT_EQ(Disk(0)[SSPROP_LIFE_REMAINING_U32], 11);
    // Exactly seven days are now over, which is enough for a new reading. The discovery one second
    // earlier must not have restarted the week.
    rig.Advance(1s);
    Rediscover();
    EXPECT_EQ(Disk(0)[SSPROP_LIFE_REMAINING_U32], 10);
    // Reaching the threshold is enough for the alert: 10 raises it, and 11 did not.
    EXPECT_THAT(rig.Alerts(), ElementsAre(0x982));
}

// The value is 1 with the cache on and 2 with it off. The SSD keeps 0xFFFFFFFF, the value of a
// disk whose cache is not read.
TEST_F(DiskReader, TheWriteCacheOfNonRaidHardDisksIsRead) {
    Boot(With(
        R"({"state": "nonRaid"}, {"state": "nonRaid", "interface": "sata",
           "writeCache": true}, {"state": "nonRaid", "media": "ssd"})"));
    EXPECT_EQ(Disk(0)[SSPROP_DISK_WRITE_CACHE_U32], 2);
    EXPECT_EQ(Disk(1)[SSPROP_DISK_WRITE_CACHE_U32], 1);
    EXPECT_EQ(Disk(2)[SSPROP_DISK_WRITE_CACHE_U32], 0xFFFFFFFF);
}

// The drive keeps its device id and changes only its slot, so the second discovery has to match it
// with the stored disk and carry the identity over.
TEST_F(DiskReader, TheIdentityIsReadOnceAndFollowsTheDrive) {
    Boot(With(R"({"serial": "MOVER", "partId": "OWN"})"));
    ChangeDrive(0, [](Drive& drive) { drive.slot = 9; });
    Rediscover();
    // Rediscover() forgot the requests of the boot, so any pass-through found here would be a
    // second reading of the identity.
    EXPECT_THAT(rig.Requests(RequestMatch(SL_SCSI_PASSTHRU).OnTarget(0)), IsEmpty());
    EXPECT_THAT(rig.Object(SS_OBJ_ARRAY_DISK, {{SSPROP_SLOT_U32, 9}}),
                HasProperties({{SSPROP_SERIAL_NUMBER_STRING, "MOVER"},
                               {SSPROP_TRID_STRING, "OWN"},
                               {SSPROP_VENDOR_STRING, "EXAMPLE"}}));
}

// All three drives get the new revision, but only the supported SAS drive shows it. The SATA drive
// and the unsupported one keep the R100 of the first reading.
TEST_F(DiskReader, ARediscoveryTakesASasDrivesNewRevisionFromTheController) {
    Boot(With(R"({}, {"interface": "sata"}, {"notSupported": true})"));
    for (const u16 deviceId : {0, 1, 2}) {
        ChangeDrive(deviceId, [](Drive& drive) { drive.identity.revision = "R200"; });
    }
    Rediscover();
    EXPECT_THAT(Disk(0), HasProperties({{SSPROP_FIRMWARE_REVISION_STRING, "R200"},
                                        {SSPROP_PRODUCT_VENDOR_STRING, "EXAMPLE MEDIA"}}));
    EXPECT_EQ(Disk(1)[SSPROP_FIRMWARE_REVISION_STRING], "R100");
    EXPECT_EQ(Disk(2)[SSPROP_FIRMWARE_REVISION_STRING], "R100");
}

// Both drives have 0 for their addresses. If equal empty addresses counted as a match, the second
// disk would take over the serial FIRST from the first.
TEST_F(DiskReader, DisksWithoutAnAddressAreNotTakenForEachOther) {
    Boot(With(
        R"({"serial": "FIRST", "sasAddresses": [0, 0]},
           {"serial": "SECOND", "sasAddresses": [0, 0], "partId": "OWN"})"));
    EXPECT_THAT(Disk(1), HasProperties({{SSPROP_SAS_ADDRESS_STRING, ""},
                                        {SSPROP_SERIAL_NUMBER_STRING, "SECOND"},
                                        {SSPROP_TRID_STRING, "OWN"}}));
}

// Initialize() comes instead of Boot() so that the refusals and altered records are in place
// before the first discovery reads any identity.
TEST_F(DiskReader, ASilentDriveIsNamedFromTheFirmwaresUnterminatedTexts) {
    Initialize(With(
        R"({}, {"interface": "sata"}, {"interface": "sata",
           "notSupported": true}, {"bridge": true})",
        R"("model": "0x1F15")"));
    // With both pass-through commands refused the drives cannot speak for themselves, and the
    // controller's MR_PD_INFO is the source left for their texts.
    Refuse(SL_SCSI_PASSTHRU, MFI_STAT_INVALID_CMD);
    Refuse(SL_STP_PASSTHRU, MFI_STAT_INVALID_CMD);
    // No terminating zero is left in the inquiry data, so the reader must stop at each field's
    // width: 8 characters for the vendor, 16 for the product and 4 for the revision.
    AlterInfo(
        0, [](MR_PD_INFO& info) { std::memset(&info.inquiryData, 'x', sizeof info.inquiryData); });
    // Blanks count as no text. The SATA drive then gets the vendor "ATA", and its serial number is
    // left out.
    AlterInfo(
        1, [](MR_PD_INFO& info) { std::memset(&info.inquiryData, ' ', sizeof info.inquiryData); });
    // The literal is split because c, d, e and f are hexadecimal digits and would otherwise join
    // the escape \xE9. The copy takes exactly 8 bytes and no terminator; the blank and the byte
    // 0xE9 are dropped, which leaves "abcdef".
    AlterInfo(3, [](MR_PD_INFO& info) {
        std::memcpy(info.bridgeVendor,
                    " ab\xE9"
                    "cdef",
                    8);
        std::memset(info.bridgeProductIdentification, 'p', 16);
        std::memset(info.bridgeProductRevisionLevel, ' ', 4);
    });
    rig.Discover();

    EXPECT_THAT(Disk(0), HasProperties({{SSPROP_VENDOR_STRING, "xxxxxxxx"},
                                        {SSPROP_PRODUCT_VENDOR_STRING, "xxxxxxxx"},
                                        {SSPROP_FIRMWARE_REVISION_STRING, "xxxx"},
                                        {SSPROP_PRODUCT_ID_STRING, std::string(16, 'x')},
                                        {SSPROP_SERIAL_NUMBER_STRING, std::string(20, 'x')}}));
    EXPECT_EQ(Disk(1)[SSPROP_VENDOR_STRING], "ATA");
    EXPECT_THAT(Disk(1), Lacks({SSPROP_SERIAL_NUMBER_STRING}));
    EXPECT_THAT(Disk(2), Lacks({SSPROP_VENDOR_STRING}));
    EXPECT_THAT(Disk(3), HasProperties({{SSPROP_BUS_PROTOCOL_U32, 7},
                                        {SSPROP_BRIDGE_VENDOR_STRING, "abcdef"},
                                        {SSPROP_BRIDGE_PRODUCT_ID_STRING, std::string(16, 'p')}}));
    EXPECT_THAT(Disk(3), Lacks({SSPROP_BRIDGE_REVISION_STRING}));
}

// What the walks never hand to the reader, or do not show of its answer.
class DiskReaderAlone : public InternalsTest {
  protected:
    // Gives the tests a genuine record to start from, so that they can spoil one field at a time.
    // EXPECT is used because ASSERT cannot stand in a function that returns a value.
    static MR_PD_INFO InfoOf(u16 deviceId) {
        MR_PD_INFO info;
        EXPECT_EQ(sasmok::GetPDInfo(deviceId, 0, &info), 0u);
        return info;
    }

    // Calls the reader directly with the properties a walk would have set. What it wrote is kept
    // in `disk` whatever the status, so a test can check how far a failed reading got.
    u32 Read(u32 deviceId, const MR_PD_INFO* info, const Set& more = {}) {
        // The four properties are laid over `more`, so a caller can add others but cannot replace
        // these.
        const HostSet set(more.With({{SSPROP_GLOBAL_CONTROLLERNUM_U32, 0},
                                     {SSPROP_CONTROLLERNUM_U32, 0},
                                     {SSPROP_CONTROLLER_MODEL_U32, 0x1F47},
                                     {SSPROP_DEVICEID_U32, deviceId}}));
        const u32 status = sasmok::GetAdiskProps(set, info);
        disk = set.Read();
        // Alerts may still be on their way when the reader returns, and the tests look at them
        // right after Read().
        rig.WaitUntilIdle();
        return status;
    }

    Set disk;
    const Set unknown{{SSPROP_STATE_U64, 0},
                      {SSPROP_STATUS_U32, 1},
                      {SSPROP_CURRENT_METHOD_MASK_U32, 0},
                      {SSPROP_METHOD_MASK_U32, 0}};
};

// Device 77 does not exist, and there is no record for it either. What the reader can still tell
// is the place: the enclosure's connector 1 becomes channel 1, and 0x600D joins the nexus list
// once an enclosure is found.
TEST_F(DiskReaderAlone, WithoutARecordTheDiskIsUnknownButPlaced) {
    Boot(
        R"({"controllers": [{"model": "0x1F41", "enclosures": [{"connector": 1,
           "drives": [{}]}]}]})");
    EXPECT_EQ(Read(77, nullptr), 256u);
    EXPECT_THAT(disk, HasProperties(unknown.With(
                          {{SSPROP_CHANNEL_U32, 0},
                           {SSPROP_NEXUS_LIST_U32, std::vector<u32>{0x6018, 0x6009, 0x60EA}}})));

    // Discovery assigns the index, so it is taken from the stored enclosure and not assumed.
    const Set enclosure = rig.Objects(SS_OBJ_ENCLOSURE).at(0);
    EXPECT_EQ(Read(77, nullptr,
                   {{SSPROP_ENCLOSUREID_U32, 0},
                    {SSPROP_ENCLOSURE_INDEX_U32, enclosure[SSPROP_ENCLOSURE_INDEX_U32]}}),
              0u);
    EXPECT_THAT(disk,
                HasProperties(unknown.With(
                    {{SSPROP_CHANNEL_U32, 1},
                     {SSPROP_NEXUS_LIST_U32, std::vector<u32>{0x6018, 0x6009, 0x600D, 0x60EA}}})));

    // The stored disk is found, but no enclosure has that index.
    EXPECT_EQ(Read(0, nullptr, {{SSPROP_ENCLOSUREID_U32, 0}, {SSPROP_ENCLOSURE_INDEX_U32, 999}}),
              256u);
    // An enclosure that cannot be found is treated like one that was not named: channel 0, as in
    // the first reading.
    EXPECT_THAT(disk, HasProperties(unknown.With({{SSPROP_CHANNEL_U32, 0}})));
}

TEST_F(DiskReaderAlone, WithoutTheConfigurationTheDiskIsUnknownAndOffersNothing) {
    Initialize(With("{}"));
    Refuse(SL_READ_CONFIG, MFI_STAT_DEVICE_NOT_FOUND);
    const MR_PD_INFO info = InfoOf(0);
    // The missing configuration does not fail the reading. It returns 0 with an unknown disk, and
    // the trouble is told by the alert.
    EXPECT_EQ(Read(0, &info, {{SSPROP_ENCLOSUREID_U32, 0}}), 0u);
    EXPECT_THAT(disk, HasProperties(unknown));
    EXPECT_THAT(rig.Alerts(), ElementsAre(0x8D9));
}

// The record claims membership while the configuration has no virtual disk. Both readings end with
// 2053, but an online disk gets no state, whereas an offline one has its state and methods written
// first.
TEST_F(DiskReaderAlone, AMemberThatNoArrayHolds) {
    Boot(With("{}"));
    MR_PD_INFO info = InfoOf(0);
    info.state.ddf.pdType.inVD = 1;
    EXPECT_EQ(Read(0, &info), 2053u);
    EXPECT_THAT(disk, Lacks({SSPROP_STATE_U64}));

    // The record is used again, so inVD is still 1 and only the firmware state differs from the
    // first reading.
    info.fwState = MR_PD_STATE_OFFLINE;
    EXPECT_EQ(Read(0, &info), 2053u);
    EXPECT_THAT(disk, HasProperties({{SSPROP_STATE_U64, 8},
                                     {SSPROP_STATUS_U32, 4},
                                     {SSPROP_CURRENT_METHOD_MASK_U32, 3},
                                     {SSPROP_METHOD_MASK_U32, 0}}));
}

TEST_F(DiskReaderAlone, OversizedCountsStayInsideTheirRecords) {
    Boot(With(R"({"count": 3})",
              R"("virtualDisks": [{"level": "RAID1", "slots": [0, 1], "spares": [2]}])"));
    AlterReply(SL_READ_CONFIG, [](Reply& reply) {
        // The offsets below need the whole configuration, so shorter replies are passed on as they
        // are.
        if (reply.data.size() < MR_CONFIG_DATA_NOMINAL_SIZE) return;
        reply.As<MR_CONFIG_DATA>().sparesCount = 0xFFFF;
        // The array follows a header of 32 bytes and takes 288, the drive takes the next 256, and
        // the spare starts at 32 + 288 + 256 = 576. This holds only for one array and one drive.
        reply.As<MR_ARRAY>(32).numDrives = 255;
        reply.As<MR_LD_CONFIG>(32 + 288).params.spanDepth = 255;
        reply.As<MR_SPARE>(32 + 288 + 256).arrayCount = 255;
    });
    // Disk 1 is a member and disk 2 the spare, so the raised counts are met on both ways through
    // the configuration.
    for (const u16 deviceId : {1, 2}) {
        const MR_PD_INFO info = InfoOf(deviceId);
        EXPECT_EQ(Read(deviceId, &info), 0u);
        EXPECT_LE(disk.U32(SSPROP_PARTITION_COUNT_U32), 36u);
    }
    MR_PD_INFO info;
    std::memset(&info, 0xFF, sizeof info);
    EXPECT_EQ(Read(0, &info), 2050u);  // a spare, and no answer to ATA commands
}

}  // namespace
}  // namespace standin
