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
    return BelongsElsewhere(ctrlId, virtualDisk) ? std::nullopt : TargetIdOf(virtualDisk, from);
}

std::optional<DriveTarget> DriveTargetOf(const SDOConfig* virtualDisk, PropertyId from) {
    const std::optional<u32> ctrlId = FindU32(virtualDisk, SSPROP_CONTROLLERNUM_U32);
    const std::optional<u8> targetId = TargetIdOf(virtualDisk, from);
    if (!ctrlId || !targetId) return std::nullopt;
    return DriveTarget{*ctrlId, *targetId};
}

}  // namespace sasmok
