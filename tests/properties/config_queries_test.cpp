/*
 * Asks the query functions about one simulated controller, described in JSON, whose firmware
 * replies can be altered or refused. A test starts the controller, passes a property set or a
 * device number, and compares the returned status as well as the output arguments. Some answers
 * come from the set itself or from objects in the rig's store, others from firmware requests, and
 * several tests pin down which source was used. Output variables often keep their earlier value
 * between calls, so that an untouched or a reset one shows.
 */
#include "sasmok/properties/config_queries.h"

#include "sasmok/core/common_requests.h"
#include "tests/support/internals_test.h"

namespace standin {
namespace {

using sasmok::MemberKinds;
using testing::ElementsAre;

class ConfigQueries : public InternalsTest {
  protected:
    // The two lists are JSON without their brackets. Device ids count from 0.
    void Start(const std::string& drives, const std::string& virtualDisks = "") {
        Initialize(R"({"controllers": [{"enclosures": [{"drives": [)" + drives +
                   R"(]}], "virtualDisks": [)" + virtualDisks + "]}]}");
    }

    static HostSet Object(u32 type, u32 deviceId) {
        return HostSet(Set{{SSPROP_OBJECT_TYPE_U32, type},
                           {SSPROP_CONTROLLERNUM_U32, 0},
                           {SSPROP_DEVICEID_U32, deviceId}});
    }

    // The status 12 comes back from a query that gives up on the disk. A query that skips the disk
    // still returns 0, so the two cases can be told apart.
    static void FailDiskRead(u16 deviceId) {
        Refuse(RequestMatch(SL_GET_PD_INFO).OnTarget(deviceId), 12);
    }
};

// The three numbers are protocol, media and sector size. Members that differ give 15 for the
// protocol and 3 for the media, and one drive whose own two media entries disagree gives 3 as
// well. An unknown reported media, 5 here, turns the media to 0 although the other member is
// known. Pulled and failed drives are left out; when none remains the answer is 0, 0 and 512, even
// if the failed ones have 4096-byte blocks.
TEST_F(ConfigQueries, AVirtualDiskIsWhatItsWorkingMembersAre) {
    const struct {
        const char* drives;
        MemberKinds kinds;
    } rows[] = {
        {R"({}, {"interface": "sata", "media": "ssd"})", {15, 3, 512}},
        {R"({"count": 2, "interface": "nvme", "blockSize": 4096})", {9, 2, 4096}},
        {R"({"count": 2, "bridge": true})", {7, 1, 512}},
        {R"({"count": 2, "interface": "sata", "media": "ssd", "reportedMedia": "hdd"})",
         {7, 3, 512}},
        {R"({}, {"reportedMedia": 5})", {8, 0, 512}},
        {R"({"pulled": true}, {"media": "ssd"})", {8, 2, 512}},
        {R"({"count": 2, "state": "failed", "blockSize": 4096})", {0, 0, 512}},
    };
    // Both members are device ids 0 and 1, so a row must describe two drives.
    for (const auto& row : rows) {
        Start(row.drives, R"({"level": "RAID1", "members": [0, 1]})");
        EXPECT_EQ(sasmok::GetVirtualDiskProtocol(Object(SS_OBJ_VIRTUAL_DISK, 0)), row.kinds)
            << row.drives;
    }
}

// The controller has no virtual disk and its one drive has default values, so 7, 2 and 4096 can
// come only from the set or the store.
TEST_F(ConfigQueries, KnownMembersAreNotAskedAgain) {
    Start("{}");
    const Set keys =
        rig.Plant(SS_OBJ_VIRTUAL_DISK,
                  {{SSPROP_GLOBAL_CONTROLLERNUM_U32, 0}, {SSPROP_LOGICAL_DRIVE_NUMBER_U32, 0}},
                  rig.Plant(SS_OBJ_CONTROLLER, {{SSPROP_GLOBAL_CONTROLLERNUM_U32, 0}}));
    // The first query finds all three values in its own set. The second passes bare keys and needs
    // the stored object, which is planted with the values just before it.
    const Set known = keys.With(
        {{SSPROP_BUS_PROTOCOL_U32, 7}, {SSPROP_MEDIA_TYPE_U32, 2}, {SSPROP_SECTOR_SIZE_U32, 4096}});
    EXPECT_EQ(sasmok::GetVirtualDiskProtocol(HostSet(known)), (MemberKinds{7, 2, 4096}));
    rig.Plant(SS_OBJ_VIRTUAL_DISK, known);
    EXPECT_EQ(sasmok::GetVirtualDiskProtocol(HostSet(keys)), (MemberKinds{7, 2, 4096}));
}

// Disk 1 is a member of the drive under reconstruction, disk 3 is being added to it and disk 4 has
// no part in it. The first flag is true for the member alone and the second for the new disk
// alone.
TEST_F(ConfigQueries, AReconstructionInvolvesItsMembersAndAddsItsNewDisks) {
    Start(R"({"count": 5})", R"({"level": "RAID0", "members": [0]},
        {"level": "RAID1", "members": [1, 2], "targetId": 6, "adding": [3]})");
    // The reply claims 255 new disks although one is being added. Disk 3 must still be found and
    // disk 4 must not.
    rig.controller(0).Alter(SL_GET_RECONSTRUCTION_INFO,
                            [](Reply& reply) { reply.As<MR_RECON>().newPdCount = 255; });
    bool flag = false;
    u32 drive = 99;
    for (const u32 disk : {1, 3, 4}) {
        const HostSet set = Object(SS_OBJ_ARRAY_DISK, disk);
        EXPECT_EQ(sasmok::IsReconstruction(set, &flag, nullptr, nullptr, nullptr), 0u);
        EXPECT_EQ(flag, disk == 1);
        EXPECT_EQ(sasmok::IsReconstruction(set, nullptr, &flag, nullptr, &drive), 0u);
        EXPECT_EQ(flag, disk == 3);
        // The third flag belongs to controllers. Asking for it with an array disk fails.
        EXPECT_EQ(sasmok::IsReconstruction(set, nullptr, nullptr, &flag, nullptr), 0xFFFFFFFF);
    }
    // The drive number is the target id 6, not the position 1 in the list. Disk 4, asked last, has
    // left it alone.
    EXPECT_EQ(drive, 6u);

    const HostSet controller = Object(SS_OBJ_CONTROLLER, 0);
    EXPECT_EQ(sasmok::IsReconstruction(controller, nullptr, nullptr, &flag, nullptr), 0u);
    EXPECT_TRUE(flag);
    // With the list refused, the firmware's status is handed on and the flag is cleared, not left
    // true from the call before.
    Refuse(SL_GET_LD_LIST, 3);
    EXPECT_EQ(sasmok::IsReconstruction(controller, nullptr, nullptr, &flag, nullptr), 3u);
    EXPECT_FALSE(flag);
}

// Array 0 holds drives 0 and 1 with drive 4 as its own spare; array 1 holds drives 2 and 3, and 3
// is rebuilding. So array 1 has an offline member and array 0 has protection. Drive 5 is a spare
// that belongs to neither array, and it does not make array 1 count as protected.
TEST_F(ConfigQueries, OfflineMembersAndSparesCountOnlyForTheirOwnArray) {
    Start(
        R"({"count": 3}, {"state": "rebuild"}, {}, {"state": "spare"})",
        R"({"level": "RAID1", "members": [0, 1], "spares": [4]}, {"level": "RAID1", "members": [2, 3]})");
    sasmok::Reply<MR_CONFIG_DATA> config;
    ASSERT_EQ(sasmok::ReadConfig(0, &config), 0u);
    bool covered = false;
    for (const u8 i : {0, 1}) {
        const HostSet disk(Set{{SSPROP_ARRAY_REF_U32, i}});
        EXPECT_EQ(sasmok::DoesSpanAlreadyHaveOfflineDrives(disk, config), i == 1);
        EXPECT_EQ(sasmok::IsLogicalDriveAlreadyProtected(0, i, &covered), 0u);
        EXPECT_EQ(covered, i == 0);
    }
    // Target 9 does not exist, which is an error and not the answer "unprotected".
    EXPECT_EQ(sasmok::IsLogicalDriveAlreadyProtected(0, 9, &covered), 12u);
}

TEST_F(ConfigQueries, ConfiguredDisksAndGlobalSparesAreCounted) {
    Start(
        R"({"count": 5}, {"count": 2, "state": "spare"})",
        R"({"level": "RAID1", "members": [0, 1], "spares": [2]}, {"level": "passThrough", "members": [3]})");
    u32 count = 0;
    EXPECT_EQ(sasmok::GetConfiguredPDCount(0, &count), 0u);
    EXPECT_EQ(count, 5u);
    // The count of 5 is held against the second argument. Equal is still accepted, one less is
    // refused with 2050.
    EXPECT_EQ(sasmok::CheckGlobalHotSpareLimit(0, 4), 2050u);
    EXPECT_EQ(sasmok::CheckGlobalHotSpareLimit(0, 5), 0u);

    // An unreadable array member just drops out of the count, from 5 to 4, but an unreadable spare
    // such as drive 6 ends the call with its status. A refused disk list becomes 2050 whatever the
    // firmware's own status was.
    FailDiskRead(0);
    EXPECT_EQ(sasmok::GetConfiguredPDCount(0, &count), 0u);
    EXPECT_EQ(count, 4u);
    FailDiskRead(6);
    EXPECT_EQ(sasmok::GetConfiguredPDCount(0, nullptr), 12u);
    Refuse(SL_GET_PD_LIST, 3);
    EXPECT_EQ(sasmok::GetConfiguredPDCount(0, &count), 2050u);
}

TEST_F(ConfigQueries, MixingComesFromTheSetOrTheFirmware) {
    Initialize(R"({"controllers": [{"flags": {"allowMixSSDHDDInLD": true}}]})");
    sasmok::PDMixCapability mix{};
    // The mask's two low bits change places in the result: 2 gives 1 and 1 gives 2. Higher bits
    // are ignored, so 7 gives 3.
    for (const auto& [mask, expected] : {std::pair{0, 0u}, {2, 1u}, {1, 2u}, {7, 3u}}) {
        const HostSet set(Set{{SSPROP_CONTROLLERNUM_U32, 0}, {SSPROP_PDMIX_MASK_U32, mask}});
        EXPECT_EQ(sasmok::GetControllerPDMixCapabilities(set, 0, &mix), 0u);
        EXPECT_EQ(mix, expected);
    }
    // A set without the mask is an error that leaves the last result, 3, in place. A null set
    // sends the question to the firmware instead, and a refusal there resets the result to 0.
    EXPECT_EQ(sasmok::GetControllerPDMixCapabilities(Object(SS_OBJ_CONTROLLER, 0), 0, &mix), 256u);
    EXPECT_EQ(mix, 3u);
    EXPECT_EQ(sasmok::GetControllerPDMixCapabilities(nullptr, 0, &mix), 0u);
    EXPECT_EQ(mix, 2u);
    Refuse(SL_GET_CTRL_INFO, 3);
    EXPECT_EQ(sasmok::GetControllerPDMixCapabilities(nullptr, 0, &mix), 3u);
    EXPECT_EQ(mix, 0u);
}

// Quotes and backslashes become underscores, while a space or a byte beyond ASCII replaces the
// whole id. An id that fills all 256 bytes loses its last character to the terminator.
TEST_F(ConfigQueries, AKeyIdIsMadePrintableAndNeverLogged) {
    const std::pair<std::string, std::string> rows[] = {
        {"Hidden'one\\", "Hidden_one_"},
        {"Hidden one", "UNKNOWNKEYID"},
        {"Hidden\xE9", "UNKNOWNKEYID"},
        {std::string(256, 'k'), std::string(255, 'k')},
    };
    Start(R"({"security": {"secured": true}}, {})");
    sasmok::KeyId keyId;
    for (const auto& row : rows) {
        rig.controller(0).Change([&](Controller& c) { c.drives[0].keyId = row.first; });
        EXPECT_EQ(sasmok::getSecurityKeyID(&keyId, false, 0, 0), 0u);
        EXPECT_EQ(keyId.text, row.second);
    }
    EXPECT_FALSE(rig.Logged("Hidden"));
    // With the second argument true the request goes to target 0xFFFF. It fails with 50 and the
    // text of the last row stays.
    EXPECT_EQ(sasmok::getSecurityKeyID(&keyId, true, 0, 0), 50u);
    EXPECT_EQ(rig.Requests().back().target, 0xFFFF);
    EXPECT_EQ(keyId.text[0], 'k');
}

TEST_F(ConfigQueries, AnUnreadableDriveLeavesItsSecurityAndProtectionOpen) {
    Start(R"({"count": 2})", R"({"level": "RAID0", "members": [0]},
        {"level": "RAID0", "members": [1], "piType": 2, "encryptionType": 2})");
    EXPECT_EQ(sasmok::IsSecureVDPresent(0), false);
    Refuse(RequestMatch(SL_GET_LD_INFO).OnTarget(0), 3);
    // Drive 0 is unknown and drive 1, with encryption type 2, does not count as secured, so there
    // is no answer. One drive of type 1 is enough for true, even while the other stays unreadable.
    EXPECT_EQ(sasmok::IsSecureVDPresent(0), std::nullopt);
    rig.controller(0).Change(
        [](Controller& c) { c.configuration.logicalDrives[1].config.params.encryptionType = 1; });
    EXPECT_EQ(sasmok::IsSecureVDPresent(0), true);

    sasmok::Reply<MR_LD_LIST> list;
    ASSERT_EQ(sasmok::GetLDList(0, &list), 0u);
    // The 7s mark entries that nobody wrote: the first belongs to the unreadable drive and the
    // third lies beyond the list of two.
    u32 flags[] = {7, 7, 7};
    sasmok::getPIPropertyValueForAllVd(0, list, flags);
    EXPECT_THAT(flags, ElementsAre(7, 1, 7));
}

// The pulled drive 0 is passed over, so drive 1 decides for the first array. Drive 3 cannot
// encrypt and decides against the second.
TEST_F(ConfigQueries, OnePlainOrUnreadableMemberSpoilsASelfEncryptingDrive) {
    Start(R"({"pulled": true}, {"count": 2, "security": {"fdeCapable": true}}, {})",
          R"({"level": "RAID1", "members": [0, 1]}, {"level": "RAID1", "members": [2, 3]})");
    EXPECT_TRUE(sasmok::IsSEDOnlyVD(0, 0));
    EXPECT_FALSE(sasmok::IsSEDOnlyVD(0, 1));
    FailDiskRead(1);
    EXPECT_FALSE(sasmok::IsSEDOnlyVD(0, 0));
}

TEST_F(ConfigQueries, TheStoreKnowsWhichDrivesAreSecuredAndSelfEncrypting) {
    Start(R"({"count": 3, "security": {"fdeCapable": true}}, {})",
          R"({"level": "RAID1", "members": [0, 1], "encryptionType": 1},
             {"level": "RAID1", "members": [2, 3]})");
    rig.Discover();
    bool secured = false;
    // Number 1 goes first so that the flag ends up true. The failing call below must then clear
    // it.
    for (const u32 number : {1, 0}) {
        const HostSet drive(rig.VirtualDisk(0, number));
        EXPECT_EQ(sasmok::IsSEDOnlyVD(drive), number == 0);
        EXPECT_EQ(sasmok::GetVirtualDiskEncryptionType(drive, &secured), 0u);
        EXPECT_EQ(secured, number == 0);
    }
    EXPECT_EQ(sasmok::GetVirtualDiskEncryptionType(Object(SS_OBJ_VIRTUAL_DISK, 0), &secured),
              0xFFFFFFFF);
    EXPECT_FALSE(secured);
}

TEST_F(ConfigQueries, ARunningPatrolReadCanBeStoppedButNotStarted) {
    Start("{}");
    // No controller object is stored yet, so there is nothing to update.
    EXPECT_EQ(sasmok::UpdatePRStatus(0), 256u);
    const struct {
        u8 firmware;
        u32 state, methods;
    } rows[] = {{0, 1, 0x200040}, {1, 2, 0x400040}, {2, 4, 0x400040}, {9, 1, 0x200040}};
    // Firmware states 0, 1 and 2 are stored as 1, 2 and 4, and the unknown 9 as 1. States 2 and 4
    // exchange the start bit 0x200000 for the stop bit 0x400000, while 0x40 stays. Planting again
    // gives each row the start bit to begin with.
    for (const auto& row : rows) {
        rig.Plant(SS_OBJ_CONTROLLER, {{SSPROP_GLOBAL_CONTROLLERNUM_U32, 0},
                                      {SSPROP_CONTROLLERNUM_U32, 0},
                                      {SSPROP_CURRENT_METHOD_MASK_U32, 0x200040}});
        rig.controller(0).Change([&](Controller& c) { c.patrolRead.status.state = row.firmware; });
        EXPECT_EQ(sasmok::UpdatePRStatus(0), 0u);
        EXPECT_THAT(rig.Controller(0),
                    HasProperties({{SSPROP_PATROL_READ_STATE_U32, row.state},
                                   {SSPROP_CURRENT_METHOD_MASK_U32, row.methods}}));
    }

    // A status that cannot be read changes nothing.
    Refuse(SL_GET_PATROL_READ_STATUS_INFO, MFI_STAT_INVALID_CMD);
    // Had this 1 been read, the stored state would become 2 with the stop bit. The values of the
    // last row remain instead.
    rig.controller(0).Change([](Controller& c) { c.patrolRead.status.state = 1; });
    EXPECT_EQ(sasmok::UpdatePRStatus(0), 1u);
    EXPECT_THAT(rig.Controller(0), HasProperties({{SSPROP_PATROL_READ_STATE_U32, 1},
                                                  {SSPROP_CURRENT_METHOD_MASK_U32, 0x200040}}));
}

}  // namespace
}  // namespace standin
