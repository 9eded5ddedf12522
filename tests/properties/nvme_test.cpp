#include "sasmok/properties/nvme.h"

#include "tests/properties/drive_fixture.h"

namespace standin {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class NvmeTest : public DriveTest {
  protected:
    void PlugNvme(const DriveHealth& health, const std::vector<SettingEntry>& settings = {}) {
        Drive drive = NewDrive(MR_PD_INTERFACE_PCIE);
        drive.health = health;
        Plug(drive, settings);
    }

    void Check() { Run(sasmok::CheckNvmeHealth, cid, kDeviceId); }
};

// The record carries only the low byte of the id, which a disk of another kind shares here.
TEST_F(NvmeTest, TheHealthIsThatOfTheNvmeDriveWithTheLowByteOfTheId) {
    PlugNvme({.lifeRemaining = 83, .availableSpare = 64});
    rig.controller(0).Change([](Controller& controller) {
        controller.drives.push_back({.deviceId = 5, .interface = MR_PD_INTERFACE_SAS});
    });
    Check();
    EXPECT_EQ(added, (Set{{SSPROP_LIFE_REMAINING_U32, 83},
                          {SSPROP_AVAILABLE_SPARE_U32, 64},
                          {SSPROP_LAST_LIFE_CHECK_TIME_U32, kNow}}));
    EXPECT_THAT(rig.Alerts(), IsEmpty());

    const Bytes sent = rig.Requests().at(0).sent;
    ASSERT_EQ(sent.size(), 228u + 512);
    EXPECT_EQ(Bytes(&sent[0], &sent[18]),
              (Bytes{0x05, 0x00, 2, 0, 0, 0, 6, 0, 64, 0, 0x02, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Bytes(&sent[50], &sent[54]), (Bytes{2, 0, 127, 0}));
}

TEST_F(NvmeTest, SpareAndWearAreHeldAgainstTheirThresholds) {
    const std::vector<SettingEntry> set{{"general", "AvailableSpareWarningThresholdPCIe", "10"},
                                        {"general", "AvailableSpareCriticalThresholdPCIe", "3"},
                                        {"general", "RRWEThresholdPCIe", "15"}};
    const struct {
        std::vector<SettingEntry> settings;
        u8 spare, ownThreshold, used;
        u32 life;
        std::vector<u32> alerts;
    } cases[] = {
        {set, 11, 0, 84, 16, {}},
        {set, 10, 0, 85, 15, {0x995, 0x982}},
        {set, 4, 4, 0, 100, {0x995, 0x983}},
        {set, 3, 2, 0, 100, {0x999}},
        {{}, 1, 0, 99, 1, {}},
        {{}, 0, 0, 100, 0, {0x99A, 0x982, 0x983}},
        {{}, 50, 0, 255, 0, {0x982}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(&row - cases);
        PlugNvme({}, row.settings);
        Patch(SL_NVME_ENCAP_PASSTHRU, kNvmeData + 3, {row.spare, row.ownThreshold, row.used});
        Discover();
        EXPECT_EQ(rig.Alerts(), row.alerts);
        EXPECT_THAT(disk, HasProperties({{SSPROP_LIFE_REMAINING_U32, row.life},
                                         {SSPROP_STATE_U64, 0x1000},
                                         {SSPROP_STATUS_U32, 2}}));
    }
}

TEST_F(NvmeTest, TheLastCriticalWarningDecidesTheState) {
    const struct {
        u8 warnings;
        u64 state;
        u32 status, attributes;
        std::vector<u32> alerts;
    } cases[] = {
        {0x08, 0x80000000000000, 4, 0x2600, {0x984}},
        {0x09, 0x1, 3, 0x2E00, {0x984, 0x988, 0x82E}},
        {0x10, 0x2, 4, 0x2600, {0x98B}},
        {0x04, 0x2, 4, 0x2600, {0x98A}},
        {0xFF, 0x20, 4, 0x2E00, {0x984, 0x988, 0x82E, 0x98B, 0x98A, 0x989}},
    };
    for (const auto& row : cases) {
        PlugNvme({.criticalWarning = row.warnings});
        Discover();
        EXPECT_EQ(rig.Alerts(), row.alerts);
        EXPECT_THAT(disk, HasProperties({{SSPROP_STATE_U64, row.state},
                                         {SSPROP_STATUS_U32, row.status},
                                         {SSPROP_ATTRIBUTES_MASK_U32, row.attributes}}));
        EXPECT_EQ(disk.Type(SSPROP_STATE_U64), 0x9);
    }
}

TEST_F(NvmeTest, AnAlertFoundByTheFirstDiscoveryAlreadyNamesThePart) {
    Initialize(R"({"controllers": [{"enclosures": [{"drives": [
        {"interface": "nvme", "criticalWarning": 4,
         "fru": {"serial": "AB1234567", "partNumber": "PN5678C01"}},
        {"count": 3}]}], "virtualDisks": [{"level": "RAID10", "slots": [0, 1, 2, 3]}]}]})");
    SetLatency(std::chrono::milliseconds(1));  // gives the event thread a head start
    rig.Discover();
    EXPECT_THAT(rig.Notifications(), ElementsAre(Alert(0x98A, {}, {"ABPN56781234567C01"})));
}

TEST_F(NvmeTest, WithinADayOnlyTheFiguresAreRefreshed) {
    PlugNvme({.criticalWarning = 0x02});
    disk.Put(SSPROP_LAST_LIFE_CHECK_TIME_U32, kNow - kDay + 1);
    Check();
    EXPECT_EQ(added, (Set{{SSPROP_LIFE_REMAINING_U32, 100}, {SSPROP_AVAILABLE_SPARE_U32, 100}}));
    SetWallTime(kNow + 1);
    Check();
    EXPECT_THAT(rig.Alerts(), ElementsAre(0x989));
}

TEST_F(NvmeTest, AFailedCommandChangesNothingAndIsDumpedWithinItsBuffers) {
    PlugNvme({.criticalWarning = 0x02});
    AlterReply(SL_NVME_ENCAP_PASSTHRU, [](Reply& reply) {
        reply.As<SL_NVME_ENCAPSULATION_T>().errorResponseAllocationLength = 0xFFFF;
        reply.status = MFI_STAT_SCSI_DONE_WITH_ERROR;
    });
    Check();
    EXPECT_EQ(added, Set());
    EXPECT_TRUE(rig.Logged("Dumping NVME Command Completion queue"));
}

}  // namespace
}  // namespace standin
