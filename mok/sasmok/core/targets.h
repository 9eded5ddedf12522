// Whom a command is for.
//
// A set that lacks one of its numbers, or has one that a request cannot hold, names nobody. Taking
// 0 or the low bits instead would send the command to another disk. So does a set that says it is
// of another kind: a virtual disk's device id is its target id, and an enclosure's is its own, so
// either would name some disk. And so does a set on a controller that no library listed.
#pragma once

#include <initializer_list>
#include <optional>

#include "platform/host/objects.h"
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

// Whether the set is of the kind, or does not say of which it is.
bool IsOfKind(const SDOConfig* object, u32 kind);

// Whether the set names something other than an object of one of the kinds: it says that it is of
// another, or it is on a controller that no library listed. A set that lacks its numbers names
// nothing else.
bool NamesAnother(const SDOConfig* object, std::initializer_list<u32> kinds);

// The controller of a set of the given kind: the controller itself, or its battery.
std::optional<u32> ControllerIdOf(const SDOConfig* object, u32 kind = SS_OBJ_CONTROLLER);

// These take a physical disk's set.
std::optional<u16> DeviceIdOf(const SDOConfig* disk);
std::optional<DiskTarget> DiskTargetOf(const SDOConfig* disk);

// Device ids repeat from one controller to the next, so a disk that says it belongs to another
// controller has no id on this one.
std::optional<u16> DeviceIdOn(u32 ctrlId, const SDOConfig* disk);

// The first disk's controller; none when another says it belongs elsewhere.
std::optional<u32> CommonControllerOf(SetList disks);

// A virtual disk holds its target id twice, as its drive number and as its device id. For a set
// that the plug-in has built, of whatever kind.
std::optional<u8> TargetIdOf(const SDOConfig* virtualDisk, PropertyId from = SSPROP_DEVICEID_U32);

// For a virtual disk's set that the host passes. A span child is no drive of its own, and names
// none.
std::optional<u8> TargetIdOn(u32 ctrlId, const SDOConfig* virtualDisk,
                             PropertyId from = SSPROP_DEVICEID_U32);
std::optional<u32> DriveControllerOf(const SDOConfig* virtualDisk);
std::optional<DriveTarget> DriveTargetOf(const SDOConfig* virtualDisk,
                                         PropertyId from = SSPROP_LOGICAL_DRIVE_NUMBER_U32);

}  // namespace sasmok
