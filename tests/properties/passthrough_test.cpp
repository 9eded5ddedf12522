#include "sasmok/properties/passthrough.h"

#include "tests/properties/drive_fixture.h"

namespace standin {
namespace {

using sasmok::SCSIPassThrough;
using testing::IsEmpty;

class PassThroughTest : public DriveTest {
  protected:
    const Bytes readStatusPage{0x1C, 0x01, 0x02, 0x00, 0x20, 0x00};
    Bytes data = Bytes(32, 0xEE);
};

TEST_F(PassThroughTest, AnEnclosureAnswersWithItsSlots) {
    Plug(NewDrive(MR_PD_INTERFACE_SAS));
    rig.controller(0).Change(
        [](Controller& controller) { controller.enclosures[0].zonedSlots = 0b1010; });
    EXPECT_EQ(SCSIPassThrough(readStatusPage, data, SL_DIR_READ, cid, 32), 0u);
    EXPECT_EQ((Bytes{data[0], data[3], data[12], data[16], data[24]}),
              (Bytes{2, 104, 0x08, 0x05, 0x11}));

    const RecordedRequest request = rig.Requests().at(0);
    EXPECT_EQ(request.dataSize, 32u + 65);
    EXPECT_EQ(request.record.pdRef.deviceId, 32);
    EXPECT_EQ(Bytes(&request.sent[0], &request.sent[10]),
              (Bytes{32, 0, 1, 0, 2, 0, 0x2C, 0x01, 0, 6}));
    EXPECT_EQ(request.sent[kScsiData], 0xEE);
}

TEST_F(PassThroughTest, WhatCannotBeSentIsNot) {
    Plug(NewDrive(MR_PD_INTERFACE_SAS));
    EXPECT_EQ(SCSIPassThrough(readStatusPage, {}, SL_DIR_READ, cid, 32), 0xFFFFFFFF);
    EXPECT_EQ(SCSIPassThrough(Bytes(17), data, SL_DIR_READ, cid, 32), 0xFFFFFFFF);
    FailCall(HostCall::AllocMem, 1);
    EXPECT_EQ(SCSIPassThrough(readStatusPage, data, SL_DIR_READ, cid, 32), 272u);
    EXPECT_THAT(rig.Requests(), IsEmpty());
}

TEST_F(PassThroughTest, AtaCommandsGoOutAsRegisterFrames) {
    Plug(NewDrive(MR_PD_INTERFACE_SATA));
    sasmok::SendAta({cid, kDeviceId}, sasmok::SmartCommand(ATA_SMART_RETURN_STATUS), {});
    sasmok::SendAta({cid, kDeviceId}, {.command = ATA_READ_LOG_EXT, .lbaLow = 0x9A, .count = 1},
                    data);

    const Bytes status = rig.Requests().at(0).sent;
    const Bytes log = rig.Requests().at(1).sent;
    EXPECT_EQ(status.size(), 60u);
    EXPECT_EQ(Bytes(&status[0], &status[15]),
              (Bytes{0x05, 0x01, 0, 0, 10, 0, 0x04, 0, 0x27, 0x80, 0xB0, 0xDA, 0, 0x4F, 0xC2}));
    EXPECT_EQ(Bytes(&log[2], &log[22]),
              (Bytes{2, 0, 10, 0, 0x11, 0, 0x27, 0x80, 0x2F, 0, 0x9A, 0, 0, 0, 0, 0, 0, 0, 1, 0}));
}

TEST_F(PassThroughTest, ADriveTakesOnlyItsOwnProtocol) {
    ATA_IDENTIFY_DATA identity;
    Plug(NewDrive(MR_PD_INTERFACE_SAS));
    EXPECT_NE(sasmok::IdentifyDevice({cid, kDeviceId}, &identity).status, 0u);
    EXPECT_NE(SCSIPassThrough(readStatusPage, data, SL_DIR_READ, cid, kDeviceId), 0u);
    Plug(NewDrive(MR_PD_INTERFACE_SATA));
    EXPECT_NE(sasmok::SCSISENSEPassthru1(kDeviceId, data, cid), 0u);
}

}  // namespace
}  // namespace standin
