#include "sasmok/operations/span_sizing.h"

#include <algorithm>

namespace sasmok {
namespace {

u64 WantedBlocks(const SpanRules& rules, const SpanSite& site, u64 partsize) {
    if (rules.takesWhatIsFree) return site.room;
    const bool whole = rules.wholeDisks && !rules.uneven;
    const u64 blocks = whole ? site.arrayBlocks : partsize / rules.sectorSize;
    if (!rules.minsize) return blocks;

    // A RAID0 without a size takes all that its disks hold.
    const bool raid0 = rules.PRL == MR_PRL_RAID0;
    if (raid0 && !whole && partsize == 0) return *rules.minsize;
    return raid0 || rules.uneven ? std::min(blocks, *rules.minsize) : blocks;
}

// What the rest of an array counts for, besides its members. The other levels keep any rest.
u64 RestWeight(u8 primary, u32 members) {
    switch (primary) {
        case MR_PRL_RAID0: return members;
        case MR_PRL_RAID1: return 1;
        case MR_PRL_RAID5: return members - 1;
        default: return 0;
    }
}

bool LeavesUselessRest(const SpanRules& rules, const SpanSite& site, u64 blocks) {
    const u64 bytesPerBlock = RestWeight(rules.PRL, site.members) * site.members * rules.sectorSize;
    if (rules.wholeDisks || bytesPerBlock == 0 || rules.smallestDrive == 0) return false;
    // rest * bytesPerBlock < smallestDrive, in a form that cannot overflow.
    return site.arrayBlocks - blocks <= (rules.smallestDrive - 1) / bytesPerBlock;
}

}  // namespace

std::optional<u64> SpanBlocks(const SpanRules& rules, const SpanSite& site, u64 partsize) {
    u64 blocks = WantedBlocks(rules, site, partsize);
    if (blocks > site.room) return std::nullopt;
    if (LeavesUselessRest(rules, site, blocks)) blocks = site.room;
    blocks -= blocks % (u64{1} << rules.stripeSize);
    return blocks != 0 ? std::optional(blocks) : std::nullopt;
}

u64 RoomAt(u64 start, u64 arrayBlocks, std::span<const MR_SPAN> taken) {
    u64 end = std::max(arrayBlocks, start);
    for (const MR_SPAN& span : taken) {
        if (span.startBlock > start) {
            end = std::min(end, span.startBlock);
        } else if (start - span.startBlock < span.numBlocks) {
            return 0;
        }
    }
    return end - start;
}

}  // namespace sasmok
