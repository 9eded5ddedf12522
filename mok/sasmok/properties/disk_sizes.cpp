#include "sasmok/properties/disk_sizes.h"

#include "sasmok/core/common_requests.h"
#include "sasmok/core/replies.h"

namespace sasmok {

DiskSizes ReadDiskSizes(u32 ctrlId, std::span<const u16> deviceIds) {
    DiskSizes sizes;
    for (const u16 deviceId : deviceIds) {
        MR_PD_INFO info;
        if (GetPDInfo(deviceId, ctrlId, &info) != MFI_STAT_OK) return sizes;
        if (sizes.read.empty() || info.coercedSize < sizes.smallest) {
            sizes.smallest = info.coercedSize;
        }
        sizes.sectorSize = SectorSizeOf(info);
        sizes.read.push_back(deviceId);
    }
    sizes.complete = true;
    return sizes;
}

DiskSizes ReadMemberSizes(u32 ctrlId, const MR_ARRAY& array) {
    std::vector<u16> deviceIds;
    for (const MR_ARRAY_MEMBER& member : Members(array)) deviceIds.push_back(member.ref.deviceId);
    return ReadDiskSizes(ctrlId, deviceIds);
}

}  // namespace sasmok
