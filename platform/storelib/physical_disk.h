// The devices behind a controller. A full text field has no terminator.
#pragma once

#include "platform/storelib/progress.h"
#include "platform/storelib/request.h"

// An empty place in a list of disks; as `enclDeviceId`, a directly attached device.
inline constexpr u16 MR_PD_INVALID = 0xFFFF;
// The `enclIndex` of a directly attached device. Some firmware puts it in `enclDeviceId` too.
inline constexpr u8 MR_ENCL_NONE = 0xFF;
// The `connectorIndex` of a path that does not exist.
inline constexpr u8 MR_CONNECTOR_NONE = 0xFF;

// A drive's power state, in its information and in events.
inline constexpr u8 MR_PD_POWER_SPUN_UP = 0;
inline constexpr u8 MR_PD_POWER_SPUN_DOWN = 1;
inline constexpr u8 MR_PD_POWER_TRANSITION = 0xFF;

enum SCSI_DEVICE_TYPE : u8 {
    SCSI_DEVICE_DISK = 0,
    SCSI_DEVICE_TAPE = 1,
    SCSI_DEVICE_ENCLOSURE = 13,
    SCSI_DEVICE_NONE = 31,  // a backplane without a services processor
};

// SL_GET_PD_LIST: this head, then `count` MR_PD_ADDRESS entries.
struct MR_PD_LIST {
    u32 size;  // of head and entries
    u32 count;
};
ASSERT_SIZE(MR_PD_LIST, 8);
ASSERT_OFFSET(MR_PD_LIST, count, 4);

// An enclosure is listed too, with its own id as `enclDeviceId`.
struct MR_PD_ADDRESS {
    u16 deviceId;
    u16 enclDeviceId;
    u8 enclIndex;
    u8 slotNumber;
    u8 scsiDevType;  // SCSI_DEVICE_TYPE
    u8 connectorIndex;
    u64 sasAddr[2];  // one for each path
};
ASSERT_SIZE(MR_PD_ADDRESS, 24);
ASSERT_OFFSET(MR_PD_ADDRESS, deviceId, 0);
ASSERT_OFFSET(MR_PD_ADDRESS, scsiDevType, 6);

enum MR_PD_STATE : u16 {
    MR_PD_STATE_UNCONFIGURED_GOOD = 0x00,
    MR_PD_STATE_UNCONFIGURED_BAD = 0x01,
    MR_PD_STATE_HOT_SPARE = 0x02,
    MR_PD_STATE_SANITIZE = 0x04,
    MR_PD_STATE_OFFLINE = 0x10,
    MR_PD_STATE_FAILED = 0x11,
    MR_PD_STATE_REBUILD = 0x14,
    MR_PD_STATE_ONLINE = 0x18,
    MR_PD_STATE_COPYBACK = 0x20,
    MR_PD_STATE_SYSTEM = 0x40,  // a non-RAID disk
};

enum MR_PD_INTERFACE : u8 {
    MR_PD_INTERFACE_SAS = 2,
    MR_PD_INTERFACE_SATA = 3,
    MR_PD_INTERFACE_PCIE = 5,
};

enum MR_PD_MEDIA_TYPE : u8 {
    MR_PD_MEDIA_HDD = 0,
    MR_PD_MEDIA_SSD = 1,
};

enum MR_PD_SPEED : u8 {
    MR_PD_SPEED_UNKNOWN = 0,
    MR_PD_SPEED_1_5G = 1,
    MR_PD_SPEED_3G = 2,
    MR_PD_SPEED_6G = 3,
    MR_PD_SPEED_12G = 4,
    MR_PD_SPEED_PCIE_2_5GT = 0x80,
    MR_PD_SPEED_PCIE_5GT = 0x81,
    MR_PD_SPEED_PCIE_8GT = 0x82,
    MR_PD_SPEED_PCIE_16GT = 0x83,
};

enum MR_PD_LINK_WIDTH : u8 {
    MR_PD_WIDTH_UNKNOWN = 0,
    MR_PD_WIDTH_X1 = 1,
    MR_PD_WIDTH_X2 = 2,
    MR_PD_WIDTH_X4 = 3,
    MR_PD_WIDTH_X8 = 4,
};

// MR_DCMD_PD_SECURE_ERASE_START has one of these in its mailbox, right behind the disk's reference.
enum MR_PD_ERASE_TYPE : u8 {
    MR_PD_ERASE_INSTANT_HDD = 0x03,
    MR_PD_ERASE_INSTANT_SSD = 0x82,
};

// The answer to a standard SCSI INQUIRY.
struct SCSI_INQUIRY_DATA {
    u8 header[8];
    char vendor[8];
    char product[16];
    char revision[4];
    char serial[20];
    u8 reserved[40];
};
ASSERT_SIZE(SCSI_INQUIRY_DATA, 96);
ASSERT_SIZE(SCSI_INQUIRY_DATA::serial, 20);
ASSERT_OFFSET(SCSI_INQUIRY_DATA, vendor, 8);
ASSERT_OFFSET(SCSI_INQUIRY_DATA, product, 16);
ASSERT_OFFSET(SCSI_INQUIRY_DATA, revision, 32);
ASSERT_OFFSET(SCSI_INQUIRY_DATA, serial, 36);

struct MR_PD_PROGRESS {
    struct {
        u32 rbld : 1;
        u32 patrol : 1;
        u32 clear : 1;
        u32 copyBack : 1;
        u32 reserved : 28;
    } active;
    MR_PROGRESS rbld;  // also of a copyback
    MR_PROGRESS patrol;
    MR_PROGRESS clear;  // also of an erase
};

struct MR_PD_DDF_TYPE {
    u16 reserved1 : 1;
    u16 inVD : 1;
    u16 isGlobalSpare : 1;
    u16 isSpare : 1;  // a dedicated one
    u16 isForeign : 1;
    u16 reserved2 : 7;
    u16 intf : 4;  // MR_PD_INTERFACE
};
ASSERT_SIZE(MR_PD_DDF_TYPE, 2);

struct MR_PD_ALLOWED_OPS {
    u32 makeSpare : 1;
    u32 makeSystem : 1;
    u32 startCopyBack : 1;
    u32 reprovision : 1;
    u32 startSecureEraseNonSED : 1;
    u32 T10PowerModeSupported : 1;
    u32 reserved : 26;
};

struct MR_PD_SECURITY {
    u16 fdeCapable : 1;
    u16 reserved1 : 1;
    u16 secured : 1;
    u16 locked : 1;
    u16 foreign : 1;
    u16 needsEKM : 1;
    u16 fdeType : 3;
    u16 fdeNotSupported : 1;
    u16 reserved2 : 6;
};
ASSERT_SIZE(MR_PD_SECURITY, 2);

// SL_GET_PD_INFO
struct MR_PD_INFO {
    MR_PD_REF ref;
    SCSI_INQUIRY_DATA inquiryData;
    u8 reserved1[64];
    u8 notSupported;
    u8 scsiDevType;  // SCSI_DEVICE_TYPE
    // A bit for each phy; the first phy's number on a controller with `supportMoreThan8Phys`.
    u8 connectedPortBitmap;
    u8 deviceSpeed;  // MR_PD_SPEED
    u8 linkSpeed;
    u8 mediaType;  // MR_PD_MEDIA_TYPE
    u16 fwState;   // MR_PD_STATE
    u32 predFailCount;
    u16 enclDeviceId;
    u8 enclIndex;
    u8 slotNumber;
    u8 enclConnectorIndex;
    u8 disabledForRemoval;
    u8 unusableInCurrentConfig;
    u8 badBlockTableFull;
    u8 notCertified;
    u8 powerState;
    u16 userDataBlockSize;
    struct {
        struct {
            MR_PD_DDF_TYPE pdType;
            u16 reserved;
        } ddf;
    } state;
    struct {
        u8 count;
        u8 connectorIndex[2];  // into MR_SAS_CONNECTORS
        u8 reserved[5];
        u64 sasAddr[2];
    } pathInfo;
    u64 coercedSize;  // blocks
    MR_PD_PROGRESS progInfo;
    MR_PD_ALLOWED_OPS allowedOps;
    struct {
        u16 piEligible : 1;
        u16 ISECapable : 1;
        u16 reserved : 13;
        u16 isEPD : 1;  // an enhanced pass-through disk
    } properties;
    u8 maxWidth : 4;  // MR_PD_LINK_WIDTH
    u8 negotiatedWidth : 4;
    u8 satBridgeExists;
    char bridgeVendor[8];
    char bridgeProductIdentification[16];
    char bridgeProductRevisionLevel[4];
    u16 copyBackPartnerId;  // the other disk of a running copyback, or MR_PD_INVALID
    u8 reserved2[90];
    MR_PD_SECURITY security;
    u8 reserved3[142];
};
ASSERT_SIZE(MR_PD_INFO, 512);
ASSERT_OFFSET(MR_PD_INFO, scsiDevType, 165);
ASSERT_OFFSET(MR_PD_INFO, state, 188);
ASSERT_OFFSET(MR_PD_INFO, security, 368);
