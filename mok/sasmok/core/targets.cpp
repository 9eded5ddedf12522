#include "sasmok/core/targets.h"

#include <utility>

#include "sasmok/core/property_sets.h"

namespace sasmok {
namespace {

template <class Narrow>
std::optional<Narrow> FindFitting(const SDOConfig* set, PropertyId id) {
    const std::optional<u32> number = FindU32(set, id);
    if (!number || !std::in_range<Narrow>(*number)) return std::nullopt;
    return static_cast<Narrow>(*number);
}

bool BelongsElsewhere(u32 ctrlId, const SDOConfig* object) {
    return FindU32(object, SSPROP_CONTROLLERNUM_U32).value_or(ctrlId) != ctrlId;
}

// A span child's number, or a physical disk's device id, may be the target id of some other drive.
bool IsNoDrive(const SDOConfig* object) {
    return Has(object, SSPROP_PARENT_LOGICAL_DRIVE_NUMBER_U32) ||
           FindU32(object, SSPROP_OBJECT_TYPE_U32) == SS_OBJ_ARRAY_DISK;
}

}  // namespace

std::optional<u16> DeviceIdOf(const SDOConfig* disk) {
    return FindFitting<u16>(disk, SSPROP_DEVICEID_U32);
}

std::optional<DiskTarget> DiskTargetOf(const SDOConfig* disk) {
    const std::optional<u32> ctrlId = FindU32(disk, SSPROP_CONTROLLERNUM_U32);
    const std::optional<u16> deviceId = DeviceIdOf(disk);
    if (!ctrlId || !deviceId) return std::nullopt;
    return DiskTarget{*ctrlId, *deviceId};
}

std::optional<u16> DeviceIdOn(u32 ctrlId, const SDOConfig* disk) {
    return BelongsElsewhere(ctrlId, disk) ? std::nullopt : DeviceIdOf(disk);
}

std::optional<u32> CommonControllerOf(SetList disks) {
    if (disks.empty()) return std::nullopt;
    const std::optional<u32> ctrlId = FindU32(disks.front(), SSPROP_CONTROLLERNUM_U32);
    for (const SDOConfig* disk : disks) {
        if (!ctrlId || BelongsElsewhere(*ctrlId, disk)) return std::nullopt;
    }
    return ctrlId;
}

std::optional<u8> TargetIdOf(const SDOConfig* virtualDisk, PropertyId from) {
    return FindFitting<u8>(virtualDisk, from);
}

std::optional<u8> TargetIdOn(u32 ctrlId, const SDOConfig* virtualDisk, PropertyId from) {
    if (BelongsElsewhere(ctrlId, virtualDisk) || IsNoDrive(virtualDisk)) return std::nullopt;
    return TargetIdOf(virtualDisk, from);
}

std::optional<DriveTarget> DriveTargetOf(const SDOConfig* virtualDisk, PropertyId from) {
    const std::optional<u32> ctrlId = FindU32(virtualDisk, SSPROP_CONTROLLERNUM_U32);
    const std::optional<u8> targetId =
        ctrlId ? TargetIdOn(*ctrlId, virtualDisk, from) : std::nullopt;
    if (!targetId) return std::nullopt;
    return DriveTarget{*ctrlId, *targetId};
}

}  // namespace sasmok
