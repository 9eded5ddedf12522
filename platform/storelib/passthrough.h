// Commands that the controller hands on to a device. Each record is the head of the request's
// data, and the bytes to be moved follow it. Directions are SL_DIR_, time-outs seconds.
#pragma once

#include "platform/types.h"

inline constexpr u8 SL_SCSI_PASSTHRU_CMD = 1;  // the only value of `cmd`

// SL_SCSI_PASSTHRU: this head, then `dataSize` bytes.
struct SL_SCSI_PASSTHRU_T {
    u16 targetId;
    u8 cmd;
    u8 lun;
    u8 dir;
    u8 reserved1;
    u16 timeout;
    u8 scsiStatus;
    u8 cdbLength;
    u8 reserved2[2];
    u8 cdb[16];
    u8 senseData[32];
    u32 dataSize;
};
ASSERT_SIZE(SL_SCSI_PASSTHRU_T, 64);
ASSERT_OFFSET(SL_SCSI_PASSTHRU_T, cmd, 2);
ASSERT_OFFSET(SL_SCSI_PASSTHRU_T, lun, 3);
ASSERT_OFFSET(SL_SCSI_PASSTHRU_T, dir, 4);
ASSERT_OFFSET(SL_SCSI_PASSTHRU_T, timeout, 6);
ASSERT_OFFSET(SL_SCSI_PASSTHRU_T, scsiStatus, 8);
ASSERT_OFFSET(SL_SCSI_PASSTHRU_T, cdbLength, 9);
ASSERT_OFFSET(SL_SCSI_PASSTHRU_T, cdb, 12);
ASSERT_OFFSET(SL_SCSI_PASSTHRU_T, senseData, 28);
ASSERT_OFFSET(SL_SCSI_PASSTHRU_T, dataSize, 60);

inline constexpr u8 FIS_TYPE_HOST_TO_DEVICE = 0x27;
inline constexpr u8 FIS_TYPE_DEVICE_TO_HOST = 0x34;

// The register frames of Serial ATA.
struct FIS_HOST_TO_DEVICE {
    u8 fisType;
    u8 reserved1 : 7;
    u8 isCommand : 1;
    u8 command;
    u8 features;
    u8 lbaLow;
    u8 lbaMid;
    u8 lbaHigh;
    u8 reserved2[5];
    u16 count;
    u8 reserved3[6];
};
ASSERT_SIZE(FIS_HOST_TO_DEVICE, 20);
ASSERT_OFFSET(FIS_HOST_TO_DEVICE, command, 2);
ASSERT_OFFSET(FIS_HOST_TO_DEVICE, features, 3);
ASSERT_OFFSET(FIS_HOST_TO_DEVICE, lbaMid, 5);
ASSERT_OFFSET(FIS_HOST_TO_DEVICE, lbaHigh, 6);

struct FIS_DEVICE_TO_HOST {
    u8 fisType;
    u8 reserved1;
    struct {
        u8 err : 1;
        u8 reserved1 : 4;
        u8 deviceFault : 1;
        u8 ready : 1;
        u8 reserved2 : 1;
    } status;
    u8 error;
    u8 lbaLow;
    u8 lbaMid;
    u8 lbaHigh;
    u8 reserved2[13];
};
ASSERT_SIZE(FIS_DEVICE_TO_HOST, 20);
ASSERT_OFFSET(FIS_DEVICE_TO_HOST, status, 2);
ASSERT_OFFSET(FIS_DEVICE_TO_HOST, error, 3);
ASSERT_OFFSET(FIS_DEVICE_TO_HOST, lbaMid, 5);
ASSERT_OFFSET(FIS_DEVICE_TO_HOST, lbaHigh, 6);

inline constexpr u16 SL_STP_FLAGS_NO_DATA = 0x04;
inline constexpr u16 SL_STP_FLAGS_PIO_READ = 0x11;

// SL_STP_PASSTHRU: this head, `fisResponseLength` bytes for the response, then `dataLength` bytes.
struct SL_STP_PASSTHRU_T {
    u16 targetId;
    u8 dir;
    u8 reserved1;
    u16 timeout;
    u16 flags;  // SL_STP_FLAGS_
    FIS_HOST_TO_DEVICE fis;
    u8 connectionStatus;
    u8 reserved2[3];
    u32 fisResponseLength;
    u32 dataLength;
};
ASSERT_SIZE(SL_STP_PASSTHRU_T, 40);
ASSERT_OFFSET(SL_STP_PASSTHRU_T, dir, 2);
ASSERT_OFFSET(SL_STP_PASSTHRU_T, timeout, 4);
ASSERT_OFFSET(SL_STP_PASSTHRU_T, flags, 6);
ASSERT_OFFSET(SL_STP_PASSTHRU_T, fis, 8);
ASSERT_OFFSET(SL_STP_PASSTHRU_T, connectionStatus, 28);
ASSERT_OFFSET(SL_STP_PASSTHRU_T, fisResponseLength, 32);
ASSERT_OFFSET(SL_STP_PASSTHRU_T, dataLength, 36);

// A submission queue entry of NVM Express.
struct NVME_COMMAND {
    u8 opcode;
    u8 reserved1[3];
    u32 nsid;
    u8 reserved2[32];
    u32 cdw10;
    u8 reserved3[20];
};
ASSERT_SIZE(NVME_COMMAND, 64);
ASSERT_OFFSET(NVME_COMMAND, nsid, 4);
ASSERT_OFFSET(NVME_COMMAND, cdw10, 40);

inline constexpr u16 SL_NVME_FLAGS_ADMIN_READ = 0x32;

// SL_NVME_ENCAP_PASSTHRU: this head, then `dataSize` bytes.
struct SL_NVME_ENCAPSULATION_T {
    u16 targetId;  // the low byte of the device id, which is all that some commands carry
    u8 dir;
    u8 reserved[3];
    u16 timeout;
    u16 encapsulatedCmdLength;
    u8 encapsulatedNVMeCmd[128];  // begins with an NVME_COMMAND, which is not aligned here
    u16 encapsulatedNVMeFlags;
    u16 errorResponseAllocationLength;
    u8 errorResponseData[32];
    u16 errorResponseCount;
    u8 encapsulatedMPTErrorResponse[48];
    u32 dataSize;
};
ASSERT_SIZE(SL_NVME_ENCAPSULATION_T, 228);
ASSERT_OFFSET(SL_NVME_ENCAPSULATION_T, targetId, 0);
ASSERT_OFFSET(SL_NVME_ENCAPSULATION_T, dir, 2);
ASSERT_OFFSET(SL_NVME_ENCAPSULATION_T, reserved, 3);
ASSERT_OFFSET(SL_NVME_ENCAPSULATION_T, timeout, 6);
ASSERT_OFFSET(SL_NVME_ENCAPSULATION_T, encapsulatedCmdLength, 8);
ASSERT_OFFSET(SL_NVME_ENCAPSULATION_T, encapsulatedNVMeCmd, 10);
ASSERT_OFFSET(SL_NVME_ENCAPSULATION_T, encapsulatedNVMeFlags, 138);
ASSERT_OFFSET(SL_NVME_ENCAPSULATION_T, errorResponseAllocationLength, 140);
ASSERT_OFFSET(SL_NVME_ENCAPSULATION_T, errorResponseData, 142);
ASSERT_OFFSET(SL_NVME_ENCAPSULATION_T, errorResponseCount, 174);
ASSERT_OFFSET(SL_NVME_ENCAPSULATION_T, encapsulatedMPTErrorResponse, 176);
ASSERT_OFFSET(SL_NVME_ENCAPSULATION_T, dataSize, 224);
