// The admin commands of NVM Express that reach PCIe drives, and their data. Numbers are
// little-endian. The command itself is in storelib/passthrough.h.
#pragma once

#include "platform/types.h"

inline constexpr u8 NVME_GET_LOG_PAGE = 0x02;
inline constexpr u8 NVME_IDENTIFY = 0x06;

inline constexpr u32 NVME_ALL_NAMESPACES = 0xFFFFFFFF;

// Dword 10 of NVME_IDENTIFY.
inline constexpr u32 NVME_IDENTIFY_CNS_CONTROLLER = 1;

// Dword 10 of NVME_GET_LOG_PAGE.
struct NVME_LOG_SELECTOR {
    u32 pageId : 8;
    u32 reserved1 : 8;
    u32 lastDword : 12;  // the number of dwords wanted, less one
    u32 reserved2 : 4;
};
ASSERT_SIZE(NVME_LOG_SELECTOR, 4);

inline constexpr u8 NVME_LOG_ERRORS = 1;
inline constexpr u8 NVME_LOG_HEALTH = 2;

struct NVME_IDENTIFY_CONTROLLER {
    u16 vendorId;
    u16 subsystemVendorId;
    char serial[20];
    char model[40];
    char revision[8];
    u8 reserved1[190];
    u8 lastErrorLogEntry;  // the number of entries that the error log holds, less one
    u8 reserved2[3833];
};
ASSERT_SIZE(NVME_IDENTIFY_CONTROLLER, 4096);
ASSERT_OFFSET(NVME_IDENTIFY_CONTROLLER, subsystemVendorId, 2);
ASSERT_OFFSET(NVME_IDENTIFY_CONTROLLER, serial, 4);
ASSERT_OFFSET(NVME_IDENTIFY_CONTROLLER, model, 24);
ASSERT_OFFSET(NVME_IDENTIFY_CONTROLLER, revision, 64);
ASSERT_OFFSET(NVME_IDENTIFY_CONTROLLER, lastErrorLogEntry, 262);

// Bits of `criticalWarning`.
inline constexpr u8 NVME_WARNING_SPARE_BELOW_THRESHOLD = 0x01;
inline constexpr u8 NVME_WARNING_TEMPERATURE = 0x02;
inline constexpr u8 NVME_WARNING_RELIABILITY_DEGRADED = 0x04;
inline constexpr u8 NVME_WARNING_READ_ONLY = 0x08;
inline constexpr u8 NVME_WARNING_BACKUP_FAILED = 0x10;

struct NVME_COUNTER {
    u64 low;
    u64 high;
};
ASSERT_SIZE(NVME_COUNTER, 16);

struct NVME_HEALTH_LOG {
    u8 criticalWarning;
    u8 temperature[2];  // kelvin
    u8 availableSpare;  // per cent, like the next two
    u8 availableSpareThreshold;
    u8 percentageUsed;  // may exceed 100
    u8 reserved1[26];
    NVME_COUNTER dataUnitsRead;  // a unit is 512,000 bytes
    NVME_COUNTER dataUnitsWritten;
    NVME_COUNTER hostReadCommands;
    NVME_COUNTER hostWriteCommands;
    NVME_COUNTER controllerBusyTime;  // minutes
    NVME_COUNTER powerCycles;
    NVME_COUNTER powerOnHours;
    NVME_COUNTER unsafeShutdowns;
    NVME_COUNTER mediaErrors;
    NVME_COUNTER errorLogEntries;  // over the drive's life
    u8 reserved2[320];
};
ASSERT_SIZE(NVME_HEALTH_LOG, 512);
ASSERT_OFFSET(NVME_HEALTH_LOG, temperature, 1);
ASSERT_OFFSET(NVME_HEALTH_LOG, availableSpare, 3);
ASSERT_OFFSET(NVME_HEALTH_LOG, availableSpareThreshold, 4);
ASSERT_OFFSET(NVME_HEALTH_LOG, percentageUsed, 5);
ASSERT_OFFSET(NVME_HEALTH_LOG, dataUnitsRead, 32);
ASSERT_OFFSET(NVME_HEALTH_LOG, dataUnitsWritten, 48);
ASSERT_OFFSET(NVME_HEALTH_LOG, hostReadCommands, 64);
ASSERT_OFFSET(NVME_HEALTH_LOG, hostWriteCommands, 80);
ASSERT_OFFSET(NVME_HEALTH_LOG, controllerBusyTime, 96);
ASSERT_OFFSET(NVME_HEALTH_LOG, powerCycles, 112);
ASSERT_OFFSET(NVME_HEALTH_LOG, powerOnHours, 128);
ASSERT_OFFSET(NVME_HEALTH_LOG, unsafeShutdowns, 144);
ASSERT_OFFSET(NVME_HEALTH_LOG, mediaErrors, 160);
ASSERT_OFFSET(NVME_HEALTH_LOG, errorLogEntries, 176);

// The error log is a row of these, the latest first.
struct NVME_ERROR_ENTRY {
    u64 errorCount;  // 0 in an entry that is not in use
    u16 submissionQueueId;
    u16 commandId;
    u16 phaseTag : 1;
    u16 status : 15;
    u8 byteInCommand;  // these two locate a faulty parameter
    u8 bitInCommand : 3;
    u8 reserved1 : 5;
    u64 lba;
    u32 namespaceId;
    u8 vendorLogPage;  // the page that tells more, or 0
    u8 reserved2[35];
};
ASSERT_SIZE(NVME_ERROR_ENTRY, 64);
ASSERT_OFFSET(NVME_ERROR_ENTRY, submissionQueueId, 8);
ASSERT_OFFSET(NVME_ERROR_ENTRY, commandId, 10);
ASSERT_OFFSET(NVME_ERROR_ENTRY, byteInCommand, 14);
ASSERT_OFFSET(NVME_ERROR_ENTRY, lba, 16);
ASSERT_OFFSET(NVME_ERROR_ENTRY, namespaceId, 24);
ASSERT_OFFSET(NVME_ERROR_ENTRY, vendorLogPage, 28);
