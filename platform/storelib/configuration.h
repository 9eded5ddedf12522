// A controller's configuration: its arrays of disks, the logical drives on them, and its spares.
#pragma once

#include "platform/storelib/logical_drive.h"

// SL_READ_CONFIG: this head, then the MR_ARRAY, MR_LD_CONFIG and MR_SPARE records, in that order.
struct MR_CONFIG_DATA {
    u32 size;  // of head and records
    u16 arrayCount;
    u16 arraySize;
    u16 logDrvCount;
    u16 logDrvSize;
    u16 sparesCount;
    u16 sparesSize;
    u8 reserved[16];
};
ASSERT_SIZE(MR_CONFIG_DATA, 32);
ASSERT_OFFSET(MR_CONFIG_DATA, size, 0);
ASSERT_OFFSET(MR_CONFIG_DATA, arrayCount, 4);
ASSERT_OFFSET(MR_CONFIG_DATA, arraySize, 6);
ASSERT_OFFSET(MR_CONFIG_DATA, logDrvCount, 8);
ASSERT_OFFSET(MR_CONFIG_DATA, logDrvSize, 10);
ASSERT_OFFSET(MR_CONFIG_DATA, sparesCount, 12);

struct MR_ARRAY_MEMBER {
    MR_PD_REF ref;  // device id MR_PD_INVALID for a missing member
    u16 fwState;    // MR_PD_STATE; unconfigured for a missing member
    // Where the member is, or was last.
    struct {
        u8 pd;  // the enclosure's device id, or MR_ENCL_NONE
        u8 slot;
    } encl;
};
ASSERT_SIZE(MR_ARRAY_MEMBER, 8);
ASSERT_OFFSET(MR_ARRAY_MEMBER, fwState, 4);
ASSERT_OFFSET(MR_ARRAY_MEMBER, encl, 6);

struct MR_ARRAY {
    u64 size;  // blocks of each member
    u8 numDrives;
    u8 reserved1;
    u16 arrayRef;
    u8 reserved2[20];
    MR_ARRAY_MEMBER pd[MR_MAX_ROW_SIZE];
};
ASSERT_SIZE(MR_ARRAY, 288);
ASSERT_OFFSET(MR_ARRAY, numDrives, 8);
ASSERT_OFFSET(MR_ARRAY, arrayRef, 10);
ASSERT_OFFSET(MR_ARRAY, pd, 32);

inline constexpr u32 MR_MAX_ARRAYS_OF_SPARE = 16;

struct MR_SPARE {
    MR_PD_REF ref;
    struct {
        u8 isDedicated : 1;
        u8 isRevertible : 1;
        u8 isEnclAffinity : 1;
        u8 reserved : 5;
    } spareType;
    u8 spareUsable;
    u8 reserved;
    u8 arrayCount;  // 0 for a global spare
    u16 arrayRef[MR_MAX_ARRAYS_OF_SPARE];
};
ASSERT_SIZE(MR_SPARE, 40);
ASSERT_OFFSET(MR_SPARE, spareType, 4);
ASSERT_OFFSET(MR_SPARE, spareUsable, 5);
ASSERT_OFFSET(MR_SPARE, reserved, 6);
ASSERT_OFFSET(MR_SPARE, arrayCount, 7);
ASSERT_OFFSET(MR_SPARE, arrayRef, 8);

// The size that callers ask for: one record of each kind.
inline constexpr u32 MR_CONFIG_DATA_NOMINAL_SIZE =
    sizeof(MR_CONFIG_DATA) + sizeof(MR_ARRAY) + sizeof(MR_LD_CONFIG) + sizeof(MR_SPARE);
static_assert(MR_CONFIG_DATA_NOMINAL_SIZE == 616);

// A new drive is added as one configuration: the head, an array for each of its spans and the
// drive's record. This is the most it can take, and the sum of those parts; a larger figure that
// is sometimes given for this buffer does not add up.
inline constexpr u32 MR_CONFIG_DATA_CREATE_SIZE =
    sizeof(MR_CONFIG_DATA) + MR_MAX_SPAN_DEPTH * sizeof(MR_ARRAY) + sizeof(MR_LD_CONFIG);
static_assert(MR_CONFIG_DATA_CREATE_SIZE == 2592);

inline constexpr u32 MR_MAX_SPANNED_DRIVES = MR_MAX_SPAN_DEPTH * MR_MAX_ROW_SIZE;

// MR_DCMD_LD_GET_SPAN_LIST: the caller lists disks, and the firmware cuts them into the spans of a
// RAID10. The whole record is exchanged, however few ids it holds.
#pragma pack(push, 2)
struct MR_CONFIG_SPAN {
    u32 size;  // up to the end of the last id in use
    u32 spanCount;
    u8 pdPerSpan[MR_MAX_SPAN_DEPTH];
    struct {
        u32 size;  // left 0
        u32 count;
        u8 pad[2];
        u16 deviceId[MR_MAX_SPANNED_DRIVES];  // in span order on return
    } pdDeviceList;
};
#pragma pack(pop)
ASSERT_SIZE(MR_CONFIG_SPAN, 538);
ASSERT_OFFSET(MR_CONFIG_SPAN, spanCount, 4);
ASSERT_OFFSET(MR_CONFIG_SPAN, pdPerSpan, 8);
ASSERT_OFFSET(MR_CONFIG_SPAN, pdDeviceList.size, 16);
ASSERT_OFFSET(MR_CONFIG_SPAN, pdDeviceList.count, 20);
ASSERT_OFFSET(MR_CONFIG_SPAN, pdDeviceList.pad, 24);
ASSERT_OFFSET(MR_CONFIG_SPAN, pdDeviceList.deviceId, 26);

inline constexpr u32 MR_CONFIG_SPAN_HEAD_SIZE = offsetof(MR_CONFIG_SPAN, pdDeviceList.deviceId);

inline constexpr u32 MR_MAX_FOREIGN_CONFIGS = 8;

// SL_READ_FOREIGN_CONFIG and SL_READ_CONFIG_AFTER_IMPORT answer as SL_READ_CONFIG does. Their first
// parameter byte is the index of a foreign configuration, or this.
inline constexpr u8 MR_ALL_FOREIGN_CONFIGS = 0xFF;

// In those answers: the target id of a drive that cannot be imported, the array of a span whose
// disks are all gone, and the sequence number of a member whose data is out of date.
inline constexpr u8 MR_LD_NOT_IMPORTABLE = 0xFF;
inline constexpr u16 MR_ARRAY_MISSING = 0xFF;
inline constexpr u16 MR_PD_SEQUENCE_STALE = 0;

// SL_SCAN_FOR_FOREIGN_CONFIG
struct MR_FOREIGN_CFG_GUIDS {
    u32 count;
    u8 guid[MR_MAX_FOREIGN_CONFIGS][24];
};
ASSERT_SIZE(MR_FOREIGN_CFG_GUIDS, 196);
ASSERT_OFFSET(MR_FOREIGN_CFG_GUIDS, guid, 4);

// SL_GET_CONFIG_ALLOWED_OPERATION
struct MR_CONFIG_ALLOWED_OPS {
    u32 makeEPD : 1;
    u32 reserved : 31;
};
ASSERT_SIZE(MR_CONFIG_ALLOWED_OPS, 4);
