/*
 * Sorts disks into groups that can share a virtual disk and records what each group is made of.
 * AddToGroup collects members under an id, which FreeGroupId supplies for free disks.
 * DescribeGroups must run once the members are complete, because it reads the whole member list to
 * judge an existing array and to note the kinds of its disks. It relies on no group being empty,
 * which holds because AddToGroup puts a disk into each group that it starts.
 */
#include "sasmok/capabilities/disk_groups.h"

#include <algorithm>

#include "platform/host/disk_masks.h"
#include "sasmok/core/attributes.h"
#include "sasmok/core/common_requests.h"
#include "sasmok/core/log.h"
#include "sasmok/core/sasutil.h"
#include "sasmok/core/targets.h"
#include "sasmok/properties/free_space.h"

namespace sasmok {
namespace {

// Limits only the starting of groups. Disks still join a group that exists when the table is full.
constexpr size_t kMaxGroups = 241;

constexpr s32 kNone = 0;
constexpr u32 kAnyMedia = 0;

struct FreeGroupRow {
    MemberKinds kinds;
    s32 idByMixCapability[MIX_EVERYTHING + 1];
};

// A row is a kind of disk and a column is a mix capability; kinds with the same id in a column
// share a group. In the second column, small-sector SSDs share -7 whether SAS or SATA, while the
// hard disks keep -1 and -2.
constexpr FreeGroupRow kFreeGroups[] = {
    {{SS_BUS_SAS, SS_MEDIA_HDD, SMALL_SECTOR_SIZE}, {-1, -1, -5, -8}},
    {{SS_BUS_SAS, SS_MEDIA_SSD, SMALL_SECTOR_SIZE}, {-3, -7, -5, -8}},
    {{SS_BUS_SATA, SS_MEDIA_HDD, SMALL_SECTOR_SIZE}, {-2, -2, -6, -9}},
    {{SS_BUS_SATA, SS_MEDIA_SSD, SMALL_SECTOR_SIZE}, {-4, -7, -6, -9}},
    {{SS_BUS_SAS, SS_MEDIA_HDD, LARGE_SECTOR_SIZE}, {-11, -11, kNone, kNone}},
    {{SS_BUS_SAS, SS_MEDIA_SSD, LARGE_SECTOR_SIZE}, {-13, -13, kNone, kNone}},
    {{SS_BUS_SATA, SS_MEDIA_HDD, LARGE_SECTOR_SIZE}, {-12, -12, kNone, kNone}},
    {{SS_BUS_SATA, SS_MEDIA_SSD, LARGE_SECTOR_SIZE}, {-14, -14, kNone, kNone}},
    {{SS_BUS_PCIE, kAnyMedia, SMALL_SECTOR_SIZE}, {-15, kNone, kNone, kNone}},
    {{SS_BUS_PCIE, kAnyMedia, LARGE_SECTOR_SIZE}, {-15, kNone, kNone, kNone}},
};

// A partition of a spanned virtual disk names its span child, which the firmware does not know.
std::optional<u8> DriveOf(const SDOConfig* partition) {
    const bool spanned = Has(partition, SSPROP_PARENT_LOGICAL_DRIVE_NUMBER_U32);
    return TargetIdOf(partition, spanned ? SSPROP_PARENT_LOGICAL_DRIVE_NUMBER_U32
                                         : SSPROP_LOGICAL_DRIVE_NUMBER_U32);
}

// False when nothing may be added to the array.
bool ReadExistingArray(_DISKGROUP* group) {
    // One unhealthy member rules out the whole array, and this is settled before the controller is
    // asked.
    if (!std::ranges::all_of(group->arraydisklist, IsHealthy)) return false;
    const SDOConfig* disk = group->arraydisklist.front();
    const std::vector<SDOConfig*> partitions = UsedPartitions(disk);
    if (partitions.empty()) return false;

    const std::optional<u32> ctrlId = FindU32(disk, SSPROP_CONTROLLERNUM_U32);
    // The first used partition of the first disk stands for the whole array, so the RAID level and
    // span length are those of that virtual disk.
    const std::optional<u8> targetId = DriveOf(partitions.front());
    MR_LD_INFO info;
    if (!ctrlId || !targetId || GetLDInfo(*ctrlId, *targetId, &info) != MFI_STAT_OK) return false;

    group->raidlevel = GetRAIDLevel(info.ldConfig.params, ModelOf(disk));
    group->spanLength = info.ldConfig.params.numDrives;
    group->usedpartitions = static_cast<u32>(partitions.size());
    // The fields above are filled in even when a running reconstruction makes the answer false.
    return !info.progInfo.active.recon;
}

// The first disk sets the values and a differing member widens them: SAS followed by SATA gives
// BUS_SAS_AND_SATA. The sector size stays that of the first disk.
void NoteKinds(_DISKGROUP* group, PDMixCapability mix) {
    const MemberKinds first = KindsWithSectorOf(group->arraydisklist.front());
    group->protocol = first.protocol;
    group->media = first.media;
    group->sector = first.sector;
    if (mix == MIX_NOTHING) return;
    for (const SDOConfig* disk : group->arraydisklist) {
        const MemberKinds kinds = KindsOf(disk);
        if (kinds.protocol != first.protocol) group->protocol = BUS_SAS_AND_SATA;
        if (kinds.media != first.media) group->media = MEDIA_HDD_AND_SSD;
    }
}

}  // namespace

std::optional<u32> FreeGroupId(const MemberKinds& disk, PDMixCapability mix) {
    const auto* row = std::ranges::find_if(kFreeGroups, [&](const FreeGroupRow& each) {
        return each.kinds.protocol == disk.protocol && each.kinds.sector == disk.sector &&
               (each.kinds.media == disk.media || each.kinds.media == kAnyMedia);
    });
    if (row == std::end(kFreeGroups) || row->idByMixCapability[mix] == kNone) return std::nullopt;
    // The cast wraps a negative id to the top of the u32 range, where IsFreeGroup looks for it: -5
    // becomes 0xFFFFFFFB.
    return static_cast<u32>(row->idByMixCapability[mix]);
}

bool IsHealthy(const SDOConfig* disk) {
    return U32OrZero(disk, SSPROP_STATUS_U32) == SS_HEALTH_NORMAL ||
           HasAttribute(disk, ATTRIB_DISK_NOT_CERTIFIED);
}

PDMixCapability MixCapabilityFor(SetList disks) {
    PDMixCapability mix = MIX_NOTHING;
    if (disks.empty()) return mix;
    if (const std::optional<u32> ctrlId = FindU32(disks.front(), SSPROP_CONTROLLERNUM_U32)) {
        GetControllerPDMixCapabilities(nullptr, *ctrlId, &mix);
    }
    return mix;
}

void AddToGroup(DiskGroups* groups, u32 id, const SDOConfig* disk, bool mayStart) {
    auto group = std::ranges::find(*groups, id, &_DISKGROUP::id);
    if (group == groups->end()) {
        if (!mayStart || groups->size() == kMaxGroups) {
            DebugPrint("SASMOK:AddToGroup: not starting group %d", static_cast<s32>(id));
            return;
        }
        // Growing the vector can move the groups, so a pointer to a group must not be kept across
        // calls.
        group = groups->emplace(groups->end());
        group->id = id;
    }
    if (!IsFreeGroup(id)) {
        const u64 room = U64OrZero(disk, SSPROP_LARGESTCONTIGUOUSFREESPACE_U64);
        // The smallest room among the members counts. The first disk sets it outright, because a
        // minimum with the initial 0 would stay 0. Rooms of 500, 300 and 400 give 300.
        group->length = group->arraydisklist.empty() ? room : std::min(group->length, room);
    }
    group->arraydisklist.push_back(disk);
}

void DescribeGroups(DiskGroups* groups, PDMixCapability mix) {
    for (_DISKGROUP& group : *groups) {
        if (!IsFreeGroup(group.id)) group.ok = ReadExistingArray(&group);
        NoteKinds(&group, mix);
    }
}

void SortGroupBySize(_DISKGROUP* group, const _BOUNDS& bounds) {
    if (bounds.spanordering) return;
    std::ranges::stable_sort(group->arraydisklist, {}, [&](const SDOConfig* disk) {
        // Pairs compare by size and then by slot. Disks equal in both keep their order because the
        // sort is stable, and a disk without the size property counts as 0 and comes first.
        return std::pair(U64OrZero(disk, bounds.sizefield), U32OrZero(disk, SSPROP_SLOT_U32));
    });
}

u32 ProtocolMaskOf(u32 protocol) {
    switch (protocol) {
        case SS_BUS_SAS: return SS_PROTOCOL_SAS;
        case SS_BUS_SATA: return SS_PROTOCOL_SATA;
        case BUS_SAS_AND_SATA: return SS_PROTOCOL_SAS | SS_PROTOCOL_SATA;
        case SS_BUS_PCIE: return SS_PROTOCOL_PCIE;
        // A protocol outside these cases gets an empty mask.
        default: return 0;
    }
}

}  // namespace sasmok
