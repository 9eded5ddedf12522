#include "sasmok/properties/drive_identity.h"

#include "platform/hardware/access.h"
#include "standin/hardware/control.h"
#include "tests/properties/drive_fixture.h"

namespace standin {
namespace {

using sasmok::sasGetAdiskFRUInfo;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr char kFruEntry[] = "ZQHIPMOEMGetPCIeSSDFRU";

class DriveIdentityTest : public DriveTest {
  protected:
    Drive sas = NewDrive(MR_PD_INTERFACE_SAS);
    Drive sata = NewDrive(MR_PD_INTERFACE_SATA);
    Drive nvme = NewDrive(MR_PD_INTERFACE_PCIE);
};

TEST_F(DriveIdentityTest, ASasDriveIsReadFromTheMakersPage) {
    sas.identity = {
        .vendor = "AC\xC9ME", .model = "  SIXTEEN LETTER", .serial = "12345678901234567890"};
    Plug(sas);
    EXPECT_EQ(Run(sasGetAdiskFRUInfo), 0u);
    EXPECT_EQ(added, (Set{{SSPROP_TRID_STRING, "XX0PN0011234567A00"},
                          {SSPROP_VENDOR_STRING, "ACME"},
                          {SSPROP_SERIAL_NUMBER_STRING, "12345678901234567890"},
                          {SSPROP_FIRMWARE_REVISION_STRING, "R100"},
                          {SSPROP_PRODUCT_ID_STRING, "SIXTEEN LETTER"},
                          {SSPROP_PRODUCT_VENDOR_STRING, "EXAMPLE MEDIA"},
                          {SSPROP_MANUFACTURE_DAY_STRING, "03"},
                          {SSPROP_MANUFACTURE_WEEK_STRING, "14"},
                          {SSPROP_MANUFACTURE_YEAR_STRING, "2021"}}));
    EXPECT_THAT(Cdbs(), ElementsAre(Bytes{0x12, 0x01, 0xDC, 0x01, 0x1D, 0x00}));
    EXPECT_EQ(rig.Requests().at(0).dataSize, 576u);
}

TEST_F(DriveIdentityTest, ABlankFieldFailsTheReadButAGarbledTridDoesNot) {
    for (const auto& [partId, status] : {std::pair{"", 2050u}, {"XX\xFF", 0u}}) {
        sas.identity.partId = partId;
        Plug(sas);
        EXPECT_EQ(Run(sasGetAdiskFRUInfo), status);
        EXPECT_FALSE(added.Has(SSPROP_TRID_STRING));
        EXPECT_EQ(added.Properties().size(), 8u);
    }
}

TEST_F(DriveIdentityTest, ASasDriveWithoutTheMakersPageIsReadFromTheStandardInquiry) {
    sas.identity.vendorPage = false;
    Plug(sas);
    EXPECT_EQ(Run(sasGetAdiskFRUInfo), 0u);
    EXPECT_EQ(added, (Set{{SSPROP_VENDOR_STRING, "EXAMPLE"},
                          {SSPROP_PRODUCT_VENDOR_STRING, "EXAMPLE"},
                          {SSPROP_FIRMWARE_REVISION_STRING, "R100"},
                          {SSPROP_PRODUCT_ID_STRING, "DISK"},
                          {SSPROP_SERIAL_NUMBER_STRING, "SN00000000"}}));
    EXPECT_EQ(Cdbs().back(), (Bytes{0x12, 0x00, 0x00, 0x00, 0x60, 0x00}));
}

TEST_F(DriveIdentityTest, ASataDrivesTextsAreUnswapped) {
    Plug(sata);
    Patch(SL_STP_PASSTHRU, kStpData,
          {'2', ' ', '1', 0xFF, 'Z', '\n', 'A', '9', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(Run(sasGetAdiskFRUInfo), 0u);
    EXPECT_EQ(added, (Set{{SSPROP_SERIAL_NUMBER_STRING, "SN00000000"},
                          {SSPROP_FIRMWARE_REVISION_STRING, "R100"},
                          {SSPROP_PRODUCT_ID_STRING, "DISK"},
                          {SSPROP_VENDOR_STRING, "ZARN(tm)"},
                          {SSPROP_TRID_STRING, "12AZ9"}}));
}

TEST_F(DriveIdentityTest, ASataDrivesVendorComesFromTheFirstEvidenceOfTheMaker) {
    const struct {
        const char* makerName;
        std::optional<u16> signature;
        u32 model;
        const char* partId;
        PropertyValue vendor;
        size_t commands;
    } cases[] = {
        {"Zarn Inc", 0x5A01, 0x1F0E, "ID", "Zarn Inc", 2},
        {"OTHER", 0x5A01, 0x1F0E, "ID", "ZARN", 3},
        {"", 0xBEEF, 0x1F0E, "ID", "ZARN", 3},      // as set by the administrator
        {"", 0x5A02, 0x1F0E, "ID", "ZARN(tm)", 3},  // and so no longer a signature
        {"", 0x5A01, 0x1F47, "ID", "ZARN(tm)", 2},  // newer controllers are not asked for it
        {"", std::nullopt, 0x1F0E, "", {}, 3},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(&row - cases);
        sata.identity = {
            .partId = row.partId, .makerName = row.makerName, .makerSignature = row.signature};
        Plug(sata, {{"sasmok", "MakerDriveSignature2", "BEEF"}});
        disk.Put(SSPROP_CONTROLLER_MODEL_U32, row.model);
        EXPECT_EQ(Run(sasGetAdiskFRUInfo), 0u);
        EXPECT_EQ(added[SSPROP_VENDOR_STRING], row.vendor);
        EXPECT_EQ(rig.Requests().size(), row.commands);
    }
}

TEST_F(DriveIdentityTest, ASataDriveWithoutTridLogFailsButKeepsItsOtherFields) {
    sata.identity.vendorPage = false;
    Plug(sata);
    EXPECT_EQ(Run(sasGetAdiskFRUInfo), 2050u);
    EXPECT_EQ(added.Properties().size(), 3u);
}

TEST_F(DriveIdentityTest, OnlyAnUnfaultedAnswerMakesADriveSolidState) {
    Plug(NewDrive(MR_PD_INTERFACE_SATA, MR_PD_MEDIA_HDD));
    EXPECT_EQ(sasmok::IsSATASSDDisk(kDeviceId, cid), 0xFFFFFFFF);
    Plug(sata);
    EXPECT_EQ(sasmok::IsSATASSDDisk(kDeviceId, cid), 0u);
    EXPECT_EQ(sasmok::IsSATASSDDisk(kDeviceId + 1, cid), 0xFFFFFFFF);
    Patch(SL_STP_PASSTHRU, 42, {0x20});  // device fault
    EXPECT_EQ(sasmok::IsSATASSDDisk(kDeviceId, cid), 0xFFFFFFFF);
}

TEST_F(DriveIdentityTest, AnNvmeDriveIsReadFromIdentifyAndThePlatform) {
    nvme.identity = {.model = "FAST",
                     .serial = " S123",
                     .pciVendorId = 0x1E0F,
                     .fru = DriveFru{"AB1234567", "PN5678C01"}};
    Plug(nvme);
    EXPECT_EQ(Run(sasGetAdiskFRUInfo), 0u);
    EXPECT_EQ(added, (Set{{SSPROP_PCI_VENDOR_ID_U32, 0x1E0F},
                          {SSPROP_PCI_SUBSYSTEM_VENDOR_ID_U32, 0x1235},
                          {SSPROP_VENDOR_STRING, "Kioxia"},
                          {SSPROP_SERIAL_NUMBER_STRING, "S123"},
                          {SSPROP_TRID_STRING, "ABPN56781234567C01"},
                          {SSPROP_PRODUCT_ID_STRING, "FAST" + std::string(36, ' ')},
                          {SSPROP_FIRMWARE_REVISION_STRING, "R100    "}}));
    EXPECT_EQ(added.Size(SSPROP_PCI_SUBSYSTEM_VENDOR_ID_U32), 2u);

    std::vector<int> offsets;
    for (const HardwareCall& call : HardwareCalls()) offsets.push_back(call.offset);
    EXPECT_THAT(offsets, ElementsAre(3, 18, 27, 37));
}

TEST_F(DriveIdentityTest, TheTridOfAnNvmeDriveNeedsEnoughOfBothNumbers) {
    const std::string longest(63, 'L');
    const struct {
        std::optional<DriveFru> fru;
        PropertyValue trid;
    } cases[] = {
        {DriveFru{"AB", "PN5678"}, "ABPN5678"},
        {DriveFru{"-AB-1", "PN.678%s"}, "ABPN 678 1 s"},
        {DriveFru{longest, longest}, std::string(58, 'L')},
        {DriveFru{"A", "PN5678"}, {}},
        {DriveFru{"AB", "PN567"}, {}},
        {DriveFru{"--", "PN5678"}, {}},
        {std::nullopt, {}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(&row - cases);
        nvme.identity.fru = row.fru;
        Plug(nvme);
        EXPECT_EQ(Run(sasGetAdiskFRUInfo), 0u);
        EXPECT_EQ(added[SSPROP_TRID_STRING], row.trid);
        EXPECT_EQ(added[SSPROP_VENDOR_STRING], "Unknown");
    }
}

TEST_F(DriveIdentityTest, AnyShortOrFailedFruReadGivesNoTrid) {
    const std::function<void(const HardwareCall&, HardwareReply&)> faults[] = {
        [](const HardwareCall& call, HardwareReply& reply) { reply.bytes->resize(call.wanted); },
        [](const HardwareCall&, HardwareReply& reply) { reply.status = 1; },
        [](const HardwareCall&, HardwareReply& reply) { reply.bytes.reset(); },
    };
    std::string trid;
    for (const auto& fault : faults) {
        for (const size_t nth : {1, 2, 3, 4}) {
            Plug(nvme);
            AlterHardwareReply(kFruEntry, [&](const HardwareCall& call, HardwareReply& reply) {
                if (HardwareCalls().size() == nth) fault(call, reply);
            });
            EXPECT_EQ(sasmok::GetPCIPartNumber(1, 3, &trid), 2050u) << nth;
        }
    }
    for (const Platform& platform :
         {Platform{.absentEntries = {kFruEntry}}, Platform{.absentLibraries = {IPMI_LIBRARY}}}) {
        Initialize(Machine{.platform = platform, .controllers = {Controller()}});
        EXPECT_EQ(sasmok::GetPCIPartNumber(1, 3, &trid), 2050u);
        EXPECT_THAT(HardwareCalls(), IsEmpty());
    }
    EXPECT_EQ(trid, "");
}

TEST_F(DriveIdentityTest, ADriveThatCannotBeAskedFailsAndAddsNothing) {
    for (const Drive& drive : {sas, sata, nvme}) {
        Plug(drive);
        const Set before = disk;
        FailCall(HostCall::AllocMem);
        EXPECT_EQ(Run(sasGetAdiskFRUInfo), 2050u);
        ClearFaults();
        Refuse({}, MFI_STAT_DEVICE_NOT_FOUND);
        EXPECT_EQ(Run(sasGetAdiskFRUInfo), 2050u);
        EXPECT_EQ(disk, before);
    }
}

TEST_F(DriveIdentityTest, NoOtherDriveIsAskedInPlaceOfOneWithoutAddress) {
    for (const Drive& drive : {sas, sata, nvme}) {
        for (const PropertyId id :
             {SSPROP_CONTROLLERNUM_U32, SSPROP_DEVICEID_U32, SSPROP_BUS_PROTOCOL_U32}) {
            Plug(drive);
            disk = disk.Without({id});
            EXPECT_EQ(Run(sasGetAdiskFRUInfo), 256u);
            EXPECT_THAT(rig.Requests(), IsEmpty());
        }
    }
    EXPECT_EQ(sasGetAdiskFRUInfo(nullptr), 2050u);
}

TEST_F(DriveIdentityTest, TextsWithoutEndAreCutToTheirFields) {
    const struct {
        Drive drive;
        SL_COMMAND command;
        size_t data;
        std::vector<size_t> serialRevisionModel;
    } cases[] = {
        {sas, SL_SCSI_PASSTHRU, kScsiData, {20, 4, 16}},
        {sata, SL_STP_PASSTHRU, kStpData, {20, 8, 40}},
        {nvme, SL_NVME_ENCAP_PASSTHRU, kNvmeData, {20, 8, 40}},
    };
    for (const auto& row : cases) {
        Plug(row.drive);
        AlterReply(row.command,
                   [&](Reply& reply) { std::ranges::fill(reply.data.subspan(row.data), '%'); });
        EXPECT_EQ(Run(sasGetAdiskFRUInfo), 0u);
        EXPECT_EQ((std::vector{added.String(SSPROP_SERIAL_NUMBER_STRING)->size(),
                               added.String(SSPROP_FIRMWARE_REVISION_STRING)->size(),
                               added.String(SSPROP_PRODUCT_ID_STRING)->size()}),
                  row.serialRevisionModel);
    }
}

}  // namespace
}  // namespace standin
