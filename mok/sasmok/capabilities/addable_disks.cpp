/*
 * Filters lists of disks for a reconfiguration and reads partition facts from a single disk. The
 * filters go through one helper that copies pointers, so the results refer to the caller's sets
 * and last only as long as those do. Properties that a disk lacks are not errors: each test
 * settles what an absent value means.
 */
#include "sasmok/capabilities/addable_disks.h"

#include "platform/host/disk_masks.h"
#include "sasmok/capabilities/disk_groups.h"
#include "sasmok/capabilities/spare_rules.h"
#include "sasmok/core/attributes.h"
#include "sasmok/core/property_sets.h"
#include "sasmok/properties/free_space.h"

namespace sasmok {
namespace {

std::vector<const SDOConfig*> Where(SetList disks, auto&& wanted) {
    std::vector<const SDOConfig*> chosen;
    std::ranges::copy_if(disks, std::back_inserter(chosen), wanted);
    return chosen;
}

// Protection capability is not asked for under MIX_EVERYTHING, while encryption is asked for
// whatever the mixing. A disk that does not publish the capability counts as incapable.
bool HasFeatures(const SDOConfig* disk, const MemberRequirements& needs) {
    const bool needsProtection = needs.protectionInformation && needs.mixing != MIX_EVERYTHING;
    if (needsProtection && U32OrZero(disk, SSPROP_PD_PI_CAPABLE_U32) == 0) return false;
    return !needs.secure || HasAttribute(disk, ATTRIB_DISK_SELF_ENCRYPTING);
}

bool IsReady(const SDOConfig* disk) {
    return IsHealthy(disk) && FindU64(disk, SSPROP_STATE_U64) == SS_STATE_READY;
}

// False only when both disks name an enclosure.
bool MayShareEnclosure(const SDOConfig* a, const SDOConfig* b) {
    const std::optional<u32> first = FindU32(a, SSPROP_ENCLOSUREID_U32);
    const std::optional<u32> second = FindU32(b, SSPROP_ENCLOSUREID_U32);
    return !first || !second || first == second;
}

// Absent values compare equal, so two disks that both lack a channel match on it. A member at
// channel 0, slot 3 without an enclosure matches the disk in slot 3 of any enclosure on that
// channel.
bool InSamePlace(const SDOConfig* a, const SDOConfig* b) {
    return FindU32(a, SSPROP_CHANNEL_U32) == FindU32(b, SSPROP_CHANNEL_U32) &&
           FindU32(a, SSPROP_SLOT_U32) == FindU32(b, SSPROP_SLOT_U32) && MayShareEnclosure(a, b);
}

}  // namespace

bool isADiskNonRaid(const SDOConfig* disk, bool checkSpares) {
    return HasAttribute(disk, ATTRIB_DISK_NON_RAID) ||
           (checkSpares && HasAttribute(disk, ATTRIB_DISK_ANY_SPARE));
}

// Spares are refused along with non-RAID disks. A disk of exactly the needed length passes, and a
// length of 0 admits any size.
std::vector<const SDOConfig*> getFreeDiskList(SetList disks, const MemberRequirements& needs) {
    return Where(disks, [&](const SDOConfig* disk) {
        return !isADiskNonRaid(disk, true) &&
               SuitsLayout(needs.mixing, needs.kinds, KindsWithSectorOf(disk)) &&
               HasFeatures(disk, needs) && IsReady(disk) &&
               U64OrZero(disk, SSPROP_SIZE_U64) >= needs.length;
    });
}

std::vector<const SDOConfig*> getNonSpareDisks(SetList disks) {
    return Where(disks,
                 [](const SDOConfig* disk) { return !HasAttribute(disk, ATTRIB_DISK_ANY_SPARE); });
}

std::vector<const SDOConfig*> getNonMemberDisks(SetList members, SetList disks) {
    return Where(disks, [&](const SDOConfig* disk) {
        return std::ranges::none_of(
            members, [&](const SDOConfig* member) { return InSamePlace(member, disk); });
    });
}

size_t getNumObjPartitions(const SDOConfig* disk) { return UsedPartitions(disk).size(); }

u64 getPartitionLen(const SDOConfig* disk, u32 ldnum, u32 raidlevel) {
    for (const SDOConfig* partition : UsedPartitions(disk)) {
        // The partitions of a spanned virtual disk name its span children.
        const bool ofChild = raidlevel == SS_RAID10 &&
                             FindU32(partition, SSPROP_PARENT_LOGICAL_DRIVE_NUMBER_U32) == ldnum;
        // The virtual disk's own number is compared at every level, RAID10 included. The first
        // partition that matches decides the result; later ones are not added up.
        if (ofChild || FindU32(partition, SSPROP_LOGICAL_DRIVE_NUMBER_U32) == ldnum) {
            return U64OrZero(partition, SSPROP_SIZE_U64);
        }
    }
    return 0;
}

}  // namespace sasmok
