#include "sasmok/properties/drive_health.h"

#include "tests/properties/drive_fixture.h"

namespace standin {
namespace {

using sasmok::getSATAdiskCache;
using sasmok::sasCheckSMARTSSDAttributes;
using sasmok::sasGetAdiskSMARTInfo;
using sasmok::WriteCacheBit;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr u8 kInterfaces[] = {MR_PD_INTERFACE_SAS, MR_PD_INTERFACE_SATA};

class DriveHealthTest : public DriveTest {
  protected:
    static Drive Worn(u8 interface, std::optional<u8> life) {
        Drive drive = NewDrive(interface);
        drive.health.lifeRemaining = life;
        return drive;
    }

    static Drive Failing(u8 interface) {
        Drive drive = NewDrive(interface);
        drive.health.predictedFailures = 1;
        return drive;
    }

    void AbortAtaCommands() { Patch(SL_STP_PASSTHRU, 42, {0x01}); }

    void ReportUnderruns() {
        AlterReply({}, [](Reply& reply) { reply.status = 0x4045; });
    }

    const SettingEntry alertAt20{"general", "RRWEThresholdSasSata", "20"};
};

TEST_F(DriveHealthTest, APredictedFailureComesFromTheFirmwareOrFromTheDrive) {
    const struct {
        Library library;
        u8 interface;
        SL_COMMAND asked;
    } cases[] = {
        {Library::Storelib, MR_PD_INTERFACE_SATA, SL_GET_PD_INFO},
        {Library::StorelibIr2, MR_PD_INTERFACE_SAS, SL_SCSI_PASSTHRU},
        {Library::StorelibIt, MR_PD_INTERFACE_SATA, SL_STP_PASSTHRU},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(&row - cases);
        Plug(NewDrive(row.interface), {}, row.library);
        EXPECT_EQ(Run(sasGetAdiskSMARTInfo), 0u);
        EXPECT_EQ(added, Set());

        Plug(Failing(row.interface), {}, row.library);
        disk.Put(SSPROP_ATTRIBUTES_MASK_U32, 0x40);
        EXPECT_EQ(Run(sasGetAdiskSMARTInfo), 0u);
        EXPECT_EQ(added, (Set{{SSPROP_ATTRIBUTES_MASK_U32, 0x840}, {SSPROP_STATUS_U32, 3}}));
        EXPECT_THAT(rig.Requests(), ElementsAre(Request(row.asked, kDeviceId)));
    }
}

TEST_F(DriveHealthTest, APredictionDoesNotImproveAFailedDisk) {
    Plug(Failing(MR_PD_INTERFACE_SAS));
    disk.Put(SSPROP_STATUS_U32, 4);
    EXPECT_EQ(Run(sasGetAdiskSMARTInfo), 0u);
    EXPECT_EQ(added, (Set{{SSPROP_ATTRIBUTES_MASK_U32, 0x800}}));
    EXPECT_THAT(Cdbs(), ElementsAre(Bytes{0x4D, 0, 0x6F, 0, 0, 0, 0, 0, 0x0C, 0}));
}

TEST_F(DriveHealthTest, ADriveThatDoesNotAnswerPredictsNothing) {
    Plug(Failing(MR_PD_INTERFACE_SAS));
    Refuse({}, MFI_STAT_DEVICE_NOT_FOUND);
    EXPECT_EQ(Run(sasGetAdiskSMARTInfo), 2050u);
    EXPECT_EQ(added, Set());

    Plug(Failing(MR_PD_INTERFACE_SATA));
    AbortAtaCommands();
    EXPECT_EQ(Run(sasGetAdiskSMARTInfo), 2050u);
    EXPECT_EQ(added, Set());

    Plug(Failing(MR_PD_INTERFACE_SAS), {}, Library::Storelib);
    Refuse({}, MFI_STAT_DEVICE_NOT_FOUND);
    EXPECT_EQ(Run(sasGetAdiskSMARTInfo), 0u);
    EXPECT_EQ(added, Set());
}

TEST_F(DriveHealthTest, LifeIsPublishedAndRaisesTheAlertFromTheThresholdDown) {
    const struct {
        u8 life;
        std::vector<SettingEntry> settings;
        std::vector<u32> alerts;
    } cases[] = {{21, {alertAt20}, {}}, {20, {alertAt20}, {0x982}}, {0, {}, {}}};
    for (const u8 interface : kInterfaces) {
        for (const auto& row : cases) {
            Plug(Worn(interface, row.life), row.settings);
            ReportUnderruns();
            Run(sasCheckSMARTSSDAttributes, cid);
            EXPECT_EQ(added, (Set{{SSPROP_LIFE_REMAINING_U32, row.life},
                                  {SSPROP_LAST_LIFE_CHECK_TIME_U32, kNow}}));
            EXPECT_EQ(rig.Alerts(), row.alerts);
        }
    }
}

TEST_F(DriveHealthTest, LifeThatWasNotReadIsNeitherPublishedNorAlerted) {
    for (const u8 interface : kInterfaces) {
        Plug(Worn(interface, std::nullopt), {alertAt20});
        Run(sasCheckSMARTSSDAttributes, cid);
        EXPECT_EQ(added, Set());
    }
    Plug(Worn(MR_PD_INTERFACE_SATA, 5), {alertAt20});
    AbortAtaCommands();
    Run(sasCheckSMARTSSDAttributes, cid);
    EXPECT_EQ(added, Set());
    EXPECT_THAT(rig.Alerts(), IsEmpty());
}

TEST_F(DriveHealthTest, ADriveWithoutLifePageIsAskedOnlyOnce) {
    Drive drive = NewDrive(MR_PD_INTERFACE_SAS);
    drive.health.lifePage = false;
    Plug(drive);
    Run(sasCheckSMARTSSDAttributes, cid);
    EXPECT_EQ(added, (Set{{SSPROP_NO_LIFE_PAGE_U8, 1}}));
    Run(sasCheckSMARTSSDAttributes, cid);
    EXPECT_THAT(Cdbs(), ElementsAre(Bytes{0x4D, 0, 0x40, 0, 0, 0, 0, 0, 0x20, 0}));
}

TEST_F(DriveHealthTest, AFailedPageListEndsTheChecksButAFailedLifePageDoesNot) {
    for (const auto& [passed, marked] : {std::pair{0u, true}, {1u, false}}) {
        Plug(Worn(MR_PD_INTERFACE_SAS, 77));
        Refuse(SL_SCSI_PASSTHRU, MFI_STAT_SCSI_DONE_WITH_ERROR, 1, passed);
        Run(sasCheckSMARTSSDAttributes, cid);
        Run(sasCheckSMARTSSDAttributes, cid);
        EXPECT_EQ(disk.Has(SSPROP_NO_LIFE_PAGE_U8), marked);
        EXPECT_EQ(disk.Has(SSPROP_LIFE_REMAINING_U32), !marked);
    }
}

TEST_F(DriveHealthTest, TheLifePageIsTriedWhereThePageListIsUnknown) {
    Plug(Worn(MR_PD_INTERFACE_SAS, 77));
    Refuse(SL_SCSI_PASSTHRU, MFI_STAT_INVALID_CMD, 1);
    Run(sasCheckSMARTSSDAttributes, cid);
    EXPECT_EQ(added[SSPROP_LIFE_REMAINING_U32], 77);
    EXPECT_EQ(Cdbs().back(), (Bytes{0x4D, 0, 0x6F, 0, 0, 0, 0, 0x02, 0, 0}));
}

TEST_F(DriveHealthTest, ACheckIsDueAfterTheSetNumberOfDaysOrTheCallersOwn) {
    const struct {
        std::vector<SettingEntry> settings;
        u32 days;
    } cases[] = {
        {{}, 7},
        {{{"SSDSmartInterval", "DAY", "3"}}, 3},
        {{{"SSDSmartInterval", "DAY", "-2d"}}, 2},
        {{{"SSDSmartInterval", "DAY", "999"}}, 999},
        {{{"SSDSmartInterval", "DAY", "0"}}, 7},
        {{{"SSDSmartInterval", "DAY", "2x3"}}, 7},
        {{{"SSDSmartInterval", "DAY", "abc"}}, 7},
        {{{"SSDSmartInterval", "DAY", ""}}, 7},
    };
    const auto dueAfter = [](u32 seconds) {
        const HostSet history(Set{{SSPROP_LAST_LIFE_CHECK_TIME_U32, kNow - seconds}});
        return sasmok::LifeCheckDue({.caller = "test", .defaultDays = 7, .history = history});
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(&row - cases);
        Plug(NewDrive(MR_PD_INTERFACE_SAS), row.settings);
        EXPECT_EQ(dueAfter(row.days * kDay - 1), std::nullopt);
        EXPECT_EQ(dueAfter(row.days * kDay), kNow);
    }
}

TEST_F(DriveHealthTest, ThePeriodicCheckIsDaily) {
    Plug(NewDrive(MR_PD_INTERFACE_SATA));
    for (const u32 now : {kNow, kNow + kDay - 1, kNow + kDay}) {
        SetWallTime(now);
        Run(sasCheckSMARTSSDAttributes, cid);
    }
    EXPECT_EQ(rig.Requests().size(), 2u);
    EXPECT_EQ(disk[SSPROP_LAST_LIFE_CHECK_TIME_U32], kNow + kDay);
}

TEST_F(DriveHealthTest, ASasDrivesWriteCacheIsUnknownUnlessItsPageIsFound) {
    const auto published = [&] {
        WriteCacheBit bit = WriteCacheBit::Disabled;
        EXPECT_EQ(sasmok::getDriveDCP(kDeviceId, cid, &bit, SS_BUS_SAS), 0u);
        return sasmok::PublishedWriteCache(bit);
    };
    Drive drive = NewDrive(MR_PD_INTERFACE_SAS, MR_PD_MEDIA_HDD);
    Plug(drive);
    EXPECT_EQ(published(), 2u);
    EXPECT_THAT(Cdbs(), ElementsAre(Bytes{0x5A, 0x08, 0x3F, 0, 0, 0, 0, 0x02, 0, 0}));

    drive.health.writeCache = true;
    Plug(drive);
    ReportUnderruns();
    EXPECT_EQ(published(), 1u);
    Patch(SL_SCSI_PASSTHRU, kScsiData + 96, {0x8A});
    EXPECT_EQ(published(), 0u);
}

TEST_F(DriveHealthTest, ASataDrivesWriteCacheCountsOnlyOutsideArrays) {
    const struct {
        bool enabled;
        u64 state;
        u32 model;
        u32 published;
    } cases[] = {
        {true, 0x1000, 0x1F47, 1},
        {false, 0x1000, 0x1F47, 2},
        {true, 0x1002, 0x1F47, 0xFFFFFFFF},
        {true, 0x1000, 0x1F45, 0xFFFFFFFF},
    };
    Drive drive = NewDrive(MR_PD_INTERFACE_SATA, MR_PD_MEDIA_HDD);
    for (const auto& row : cases) {
        drive.health.writeCache = row.enabled;
        Plug(drive);
        disk.Put(SSPROP_STATE_U64, row.state);
        EXPECT_EQ(Run(getSATAdiskCache, row.model), 0u);
        EXPECT_EQ(added, (Set{{SSPROP_DISK_WRITE_CACHE_U32, row.published}}));
    }
    AbortAtaCommands();
    EXPECT_EQ(Run(getSATAdiskCache, 0x1F47), 2050u);
    EXPECT_EQ(added, Set());
}

TEST_F(DriveHealthTest, TheNonCertifiedSettingIsYesNoOrAbsent) {
    Plug(NewDrive(MR_PD_INTERFACE_SAS));
    std::string flag;
    EXPECT_EQ(sasmok::getNonZarnCertifiedFlag(&flag), 0u);
    EXPECT_EQ(flag, "");
    for (const auto& [value, status] : {std::pair{"yes", 0u}, {"no", 0u}, {"YES", 0xFFFFFFFF}}) {
        rig.SetSetting("general", "NonZarnCertifiedFlag", value);
        EXPECT_EQ(sasmok::getNonZarnCertifiedFlag(&flag), status);
        EXPECT_EQ(flag, value);
    }
}

// Each page is a heap block of its own, so a read past its end is reported.
TEST(HealthPages, NoLengthInALogPageIsFollowedPastItsEnd) {
    const struct {
        std::vector<u8> page;
        u32 life;
    } cases[] = {
        {{0x2F, 0, 0, 15, 0, 0, 3, 2, 0, 0xF5, 0, 0xF5, 3, 5, 9, 0, 0, 0, 42}, 42},
        {{0x2F, 0, 0xFF, 0xFF, 0, 0xF5, 3, 0xFF, 0, 0, 0, 1, 2}, 258},
        {{0x2F, 0, 0xFF, 0xFF, 0, 0, 3, 0xFF, 0, 0xF5}, 255},   // a parameter beyond the reply
        {{0x2F, 0, 0xFF, 0xFF, 0, 0xF5, 3, 5, 0, 0, 0}, 255},   // a value cut off
        {{0x2F, 0, 0, 9, 0, 0xF5, 3, 1, 0, 0, 0, 0, 42}, 255},  // a parameter too short for one
        {{0x2F, 0, 0, 4, 0, 0xF5, 3, 5, 0, 0, 0, 0, 42}, 255},  // a page too short for one
        {{0x2F, 0}, 255},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(sasmok::rtraid_GetPercentDriveLifeRemaining(row.page), row.life) << &row - cases;
    }
    EXPECT_TRUE(sasmok::ListsLogPage(std::vector<u8>{0, 0, 0, 0xFF, 0, 0x2F}, 0x2F));
    EXPECT_FALSE(sasmok::ListsLogPage(std::vector<u8>{0, 0, 0, 0xFF, 0, 0x0D}, 0x2F));
    EXPECT_FALSE(sasmok::ListsLogPage(std::vector<u8>{0, 0, 0, 1, 0, 0x2F}, 0x2F));
}

TEST(HealthPages, OnlyAnAttributesFirstByteNamesIt) {
    std::vector<u8> data(512, 245);
    for (size_t id = 2; id < data.size(); id += 12) data[id] = 1;
    EXPECT_EQ(sasmok::raid_getSATASSDDlrValueFromData(data), 255);
    data[350] = 245;
    data[353] = 61;
    EXPECT_EQ(sasmok::raid_getSATASSDDlrValueFromData(data), 61);
}

}  // namespace
}  // namespace standin
