// What becomes of a virtual disk's members when it goes away or has been repaired.
#include <algorithm>

#include "platform/host/codes.h"
#include "platform/host/disk_masks.h"
#include "sasmok/core/store.h"
#include "sasmok/discovery/senders.h"
#include "sasmok/discovery/virtual_disk_walk.h"
#include "sasmok/sasmok.h"

namespace sasmok {
namespace {

// The virtual disk that uses a partition.
std::optional<u32> UserOf(const SDOConfig* partition) {
    if (FindU32(partition, SSPROP_OBJECT_TYPE_U32) != SS_OBJ_PARTITION) return std::nullopt;
    return FindU32(partition, SSPROP_LOGICAL_DRIVE_NUMBER_U32);
}

// Counts the partitions that are in use, so free ones do not matter: one used and two free
// partitions give true. A disk with none in use gives false.
bool ServesOneVirtualDisk(const SDOConfig* disk) {
    const auto used = [](const SDOConfig* partition) { return UserOf(partition).has_value(); };
    return std::ranges::count_if(FindSets(disk, SSPROP_PARTITION_LIST_SDO), used) == 1;
}

// Works on a copy, so the disk's own list is unchanged until FreePartitions puts the new one.
// Partitions of other virtual disks, and free ones, come back as they were.
OwnedSet FreedIfUsedBy(const SDOConfig* partition, u32 driveNumber) {
    OwnedSet copy = Clone(partition);
    if (UserOf(partition) == driveNumber) {
        PutU32(copy.get(), SSPROP_OBJECT_TYPE_U32, SS_OBJ_FREE_PARTITION);
        Remove(copy.get(), SSPROP_LOGICAL_DRIVE_NUMBER_U32);
    }
    return copy;
}

// The list is replaced as a whole, so it has to include the partitions that did not change. A disk
// without partitions is not written back.
void FreePartitions(SDOConfig* disk, u32 driveNumber) {
    std::vector<OwnedSet> partitions;
    for (const SDOConfig* partition : FindSets(disk, SSPROP_PARTITION_LIST_SDO)) {
        partitions.push_back(FreedIfUsedBy(partition, driveNumber));
    }
    if (partitions.empty()) return;
    PutU32(disk, SSPROP_PARTITION_COUNT_U32, static_cast<u32>(partitions.size()));
    PutSets(disk, SSPROP_PARTITION_LIST_SDO, std::move(partitions));
    RalInsertObject(disk, nullptr);
}

void ForgetRebuild(SDOConfig* disk) {
    // With no attributes set there is no spare bit to clear, and the disk is not rewritten. The
    // progress is removed in either case.
    if (const u32 attributes = U32OrZero(disk, SSPROP_ATTRIBUTES_MASK_U32)) {
        PutMask32(disk, SSPROP_ATTRIBUTES_MASK_U32, attributes & ~ATTRIB_DISK_ANY_SPARE);
        RalInsertObject(disk, nullptr);
    }
    RemoveStoredProperty(disk, SSPROP_PROGRESS_U32);
}

}  // namespace

// Looks at the members whose state is SS_STATE_REMOVED, the placeholders of disks that are gone,
// and leaves the others alone. Without a drive number it could not tell whose partitions to free,
// so it fails before it changes anything.
u32 DeleteRemovedStateAdisks(const SDOConfig* vdisk, bool forced) {
    const std::optional<u32> driveNumber = FindU32(vdisk, SSPROP_LOGICAL_DRIVE_NUMBER_U32);
    if (!driveNumber) return SS_STATUS_FAILED;
    const std::lock_guard lock(cache->discoveryMutex);
    for (SDOConfig* disk : StoreList(vdisk, SS_OBJ_ARRAY_DISK)) {
        if (FindU64(disk, SSPROP_STATE_U64) != SS_STATE_REMOVED) continue;
        // A placeholder that other virtual disks still use has to stay for them. With partitions
        // of drives 1 and 2, removing drive 1 frees the first partition and keeps the disk. With
        // `forced`, it is deleted all the same.
        if (forced || ServesOneVirtualDisk(disk)) {
            DeleteWithChildren(disk);
        } else {
            FreePartitions(disk, *driveNumber);
        }
    }
    // A span whose members were all placeholders has nothing left to show.
    DestroyOrphanChildLogicalDrives(vdisk);
    return SS_STATUS_SUCCESS;
}

u32 RemoveRebuildProgressAdisks(const SDOConfig* vdisk) {
    if (!FindU32(vdisk, SSPROP_LOGICAL_DRIVE_NUMBER_U32)) return SS_STATUS_FAILED;
    const std::lock_guard lock(cache->discoveryMutex);
    for (SDOConfig* disk : StoreList(vdisk, SS_OBJ_ARRAY_DISK)) {
        const bool rebuilding = FindU64(disk, SSPROP_STATE_U64) == SS_STATE_REBUILDING;
        // A disk with several partitions in use keeps its progress and spare bits, as the rebuild
        // may still concern another virtual disk.
        if (rebuilding && ServesOneVirtualDisk(disk)) ForgetRebuild(disk);
    }
    return SS_STATUS_SUCCESS;
}

}  // namespace sasmok
