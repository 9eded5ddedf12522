// The SCSI commands that reach drives and enclosures, and their pages. Numbers of more than one
// byte are big-endian. The standard INQUIRY data is in storelib/physical_disk.h.
#pragma once

#include "platform/types.h"

inline constexpr u8 SCSI_INQUIRY = 0x12;
inline constexpr u8 SCSI_RECEIVE_DIAGNOSTIC_RESULTS = 0x1C;
inline constexpr u8 SCSI_LOG_SENSE = 0x4D;
inline constexpr u8 SCSI_MODE_SENSE_10 = 0x5A;

inline constexpr u8 SCSI_STATUS_CHECK_CONDITION = 0x02;

// Sense data. Its response code tells the descriptor format from the fixed one.
inline constexpr u8 SENSE_RESPONSE_CODE_MASK = 0x7F;
inline constexpr u8 SENSE_DESCRIPTOR_CURRENT = 0x72;
inline constexpr u8 SENSE_DESCRIPTOR_DEFERRED = 0x73;
inline constexpr u8 SENSE_KEY_MASK = 0x0F;

// Where each format keeps the sense key, the additional sense code and its qualifier.
inline constexpr size_t SENSE_DESCRIPTOR_KEY_BYTE = 1;
inline constexpr size_t SENSE_DESCRIPTOR_ASC_BYTE = 2;
inline constexpr size_t SENSE_FIXED_KEY_BYTE = 2;
inline constexpr size_t SENSE_FIXED_ASC_BYTE = 12;
inline constexpr size_t SENSE_FIXED_ASCQ_BYTE = 13;

inline constexpr u8 SENSE_KEY_NO_SENSE = 0x0;
inline constexpr u8 SENSE_KEY_UNIT_ATTENTION = 0x6;
inline constexpr u8 ASC_TARGET_CONDITIONS_CHANGED = 0x3F;
inline constexpr u8 ASC_FAILURE_PREDICTION_THRESHOLD_EXCEEDED = 0x5D;

// The page code within a byte that also holds flags.
inline constexpr u8 SCSI_PAGE_CODE_MASK = 0x3F;

#pragma pack(push, 1)

// INQUIRY and RECEIVE DIAGNOSTIC RESULTS.
struct SCSI_PAGE_CDB {
    u8 opcode;
    u8 pageCodeValid;
    u8 pageCode;
    u16 allocationLength;
    u8 control;
};
ASSERT_SIZE(SCSI_PAGE_CDB, 6);
ASSERT_OFFSET(SCSI_PAGE_CDB, allocationLength, 3);

// LOG SENSE and MODE SENSE(10).
struct SCSI_SENSE_CDB {
    u8 opcode;
    u8 flags;
    u8 page;  // the page code, and above it which of the page's values are wanted
    u8 reserved[4];
    u16 allocationLength;
    u8 control;
};
ASSERT_SIZE(SCSI_SENSE_CDB, 10);

// Log pages and diagnostic pages begin alike.
struct SCSI_PAGE_HEADER {
    u8 pageCode;
    u8 pageSpecific;
    u16 pageLength;  // of what follows
};
ASSERT_SIZE(SCSI_PAGE_HEADER, 4);
ASSERT_OFFSET(SCSI_PAGE_HEADER, pageLength, 2);

// Vital product data

inline constexpr u8 SCSI_VPD_MAKER_PAGE = 0xDC;

struct _ZARN_UVPD_DC {
    u8 device_type : 5;
    u8 qualifier : 3;
    u8 pageCode;
    u16 pageLen;
    char vendor[8];
    char productid[16];
    char FirmwareRev[4];
    char serialNum[20];
    u8 targetDevName[8];
    u8 portID1[8];
    u8 portID2[8];
    u8 reserved[16];
    char servocode[8];
    char pcbaSerial[16];
    char pcbaPartNum[16];
    char diskMediaVend[16];
    char motorSerialNo[16];
    char flexSerialNo[16];
    char headVendor[16];
    char hdcRevision[16];
    char actutatorSN[16];
    char HDEserialNo[16];
    char manufYear[4];
    char manufWeek[2];
    char manufDay[2];
    char manufLoc[8];
    char trid[24];
    u8 reserved2[6];
};
ASSERT_SIZE(_ZARN_UVPD_DC, 290);
ASSERT_OFFSET(_ZARN_UVPD_DC, pageCode, 1);
ASSERT_OFFSET(_ZARN_UVPD_DC, pageLen, 2);
ASSERT_OFFSET(_ZARN_UVPD_DC, vendor, 4);
ASSERT_OFFSET(_ZARN_UVPD_DC, productid, 12);
ASSERT_OFFSET(_ZARN_UVPD_DC, FirmwareRev, 28);
ASSERT_OFFSET(_ZARN_UVPD_DC, serialNum, 32);
ASSERT_OFFSET(_ZARN_UVPD_DC, targetDevName, 52);
ASSERT_OFFSET(_ZARN_UVPD_DC, portID1, 60);
ASSERT_OFFSET(_ZARN_UVPD_DC, portID2, 68);
ASSERT_OFFSET(_ZARN_UVPD_DC, servocode, 92);
ASSERT_OFFSET(_ZARN_UVPD_DC, pcbaSerial, 100);
ASSERT_OFFSET(_ZARN_UVPD_DC, pcbaPartNum, 116);
ASSERT_OFFSET(_ZARN_UVPD_DC, diskMediaVend, 132);
ASSERT_OFFSET(_ZARN_UVPD_DC, motorSerialNo, 148);
ASSERT_OFFSET(_ZARN_UVPD_DC, flexSerialNo, 164);
ASSERT_OFFSET(_ZARN_UVPD_DC, headVendor, 180);
ASSERT_OFFSET(_ZARN_UVPD_DC, hdcRevision, 196);
ASSERT_OFFSET(_ZARN_UVPD_DC, actutatorSN, 212);
ASSERT_OFFSET(_ZARN_UVPD_DC, HDEserialNo, 228);
ASSERT_OFFSET(_ZARN_UVPD_DC, manufYear, 244);
ASSERT_OFFSET(_ZARN_UVPD_DC, manufWeek, 248);
ASSERT_OFFSET(_ZARN_UVPD_DC, manufDay, 250);
ASSERT_OFFSET(_ZARN_UVPD_DC, manufLoc, 252);
ASSERT_OFFSET(_ZARN_UVPD_DC, trid, 260);

// Log pages

inline constexpr u8 SCSI_LOG_CUMULATIVE_VALUES = 0x40;
inline constexpr u8 SCSI_LOG_SUPPORTED_PAGES = 0x00;
inline constexpr u8 SCSI_LOG_INFORMATIONAL_EXCEPTIONS = 0x2F;

struct SCSI_LOG_PARAMETER {
    u16 code;
    u8 control;
    u8 length;  // of what follows
};
ASSERT_SIZE(SCSI_LOG_PARAMETER, 4);
ASSERT_OFFSET(SCSI_LOG_PARAMETER, control, 2);
ASSERT_OFFSET(SCSI_LOG_PARAMETER, length, 3);

// The informational exceptions page as far as its first parameter, which every drive has.
struct SCSI_EXCEPTIONS_PAGE {
    SCSI_PAGE_HEADER header;
    SCSI_LOG_PARAMETER general;
    u8 additionalSenseCode;  // 0 while no failure is predicted
    u8 qualifier;
    u8 temperature;
    u8 reserved;
};
ASSERT_SIZE(SCSI_EXCEPTIONS_PAGE, 12);
ASSERT_OFFSET(SCSI_EXCEPTIONS_PAGE, additionalSenseCode, 8);

// A further parameter of that page, on the maker's solid-state drives.
inline constexpr u16 SCSI_LOG_PARAMETER_LIFE = 0x00F5;

struct SCSI_LIFE_PARAMETER {
    SCSI_LOG_PARAMETER header;
    u8 reserved;
    u32 percentRemaining;
};
ASSERT_SIZE(SCSI_LIFE_PARAMETER, 9);
ASSERT_OFFSET(SCSI_LIFE_PARAMETER, percentRemaining, 5);

// Mode pages

inline constexpr u8 SCSI_MODE_NO_BLOCK_DESCRIPTORS = 0x08;
inline constexpr u8 SCSI_MODE_ALL_PAGES = 0x3F;
inline constexpr u8 SCSI_MODE_CACHING_PAGE = 0x08;
inline constexpr u8 SCSI_MODE_PAGE_SAVEABLE = 0x80;
inline constexpr u8 SCSI_CACHING_WRITE_CACHE_ENABLED = 0x04;

struct SCSI_MODE_HEADER {
    u16 dataLength;  // of what follows this field
    u8 reserved[6];
};
ASSERT_SIZE(SCSI_MODE_HEADER, 8);

struct SCSI_CACHING_PAGE {
    u8 pageCode;
    u8 pageLength;  // of what follows
    u8 flags;
    u8 reserved[17];
};
ASSERT_SIZE(SCSI_CACHING_PAGE, 20);
ASSERT_OFFSET(SCSI_CACHING_PAGE, flags, 2);

// Diagnostic pages of enclosures

inline constexpr u8 SES_STATUS_PAGE = 0x02;

// One for each element. On a sled's status page the slots come first.
struct SES_ELEMENT_STATUS {
    u8 status;
    u8 reserved[3];
};
ASSERT_SIZE(SES_ELEMENT_STATUS, 4);

inline constexpr u8 SES_SLOT_EMPTY = 0x05;
inline constexpr u8 SES_SLOT_NOT_ZONED = 0x08;  // it belongs to another controller
inline constexpr u8 SES_SLOT_DRIVE_PRESENT = 0x11;

// The elements follow.
struct SES_STATUS_PAGE_HEAD {
    SCSI_PAGE_HEADER header;
    u32 generation;
    SES_ELEMENT_STATUS overall;
};
ASSERT_SIZE(SES_STATUS_PAGE_HEAD, 12);

#pragma pack(pop)
