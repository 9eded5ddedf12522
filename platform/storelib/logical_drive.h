// Logical drives, what may be done with them, and what the operating system makes of them.
#pragma once

#include "platform/storelib/progress.h"
#include "platform/storelib/request.h"

inline constexpr u32 MR_MAX_LOGICAL_DRIVES = 240;
inline constexpr u32 MR_MAX_SPAN_DEPTH = 8;
inline constexpr u32 MR_MAX_ROW_SIZE = 32;  // disks in an array

enum MR_LD_STATE : u8 {
    MR_LD_STATE_OFFLINE = 0,
    MR_LD_STATE_PARTIALLY_DEGRADED = 1,
    MR_LD_STATE_DEGRADED = 2,
    MR_LD_STATE_OPTIMAL = 3,
};

// SL_GET_LD_LIST: this head, then `ldCount` MR_LD_LIST_ENTRY records.
struct MR_LD_LIST {
    u32 ldCount;
    u32 reserved;
};
ASSERT_SIZE(MR_LD_LIST, 8);

struct MR_LD_LIST_ENTRY {
    MR_LD_REF ref;
    u8 reserved[12];
};
ASSERT_SIZE(MR_LD_LIST_ENTRY, 16);

// The bits of a cache policy. With none set, a drive writes through and does not read ahead.
enum MR_LD_CACHE : u8 {
    MR_LD_CACHE_WRITE_BACK = 0x01,
    MR_LD_CACHE_READ_AHEAD = 0x04,
    MR_LD_CACHE_READ_ADAPTIVE = 0x08,
    MR_LD_CACHE_WRITE_BACK_WITHOUT_BATTERY = 0x10,
};

// SL_GET_LD_PROPERTIES
struct MR_LD_PROPERTIES {
    MR_LD_REF ldRef;
    char name[16];          // no terminator when full
    u8 defaultCachePolicy;  // MR_LD_CACHE
    u8 currentCachePolicy;
    u8 accessPolicy;
    u8 diskCachePolicy;  // MR_DISK_CACHE_POLICY
    u8 defaultPSPolicy;  // MR_LD_PS_POLICY
    u8 currentPSPolicy;
    u8 reserved[6];
};
ASSERT_SIZE(MR_LD_PROPERTIES, 32);
ASSERT_OFFSET(MR_LD_PROPERTIES, name, 4);

// A RAID level is a primary level, its qualifier, and the level that joins the spans.
enum MR_PRL : u8 {
    MR_PRL_RAID0 = 0,
    MR_PRL_RAID1 = 1,
    MR_PRL_RAID5 = 5,
    MR_PRL_RAID6 = 6,
    MR_PRL_RAID1E = 17,
};

enum MR_RLQ : u8 {
    MR_RLQ_SIMPLE = 0,
    MR_RLQ_ROTATING_PARITY = 3,
};

enum MR_SRL : u8 {
    MR_SRL_STRIPED = 0,
    MR_SRL_SPANNED = 3,
};

enum MR_LD_ENCRYPTION_TYPE : u8 {
    MR_LD_ENCRYPTION_NONE = 0,
    MR_LD_ENCRYPTION_FDE = 1,  // by self-encrypting disks
    MR_LD_ENCRYPTION_CONTROLLER = 2,
};

inline constexpr u8 MR_LD_PI_NONE = 0;
inline constexpr u8 MR_LD_PI_ENABLED = 8;  // the firmware chooses the type

struct MR_LD_PARAMETERS {
    u8 PRL;
    u8 RLQ;
    u8 SRL;
    u8 stripeSize;  // 2^stripeSize blocks
    u8 numDrives;   // in each span
    u8 spanDepth;
    u8 state;  // MR_LD_STATE
    u8 initState;
    u8 encryptionType;  // MR_LD_ENCRYPTION_TYPE
    u8 piType;
    u8 isCachePinned;
    u8 badBlocksExist;
    u8 isSSCD;  // a solid-state cache
    u8 powerSavingOptions;
    struct {
        u8 isEPD : 1;  // the drive of an enhanced pass-through disk
        u8 reserved : 7;
    } characteristics;
    u8 reserved[17];
};
ASSERT_SIZE(MR_LD_PARAMETERS, 32);

// The same blocks of every disk in one array.
struct MR_SPAN {
    u64 startBlock;
    u64 numBlocks;
    u16 arrayRef;
    u8 reserved[6];
};
ASSERT_SIZE(MR_SPAN, 24);
ASSERT_OFFSET(MR_SPAN, arrayRef, 16);

struct MR_LD_CONFIG {
    MR_LD_PROPERTIES properties;
    MR_LD_PARAMETERS params;
    MR_SPAN span[MR_MAX_SPAN_DEPTH];
};
ASSERT_SIZE(MR_LD_CONFIG, 256);
ASSERT_OFFSET(MR_LD_CONFIG, properties.ldRef.targetId, 0);
ASSERT_OFFSET(MR_LD_CONFIG, params.PRL, 32);
ASSERT_OFFSET(MR_LD_CONFIG, params.spanDepth, 37);
ASSERT_OFFSET(MR_LD_CONFIG, params.state, 38);
ASSERT_OFFSET(MR_LD_CONFIG, span, 64);

struct MR_LD_PROGRESS {
    struct {
        u32 cc : 1;   // consistency check
        u32 bgi : 1;  // background initialisation
        u32 fgi : 1;  // foreground initialisation
        u32 recon : 1;
        u32 reserved : 28;
    } active;
    MR_PROGRESS cc;
    MR_PROGRESS bgi;
    MR_PROGRESS fgi;
    MR_PROGRESS recon;
};

// SL_GET_LD_INFO
struct MR_LD_INFO {
    MR_LD_CONFIG ldConfig;
    u64 size;  // blocks
    MR_LD_PROGRESS progInfo;
    u8 reserved[100];
};
ASSERT_SIZE(MR_LD_INFO, 384);

// SL_START_INITIALIZATION, in the first parameter byte.
enum SL_INIT_TYPE : u8 {
    SL_INIT_FAST = 0,
    SL_INIT_FULL = 1,
};

// SL_GET_PD_IN_LD. A missing member is MR_PD_INVALID.
struct SL_PD_IN_LD_T {
    u32 count;
    u16 deviceId[256];
};
ASSERT_SIZE(SL_PD_IN_LD_T, 516);
ASSERT_OFFSET(SL_PD_IN_LD_T, deviceId, 4);

enum MR_RECON_OP : u8 {
    MR_RECON_OP_NONE = 0,
    MR_RECON_OP_INSERT = 1,
    MR_RECON_OP_DELETE = 2,
};

// SL_GET_RECONSTRUCTION_INFO, which fails unless a reconstruction is running.
struct MR_RECON {
    MR_LD_REF ldRef;
    u8 operation;  // MR_RECON_OP
    u8 newRaidLevel;
    u8 newPdCount;
    u8 expansionPercent;
    MR_PD_REF newPd[MR_MAX_ROW_SIZE];
};
ASSERT_SIZE(MR_RECON, 136);
ASSERT_OFFSET(MR_RECON, operation, 4);
ASSERT_OFFSET(MR_RECON, newRaidLevel, 5);
ASSERT_OFFSET(MR_RECON, newPdCount, 6);
ASSERT_OFFSET(MR_RECON, expansionPercent, 7);
ASSERT_OFFSET(MR_RECON, newPd, 8);

// MR_DCMD_LD_GET_ALLOWED_OPS, in either size.
struct MR_LD_ALLOWED_OPS {
    u32 deleteLD : 1;
    u32 startRecon : 1;
    u32 startCC : 1;
    u32 stopCC : 1;
    u32 startFGI : 1;
    u32 stopFGI : 1;
    u32 secure : 1;
    u32 reserved : 25;
};
ASSERT_SIZE(MR_LD_ALLOWED_OPS, 4);

struct MR_LD_ALLOWED_OPS_EXT {
    MR_LD_ALLOWED_OPS allowedOps;
    u32 reserved;
};
ASSERT_SIZE(MR_LD_ALLOWED_OPS_EXT, 8);

struct SL_LD_ALLOWED_OPER_T {
    u32 targetId;
    MR_LD_ALLOWED_OPS allowedOps;
};
ASSERT_SIZE(SL_LD_ALLOWED_OPER_T, 8);
ASSERT_OFFSET(SL_LD_ALLOWED_OPER_T, allowedOps, 4);

// SL_GET_ALL_LDS_ALLOWED_OPERATION
struct SL_ALL_LDS_ALLOWED_OPER_T {
    u32 count;
    SL_LD_ALLOWED_OPER_T ldAllowedOps[256];
};
ASSERT_SIZE(SL_ALL_LDS_ALLOWED_OPER_T, 2052);
ASSERT_OFFSET(SL_ALL_LDS_ALLOWED_OPER_T, ldAllowedOps, 4);

// The same command with `supportExtLDAllowedOps`: this head, then `count` MR_LD_ALLOWED_OPS_EXT
// entries, indexed by target id. A buffer with room for one entry is enough to learn the size.
struct MR_LD_ALLOWED_OPS_LIST_EXT {
    u32 size;  // of head and entries
    u32 count;
    u8 reserved[8];
};
ASSERT_SIZE(MR_LD_ALLOWED_OPS_LIST_EXT, 16);
ASSERT_OFFSET(MR_LD_ALLOWED_OPS_LIST_EXT, count, 4);
// The buffer that learns the size of the list.
static_assert(sizeof(MR_LD_ALLOWED_OPS_LIST_EXT) + sizeof(MR_LD_ALLOWED_OPS_EXT) == 24);

// Target ids from this number on appear on the next channel, where they count from 0 again.
inline constexpr u32 SL_TARGETS_PER_OS_CHANNEL = 128;

struct SL_OS_DEVICE_T {
    u32 reserved;
    union {
        u32 ldNumber;
        u32 deviceId;
    };
    u32 osDriveNumber;
    u32 osDriveChannel;
    u32 osDriveTarget;
    char osDiskName[16];  // no terminator when full
};
ASSERT_SIZE(SL_OS_DEVICE_T, 36);
ASSERT_OFFSET(SL_OS_DEVICE_T, deviceId, 4);
ASSERT_OFFSET(SL_OS_DEVICE_T, osDriveNumber, 8);

// SL_LD_DISTRIBUTION, SL_PD_DISTRIBUTION
struct SL_DRIVE_DISTRIBUTION_T {
    u32 mappedDevicesCount;
    SL_OS_DEVICE_T mappedDevices[300];
};
ASSERT_SIZE(SL_DRIVE_DISTRIBUTION_T, 10804);
ASSERT_OFFSET(SL_DRIVE_DISTRIBUTION_T, mappedDevices, 4);

inline constexpr u8 SL_PARTITION_BOOTABLE = 1;

struct SL_PARTITION_T {
    u8 reserved1[8];
    u8 bootIndicator;
    u8 reserved2[103];
};
ASSERT_SIZE(SL_PARTITION_T, 112);
ASSERT_OFFSET(SL_PARTITION_T, bootIndicator, 8);

// SL_GET_PARTITION_INFO, for the `osDriveNumber` in the first parameter byte.
struct SL_PARTITION_INFO_T {
    u32 reserved;
    u32 partitionCount;
    SL_PARTITION_T partition[128];
};
ASSERT_SIZE(SL_PARTITION_INFO_T, 14344);
ASSERT_OFFSET(SL_PARTITION_INFO_T, partitionCount, 4);
