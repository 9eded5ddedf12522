/*
 * Works out how many blocks each member of a virtual disk could still add. ReadArrayUse finds
 * where the drive ends on its first listed array, and PossibleExpansion takes that result, prefers
 * growth onto larger disks and otherwise falls back to free room within the array.
 */
#include "sasmok/capabilities/expansion.h"

#include "sasmok/core/common_requests.h"
#include "sasmok/core/replies.h"
#include "sasmok/properties/disk_sizes.h"

namespace sasmok {
namespace {

constexpr u64 kFewestStripesToExpand = 1024;

std::optional<ArrayUse> UseOfFirstArray(std::span<const MR_ARRAY> arrays,
                                        const MR_LD_CONFIG& drive) {
    for (const MR_SPAN& span : Spans(drive)) {
        const auto array = std::ranges::find(arrays, span.arrayRef, &MR_ARRAY::arrayRef);
        // The end is the start plus the length: a span from block 1000 with 5000 blocks uses 6000.
        // A span whose array is not listed is passed over for the next.
        if (array != arrays.end()) return ArrayUse{array->size, span.startBlock + span.numBlocks};
    }
    return std::nullopt;
}

// The blocks to which the array could be grown, when every member is larger than it.
std::optional<u64> getVDResizeCaps(u32 controllerid, SetList members, u64 arrayBlocks) {
    std::vector<u16> deviceIds;
    for (const SDOConfig* member : members) {
        const std::optional<u16> deviceId = DeviceIdOn(controllerid, member);
        if (!deviceId) return std::nullopt;
        deviceIds.push_back(*deviceId);
    }
    const DiskSizes sizes = ReadDiskSizes(controllerid, deviceIds);
    // An incomplete reading could miss the smallest disk and overstate the room. A smallest disk
    // equal to the array gives no growth.
    if (!sizes.complete || sizes.smallest <= arrayBlocks) return std::nullopt;
    return sizes.smallest;
}

}  // namespace

u32 ReadArrayUse(DriveTarget drive, std::optional<ArrayUse>* use) {
    Reply<MR_CONFIG_DATA> config;
    if (const u32 status = ReadConfig(drive.ctrlId, &config)) return status;
    MR_LD_INFO info;
    if (const u32 status = GetLDInfo(drive.ctrlId, drive.targetId, &info)) return status;
    *use = UseOfFirstArray(Arrays(config), info.ldConfig);
    return MFI_STAT_OK;
}

std::optional<u64> PossibleExpansion(u32 ctrlId, SetList members, ArrayUse use, u32 stripeSize) {
    if (const std::optional<u64> grown = getVDResizeCaps(ctrlId, members, use.arrayBlocks)) {
        // Room gained from larger disks is returned without the minimum below.
        return use.RoomUpTo(*grown);
    }
    const u64 room = use.RoomUpTo(use.arrayBlocks);
    // With a stripe size of 128, room of 131072 passes and 131071 does not, since 131071 / 1024 is
    // 127. The test for 0 is needed for a stripe size of 0, which the division would let through.
    if (room == 0 || room / kFewestStripesToExpand < stripeSize) return std::nullopt;
    return room;
}

}  // namespace sasmok
