#include "sasmok/properties/boot_partitions.h"

#include <utility>

#include "sasmok/core/log.h"
#include "sasmok/core/replies.h"

namespace sasmok {
namespace {

constexpr u32 kMaxOsPartitions = 16;

std::optional<u32> OsDriveNumber(u8 targetId, const SL_DRIVE_DISTRIBUTION_T* devices) {
    if (!devices) return std::nullopt;
    for (const SL_OS_DEVICE_T& device : MappedDevices(*devices)) {
        if (device.deviceId == targetId) return device.osDriveNumber;
    }
    return std::nullopt;
}

}  // namespace

std::optional<u32> CountBootPartitions(u32 cid, u8 targetId,
                                       const SL_DRIVE_DISTRIBUTION_T* devices) {
    // The request holds the number in one byte, so a larger one would name another device.
    const std::optional<u32> number = OsDriveNumber(targetId, devices);
    if (!number || !std::in_range<u8>(*number)) {
        DebugPrint("SASMOK:GetVdiskProps: can't get partition info, device id %x not mapped",
                   targetId);
        return std::nullopt;
    }
    SL_PARTITION_INFO_T info;
    if (Request(cid, SL_GET_PARTITION_INFO).WithParameter(*number).Read(&info) !=
        SS_STATUS_SUCCESS) {
        return std::nullopt;
    }
    if (info.partitionCount > kMaxOsPartitions) {
        DebugPrint("SASMOK:GetVdiskProps: forced partition count to 16");
        info.partitionCount = kMaxOsPartitions;
    }
    return std::ranges::count(Bounded(info.partition, info.partitionCount), SL_PARTITION_BOOTABLE,
                              &SL_PARTITION_T::bootIndicator);
}

}  // namespace sasmok
