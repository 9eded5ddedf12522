/*
 * Turns property sets into the numbers that address a controller, a physical disk or a virtual
 * drive. Small checks on kind, controller and number width are combined by the public functions,
 * which read the sets and change nothing. A set that leaves out its type or controller passes the
 * checks that look for a contradiction, but a number that has to be returned must be there, or the
 * result is none.
 */
#include "sasmok/core/targets.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "sasmok/core/libraries.h"
#include "sasmok/core/property_sets.h"

namespace sasmok {
namespace {

// A device id of 65536 does not fit a u16 and gives none, where a bare cast would give 0. For a u8
// the same holds from 256 on.
template <class Narrow>
std::optional<Narrow> FindFitting(const SDOConfig* set, PropertyId id) {
    const std::optional<u32> number = FindU32(set, id);
    if (!number || !std::in_range<Narrow>(*number)) return std::nullopt;
    return static_cast<Narrow>(*number);
}

// A set that does not say what it is may be of any kind.
bool IsOneOf(const SDOConfig* object, std::initializer_list<u32> kinds) {
    const std::optional<u32> type = FindU32(object, SSPROP_OBJECT_TYPE_U32);
    return !type || std::ranges::count(kinds, *type) != 0;
}

// Tapes and partitions are no disks that these commands may act on.
bool IsDisk(const SDOConfig* object) { return IsOneOf(object, {SS_OBJ_ARRAY_DISK}); }

std::optional<u32> ListedControllerOf(const SDOConfig* object) {
    const std::optional<u32> ctrlId = FindU32(object, SSPROP_CONTROLLERNUM_U32);
    if (!ctrlId || !IsListedController(*ctrlId)) return std::nullopt;
    return ctrlId;
}

// A set without a controller number falls back to `ctrlId` and so compares equal. Only one that
// states a different number belongs elsewhere.
bool BelongsElsewhere(u32 ctrlId, const SDOConfig* object) {
    return FindU32(object, SSPROP_CONTROLLERNUM_U32).value_or(ctrlId) != ctrlId;
}

// A span child's number, or another object's device id, may be the target id of some other drive.
// A pass-through disk is shown as a virtual disk, and is named as one.
bool IsNoDrive(const SDOConfig* object) {
    return Has(object, SSPROP_PARENT_LOGICAL_DRIVE_NUMBER_U32) ||
           !IsOneOf(object, {SS_OBJ_VIRTUAL_DISK, SS_OBJ_EPD_DISK});
}

}  // namespace

bool IsOfKind(const SDOConfig* object, u32 kind) { return IsOneOf(object, {kind}); }

bool NamesAnother(const SDOConfig* object, std::initializer_list<u32> kinds) {
    const std::optional<u32> ctrlId = FindU32(object, SSPROP_CONTROLLERNUM_U32);
    // A missing controller number does not count against the set here, whereas ListedControllerOf
    // gives none for a missing number and for an unlisted one alike.
    return !IsOneOf(object, kinds) || (ctrlId && !IsListedController(*ctrlId));
}

std::optional<u32> ControllerIdOf(const SDOConfig* object, u32 kind) {
    return IsOfKind(object, kind) ? ListedControllerOf(object) : std::nullopt;
}

std::optional<u16> DeviceIdOf(const SDOConfig* disk) {
    return IsDisk(disk) ? FindFitting<u16>(disk, SSPROP_DEVICEID_U32) : std::nullopt;
}

std::optional<DiskTarget> DiskTargetOf(const SDOConfig* disk) {
    const std::optional<u32> ctrlId = ListedControllerOf(disk);
    const std::optional<u16> deviceId = DeviceIdOf(disk);
    if (!ctrlId || !deviceId) return std::nullopt;
    return DiskTarget{*ctrlId, *deviceId};
}

std::optional<u16> DeviceIdOn(u32 ctrlId, const SDOConfig* disk) {
    return BelongsElsewhere(ctrlId, disk) ? std::nullopt : DeviceIdOf(disk);
}

std::optional<u32> CommonControllerOf(SetList disks) {
    // `front` below needs at least one disk.
    if (disks.empty()) return std::nullopt;
    const std::optional<u32> ctrlId = ListedControllerOf(disks.front());
    for (const SDOConfig* disk : disks) {
        // The first disk must state a listed controller, while later ones may leave theirs out.
        // Disks that state 1, nothing and 1 give 1; disks that state 1 and 2 give none.
        if (!ctrlId || BelongsElsewhere(*ctrlId, disk)) return std::nullopt;
    }
    return ctrlId;
}

// Checks only that the number is there and fits. Kind and controller are left to TargetIdOn, which
// calls this last.
std::optional<u8> TargetIdOf(const SDOConfig* virtualDisk, PropertyId from) {
    return FindFitting<u8>(virtualDisk, from);
}

std::optional<u8> TargetIdOn(u32 ctrlId, const SDOConfig* virtualDisk, PropertyId from) {
    if (BelongsElsewhere(ctrlId, virtualDisk) || IsNoDrive(virtualDisk)) return std::nullopt;
    return TargetIdOf(virtualDisk, from);
}

std::optional<u32> DriveControllerOf(const SDOConfig* virtualDisk) {
    return IsNoDrive(virtualDisk) ? std::nullopt : ListedControllerOf(virtualDisk);
}

std::optional<DriveTarget> DriveTargetOf(const SDOConfig* virtualDisk, PropertyId from) {
    const std::optional<u32> ctrlId = ListedControllerOf(virtualDisk);
    const std::optional<u8> targetId =
        ctrlId ? TargetIdOn(*ctrlId, virtualDisk, from) : std::nullopt;
    // A target id is looked up only once the controller is known, so having one proves that
    // `ctrlId` may be dereferenced too.
    if (!targetId) return std::nullopt;
    return DriveTarget{*ctrlId, *targetId};
}

}  // namespace sasmok
