// The working record of one GetAdiskProps, and the steps that fill it.
#pragma once

#include <optional>

#include "platform/storelib/configuration.h"
#include "sasmok/core/property_sets.h"
#include "sasmok/core/requests.h"
#include "sasmok/core/sasutil.h"
#include "sasmok/properties/disk_rules.h"
#include "sasmok/properties/passthrough.h"
#include "sasmok/properties/walk_reading.h"

namespace sasmok {

// The name under which the shared helpers log for this reader.
inline constexpr char DISK_READER[] = "GetAdiskProps";

struct DiskReading {
    SDOConfig* set = nullptr;  // the caller's
    DeviceAddress address{};
    DiskFacts facts;

    // Of the controller. The walk reads the configuration once for all its disks.
    WalkReading* walk = nullptr;  // never NULL
    bool cryptoErase = false;
    bool multipathView = false;
    bool controllerInfoRead = false;
    bool configured = false;  // whether the disk is read against the configuration

    // Empty when it has none.
    const Reply<MR_CONFIG_DATA>& Config() const;

    // The controller's stored disks, listed at the reading's first look-up of its own disk.
    const StoredDisks& Stored();
    std::optional<StoredDisks> stored;

    u32 busProtocol = 0;
    u32 mediaType = 0;
    u64 sectorSize = 0;
    u64 size = 0;       // bytes
    u64 arraySize = 0;  // bytes; 0 outside an array
};

// Raises an alert only in a first discovery that reports what it finds.
void PostStartupAlert(const DiskReading& disk, u32 alert);

// disk_description.cpp
void DescribeInterface(DiskReading& disk);
void DescribeMedia(DiskReading& disk);
u32 DescribePlace(DiskReading& disk);              // the status of the connector lookup
std::optional<u32> GuessPlace(DiskReading& disk);  // the same, without the firmware's record
void ReportUnsupportedSsd(const DiskReading& disk);
void DescribeSecurity(DiskReading& disk);
void ReadControllerInfo(DiskReading& disk);
void DescribePower(DiskReading& disk);

// disk_space.cpp
void DescribeSize(DiskReading& disk);
u32 ReadConfiguration(DiskReading& disk);
bool DescribeMembership(DiskReading& disk);         // false for a member that no array holds
void LinkToDrive(DiskReading& disk, u32 targetId);  // by a partition that takes no space
void DescribeFreeSpace(DiskReading& disk);
void DescribeAssociations(DiskReading& disk);

// disk_condition.cpp
void DescribeCondition(DiskReading& disk);

// disk_drive_data.cpp
void DescribeWriteCache(DiskReading& disk);
void DescribeLife(DiskReading& disk);
u32 DescribeIdentity(DiskReading& disk);  // the status of reading it from the drive, if it did
void DescribeNvmeHealth(DiskReading& disk);
void DescribeBridge(DiskReading& disk);

}  // namespace sasmok
