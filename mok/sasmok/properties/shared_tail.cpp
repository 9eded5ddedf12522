// The space that all members of a virtual disk have beyond their array.
#include <algorithm>
#include <limits>

#include "platform/host/disk_masks.h"
#include "sasmok/core/log.h"
#include "sasmok/core/store.h"
#include "sasmok/properties/free_space.h"
#include "sasmok/properties/virtual_disk.h"

namespace sasmok {
namespace {

// The defaults mean "nothing seen yet". An array of 0 stops the caller from going on, and the
// largest u64 lets the first member's size win the min.
struct GroupSizes {
    u64 array = 0;
    u64 smallestDisk = std::numeric_limits<u64>::max();
};

// Spares and removed disks must not shape the common size. A member without an attributes mask
// reads as 0 and so counts as no spare.
bool HoldsData(const SDOConfig* member) {
    return (U32OrZero(member, SSPROP_ATTRIBUTES_MASK_U32) & ATTRIB_DISK_ANY_SPARE) == 0 &&
           U64OrZero(member, SSPROP_STATE_U64) != SS_STATE_REMOVED;
}

GroupSizes SizesOf(const StoreList& members) {
    GroupSizes sizes;
    for (const SDOConfig* member : members) {
        if (!HoldsData(member)) continue;
        // A member that reports no array size leaves the one found before it in place; among
        // several, the last counts.
        if (const u64 array = U64OrZero(member, SSPROP_ARRAY_SIZE_U64)) sizes.array = array;
        sizes.smallestDisk = std::min(sizes.smallestDisk, U64OrZero(member, SSPROP_SIZE_U64));
    }
    return sizes;
}

// The caller has made sure that the array is smaller than the smallest disk, so the unsigned
// subtraction cannot wrap. With disks of 1000 and 1200 and an array of 800, each member gains a
// tail of 200, the part that all of them have.
void AddTail(SDOConfig* member, const GroupSizes& sizes, const SDOConfig* controller) {
    const DiskSpace space = WithTail(FindLargestFreeandContiguous(member, sizes.array),
                                     sizes.smallestDisk - sizes.array);
    LOG_DETAIL("RecalculatePhysicalDriveAvailableSpace: updating freespace=%llu", Wide(space.free));
    PutU64(member, SSPROP_FREE_SPACE_U64, space.free);
    LOG_DETAIL("RecalculatePhysicalDriveAvailableSpace: updating largest contiguous=%llu",
               Wide(space.contiguous));
    PutU64(member, SSPROP_LARGESTCONTIGUOUSFREESPACE_U64, space.contiguous);

    // In any other state the new values stay in the set at hand and are not sent to the store.
    const u64 state = U64OrZero(member, SSPROP_STATE_U64);
    if (state != SS_STATE_ONLINE && state != SS_STATE_REBUILDING) return;
    // A failed update is only logged, so the remaining members still get theirs.
    if (const u32 status = RalInsertObject(member, controller)) {
        DebugPrint("SASMOK:RecalculatePhysicalDriveAvailableSpace: update failed, rc=%u", status);
    }
}

}  // namespace

void RecalculatePhysicalDriveAvailableSpace(const SDOConfig* controller) {
    for (const SDOConfig* drive : StoreList(controller, SS_OBJ_VIRTUAL_DISK)) {
        // Span children share the object type of real virtual disks and are told apart by their
        // number alone.
        if (IsSpanChild(drive)) continue;
        const StoreList members(drive, SS_OBJ_ARRAY_DISK);
        const GroupSizes sizes = SizesOf(members);
        // Without an array size, the whole of each member would count as its free tail.
        if (sizes.array == 0 || sizes.array >= sizes.smallestDisk) continue;
        for (SDOConfig* member : members) AddTail(member, sizes, controller);
    }
}

}  // namespace sasmok
