#include "sasmok/capabilities/capacity.h"

#include "sasmok/capabilities/selection.h"
#include "sasmok/models/capabilities.h"

namespace sasmok {
namespace {

constexpr u32 kMaxVirtualDisksOnArray = 16;

bool AllowsDiskCount(const _BOUNDS& bounds, size_t count) {
    return bounds.mindrives <= count && count <= bounds.maxdrives;
}

bool HasRoomForAnother(const _DISKGROUP& array, u32 raidlevel, const _BOUNDS& bounds) {
    return array.ok && array.raidlevel == raidlevel && !(bounds.fulldiskmask & raidlevel) &&
           array.usedpartitions < kMaxVirtualDisksOnArray &&
           AllowsDiskCount(bounds, array.entries());
}

// The disks of the layout are at the front of the group.
Capacity FromFirmwareLayout(const _DISKGROUP& group, const _BOUNDS& bounds) {
    if (!group.pSpanConfig) return {};
    Capacity capacity{calcMaxFreeSizeFromSpanConfig(*group.pSpanConfig, bounds.sizefield),
                      group.arraydisklist};
    capacity.disks.resize(std::min(getDiskCount(*group.pSpanConfig), group.entries()));
    return capacity;
}

Capacity FromSizes(const _DISKGROUP& group, u32 raidlevel, const _BOUNDS& bounds) {
    std::vector<u64> sizes;
    sizes.reserve(group.entries());
    for (const SDOConfig* disk : group.arraydisklist) {
        sizes.push_back(U64OrZero(disk, bounds.sizefield));
    }
    const bool mixed = MODELS_MIXED_SIZE_SPANS.Contains(ModelOf(group.arraydisklist.front()));
    const Selection selection = SelectDisks(sizes, raidlevel, bounds, mixed);

    Capacity capacity{selection.size, {}};
    for (const u32 position : selection.positions) {
        capacity.disks.push_back(group.arraydisklist[position]);
    }
    return capacity;
}

bool Accept(const Capacity& capacity, u32 raidlevel, _BOUNDS* bounds) {
    if (capacity.disks.empty() || !AllowsDiskCount(*bounds, capacity.disks.size())) return false;
    if (capacity.size < bounds->minsize) return false;
    if (raidlevel == SS_RAID10) bounds->userlength = std::min(bounds->userlength, capacity.size);
    return capacity.size >= bounds->userlength;
}

}  // namespace

u32 CalcMaxFromExistingGroup(const _DISKGROUP& group, u32 raidlevel, const _BOUNDS& bounds,
                             Capacity* capacity) {
    if (group.arraydisklist.empty() || !HasRoomForAnother(group, raidlevel, bounds)) {
        return SS_STATUS_BAD_BOUNDS;
    }
    // A new virtual disk takes the array's spans as they are, whatever the request asks for.
    const bool uneven = IsUnevenSpanRAID(raidlevel, group.arraydisklist.front());
    const u64 size =
        CapacityOf({raidlevel, group.entries(), group.spanLength, uneven}, group.length);
    if (size == 0 || size < bounds.userlength || size < bounds.minsize || size > bounds.maxsize) {
        return SS_STATUS_BAD_BOUNDS;
    }
    *capacity = {size, group.arraydisklist};
    return SS_STATUS_SUCCESS;
}

u32 CalcMaxFromFreeGroup(_DISKGROUP* group, u32 raidlevel, _BOUNDS* bounds, Capacity* capacity) {
    const bool mirroring = bounds->rules == RULES_INTELLIGENT_MIRRORING;
    if (group->arraydisklist.empty() || (!mirroring && group->entries() < bounds->mindrives)) {
        return SS_STATUS_BAD_BOUNDS;
    }
    const SDOConfig* disk = group->arraydisklist.front();
    if (IsSpanned(raidlevel) && !Has(disk, SSPROP_CONTROLLER_MODEL_U32)) return SS_STATUS_FAILED;

    SortGroupBySize(group, *bounds);
    Capacity found = !mirroring && IsUnevenSpanRAID(raidlevel, disk)
                         ? FromFirmwareLayout(*group, *bounds)
                         : FromSizes(*group, raidlevel, *bounds);
    if (!Accept(found, raidlevel, bounds) && !mirroring) return SS_STATUS_BAD_BOUNDS;
    *capacity = std::move(found);
    return SS_STATUS_SUCCESS;
}

}  // namespace sasmok
