#include "sasmok/capabilities/candidates.h"

#include "platform/host/disk_masks.h"
#include "sasmok/core/attributes.h"
#include "sasmok/core/log.h"
#include "sasmok/core/one_of.h"

namespace sasmok {
namespace {

constexpr u32 kKnownProtocols[] = {SS_BUS_SAS, SS_BUS_SATA, SS_BUS_PCIE};
constexpr u32 kUsableHealth[] = {SS_HEALTH_NORMAL, SS_HEALTH_UNKNOWN, SS_HEALTH_NON_CRITICAL};
constexpr u64 kUsableStates =
    SS_STATE_READY | SS_STATE_ONLINE | SS_STATE_REBUILDING | SS_STATE_FOREIGN;

// Each test gives the reason why the disk is left out, or NULL.

const char* RefuseAnyDisk(const SDOConfig* disk, const DiskFilter& filter) {
    const u64 state = U64OrZero(disk, SSPROP_STATE_U64);
    if (state == SS_STATE_REMOVED || state == SS_STATE_FOREIGN) return "removed or foreign";
    if (HasAttribute(disk, ATTRIB_DISK_PREDICTIVE_FAILURE)) return "failure predicted";

    const MemberKinds kinds = KindsOf(disk);
    if (filter.protocol != 0 && filter.protocol != kinds.protocol) return "other bus protocol";
    if (filter.media != 0 && filter.media != kinds.media) return "other media";
    if (filter.sector != 0 && filter.sector != kinds.sector) return "other sector size";
    if (filter.vdPiEnable != 0 && U32OrZero(disk, SSPROP_PD_PI_CAPABLE_U32) == 0) {
        return "no protection information";
    }
    return nullptr;
}

// All virtual disks of an array have protection information, or none has.
const char* RefuseMember(const SDOConfig* disk, const DiskFilter& filter) {
    const bool protects = HasAttribute(disk, ATTRIB_DISK_PROTECTION_INFORMATION);
    return protects != (filter.vdPiEnable != 0) ? "array differs in protection information"
                                                : nullptr;
}

const char* RefuseFreeDisk(const SDOConfig* disk, const DiskFilter& filter) {
    if (filter.secureflag == 1 && !HasAttribute(disk, ATTRIB_DISK_SELF_ENCRYPTING)) {
        return "not self-encrypting";
    }
    if (HasAttribute(disk, ATTRIB_DISK_ANY_SPARE)) return "hot spare";
    if (!IsOneOf(U32OrZero(disk, SSPROP_STATUS_U32), kUsableHealth) &&
        !HasAttribute(disk, ATTRIB_DISK_NOT_CERTIFIED)) {
        return "bad status";
    }
    return U64OrZero(disk, SSPROP_STATE_U64) & kUsableStates ? nullptr : "bad state";
}

// All virtual disks of an array are secured, or none is.
bool MayStartGroup(const SDOConfig* disk, u32 secureflag) {
    if (!HasAttribute(disk, ATTRIB_DISK_MEMBER)) return true;
    return HasAttribute(disk, ATTRIB_DISK_SECURED) ? secureflag != 0 : secureflag != 1;
}

const char* Place(const SDOConfig* disk, const DiskFilter& filter, PDMixCapability mix,
                  DiskGroups* groups) {
    if (const char* reason = RefuseAnyDisk(disk, filter)) return reason;

    std::optional<u32> id = FindU32(disk, SSPROP_MEMBER_LOGICAL_DRIVE_U32);
    if (id) {
        if (const char* reason = RefuseMember(disk, filter)) return reason;
    } else {
        const MemberKinds kinds = KindsOf(disk);
        if (!IsOneOf(kinds.protocol, kKnownProtocols)) return "unknown bus protocol";
        id = FreeGroupId(kinds, mix);
        if (!id) return "no group for its kind";
    }
    if (IsFreeGroup(*id)) {
        if (const char* reason = RefuseFreeDisk(disk, filter)) return reason;
    }
    AddToGroup(groups, *id, disk, MayStartGroup(disk, filter.secureflag));
    return nullptr;
}

}  // namespace

DiskGroups SortGroups(SetList disks, const DiskFilter& filter) {
    const PDMixCapability mix = MixCapabilityFor(disks);
    DiskGroups groups;
    for (u32 index = 0; index < disks.size(); ++index) {
        if (const char* reason = Place(disks[index], filter, mix, &groups)) {
            DebugPrint("SASMOK:SortGroups: %s, throwing out drive at index0=%u", reason, index);
        }
    }
    DescribeGroups(&groups, mix);
    return groups;
}

}  // namespace sasmok
