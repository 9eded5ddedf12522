#include "sasmok/capabilities/cache_candidates.h"

#include "platform/host/disk_masks.h"
#include "sasmok/core/attributes.h"
#include "sasmok/core/log.h"

namespace sasmok {
namespace {

bool PassesFilters(const SDOConfig* disk, u32 protocolFilter, u32 mediaFilter) {
    const MemberKinds kinds = KindsOf(disk);
    return kinds.media != SS_MEDIA_HDD &&
           (protocolFilter == 0 || protocolFilter == kinds.protocol) &&
           (mediaFilter == 0 || mediaFilter == kinds.media);
}

bool IsUsableAsFree(const SDOConfig* disk, u32 rules) {
    const u64 state = U64OrZero(disk, SSPROP_STATE_U64);
    if (CountsWholeDisks(rules)) {
        return U32OrZero(disk, SSPROP_STATUS_U32) == SS_HEALTH_NORMAL &&
               (state & (SS_STATE_READY | SS_STATE_ONLINE | SS_STATE_REBUILDING));
    }
    return !HasAttribute(disk, ATTRIB_DISK_ANY_SPARE) && IsHealthy(disk) &&
           (state & SS_STATE_READY);
}

// None for a disk that belongs in no group.
std::optional<u32> GroupIdOf(const SDOConfig* disk, u32 rules, PDMixCapability mix) {
    if (U64OrZero(disk, SSPROP_STATE_U64) == SS_STATE_REMOVED) return std::nullopt;
    const std::optional<u32> array = FindU32(disk, SSPROP_MEMBER_LOGICAL_DRIVE_U32);
    if (array && !CountsWholeDisks(rules)) return array;

    const MemberKinds kinds = KindsOf(disk);
    if (kinds.media != SS_MEDIA_SSD || !IsUsableAsFree(disk, rules)) return std::nullopt;
    // Whatever its sectors, it goes where a disk with small ones would.
    return FreeGroupId({kinds.protocol, kinds.media, SMALL_SECTOR_SIZE}, mix);
}

}  // namespace

DiskGroups SortGroupsEC(SetList disks, const _BOUNDS& bounds, u32 protocolFilter, u32 mediaFilter) {
    const PDMixCapability mix = MixCapabilityFor(disks);
    DiskGroups groups;
    for (u32 index = 0; index < disks.size(); ++index) {
        const SDOConfig* disk = disks[index];
        const std::optional<u32> id = GroupIdOf(disk, bounds.rules, mix);
        if (!id || !PassesFilters(disk, protocolFilter, mediaFilter)) {
            DebugPrint("SASMOK:SortGroupsEC: throwing out drive at index0=%u", index);
            continue;
        }
        AddToGroup(&groups, *id, disk, /*mayStart=*/!HasAttribute(disk, ATTRIB_DISK_MEMBER));
    }
    DescribeGroups(&groups, mix);
    return groups;
}

}  // namespace sasmok
