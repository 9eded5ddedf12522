// Whom a command is for.
//
// A set that lacks one of its numbers, or has one that a request cannot hold, names nobody. Taking
// 0 or the low bits instead would send the command to another disk.
#pragma once

#include <optional>

#include "platform/host/property_set.h"
#include "sasmok/core/slots.h"

namespace sasmok {

struct DiskTarget {
    u32 ctrlId;
    u16 deviceId;
};

struct DriveTarget {
    u32 ctrlId;
    u8 targetId;
};

std::optional<u16> DeviceIdOf(const SDOConfig* disk);
std::optional<DiskTarget> DiskTargetOf(const SDOConfig* disk);

// Device ids repeat from one controller to the next, so a disk that says it belongs to another
// controller has no id on this one.
std::optional<u16> DeviceIdOn(u32 ctrlId, const SDOConfig* disk);

// The first disk's controller; none when another says it belongs elsewhere.
std::optional<u32> CommonControllerOf(SetList disks);

// A virtual disk holds its target id twice, as its drive number and as its device id.
std::optional<u8> TargetIdOf(const SDOConfig* virtualDisk, PropertyId from = SSPROP_DEVICEID_U32);

// For a set that the host passes. A span child is no drive of its own, and names none.
std::optional<u8> TargetIdOn(u32 ctrlId, const SDOConfig* virtualDisk,
                             PropertyId from = SSPROP_DEVICEID_U32);
std::optional<DriveTarget> DriveTargetOf(const SDOConfig* virtualDisk,
                                         PropertyId from = SSPROP_LOGICAL_DRIVE_NUMBER_U32);

}  // namespace sasmok
