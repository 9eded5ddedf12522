#include "sasmok/capabilities/spare_proposal.h"

#include <algorithm>
#include <limits>

#include "platform/host/disk_masks.h"
#include "sasmok/capabilities/spare_rules.h"
#include "sasmok/core/attributes.h"
#include "sasmok/core/store.h"
#include "sasmok/sasmok.h"

namespace sasmok {
namespace {

constexpr size_t kMostMembersExamined = 256;

using Members = std::span<const OwnedSet>;

// What the request asks of a spare, apart from its kind and size.
struct Demands {
    bool selfEncrypting;
    bool protectionInformation;
    bool foreignAllowed;  // in TEB mode
};

Demands DemandsOf(const SDOConfig* params, const SDOConfig* result) {
    return {.selfEncrypting = FindU32(params, SSPROP_SECURE_FLAG_U32) == 1 ||
                              FindU32(result, SSPROP_SECURE_FLAG_U32) == 1,
            .protectionInformation = U32OrZero(params, SSPROP_VD_PI_ENABLE_U32) != 0,
            .foreignAllowed = U32OrZero(params, SSPROP_TEB_PARAMETER_U32) != 0};
}

bool IsAvailableInTebMode(const SpareCandidate& disk, const Demands& demands) {
    return disk.state != SS_STATE_FAILED &&
           (disk.state != SS_STATE_FOREIGN || demands.foreignAllowed);
}

bool IsAvailable(const SpareCandidate& disk, const Demands& demands) {
    if (disk.Is(ATTRIB_DISK_MEMBER | ATTRIB_DISK_ANY_SPARE | ATTRIB_DISK_PREDICTIVE_FAILURE) ||
        disk.state != SS_STATE_READY) {
        return false;
    }
    if (demands.selfEncrypting && !disk.Is(ATTRIB_DISK_SELF_ENCRYPTING)) return false;
    if (disk.Is(ATTRIB_DISK_NOT_CERTIFIED)) return true;
    return disk.health == SS_HEALTH_NORMAL &&
           (!demands.protectionInformation || disk.piCapable.value_or(0) != 0);
}

bool IsDedicatedSpare(const SDOConfig* disk) {
    return HasAttribute(disk, ATTRIB_DISK_DEDICATED_SPARE);
}

// Other failed listings only say that there is nothing to list.
bool RanOutOfMemory(const StoreList& list) { return list.status() == SS_STATUS_NO_MEMORY; }

bool MayHaveDedicatedSpare(const SDOConfig* virtualDisk) {
    const StoreList disks(virtualDisk, SS_OBJ_ARRAY_DISK);
    return RanOutOfMemory(disks) || std::ranges::any_of(disks, IsDedicatedSpare);
}

// A dedicated spare serves whole arrays, so a layout on an array in use shares the spare of the
// virtual disk that is already there.
bool MayBeProtectedAlready(Members members) {
    for (const OwnedSet& member : members) {
        const StoreList virtualDisks(member.get(), SS_OBJ_VIRTUAL_DISK);
        if (RanOutOfMemory(virtualDisks)) return true;
        if (virtualDisks.empty()) continue;
        const auto* neighbour = std::ranges::find_if(
            virtualDisks, [](const SDOConfig* set) { return Has(set, SSPROP_RAIDLEVEL_U32); });
        return neighbour != virtualDisks.end() && MayHaveDedicatedSpare(*neighbour);
    }
    return false;
}

bool IsAmong(const SDOConfig* disk, Members members) {
    const std::optional<u32> deviceId = FindU32(disk, SSPROP_DEVICEID_U32);
    return std::ranges::any_of(members, [&](const OwnedSet& member) {
        return FindU32(member.get(), SSPROP_DEVICEID_U32) == deviceId;
    });
}

u64 SmallestSize(Members members) {
    u64 smallest = std::numeric_limits<u64>::max();
    for (const OwnedSet& member : members) {
        smallest = std::min(smallest, U64OrZero(member.get(), SSPROP_SIZE_U64));
    }
    return smallest;
}

std::optional<PDMixCapability> MixAllowedFor(const SDOConfig* disk) {
    const std::optional<u32> ctrlId = FindU32(disk, SSPROP_CONTROLLERNUM_U32);
    PDMixCapability mix = MIX_NOTHING;
    if (!ctrlId || GetControllerPDMixCapabilities(nullptr, *ctrlId, &mix) != SS_STATUS_SUCCESS) {
        return std::nullopt;
    }
    return mix;
}

std::vector<OwnedSet> SparesFor(Members members, const SDOConfig* controller,
                                const Demands& demands) {
    const bool teb = cache->teb != 0;
    const StoreList disks(controller, SS_OBJ_ARRAY_DISK);
    if (disks.empty() || (!teb && MayBeProtectedAlready(members))) return {};
    const std::optional<PDMixCapability> mix = MixAllowedFor(members.front().get());
    if (!mix) return {};

    const MemberKinds kinds = SpareCandidateOf(members.front().get()).kinds;
    const u64 smallest = SmallestSize(members);
    std::vector<OwnedSet> spares;
    for (const SDOConfig* set : disks) {
        const SpareCandidate disk = SpareCandidateOf(set);
        const bool available =
            teb ? IsAvailableInTebMode(disk, demands) : IsAvailable(disk, demands);
        if (available && !IsAmong(set, members) && SuitsLayout(*mix, kinds, disk.kinds) &&
            disk.size >= smallest) {
            spares.push_back(Clone(set));  // the list's entries die with it
        }
    }
    return spares;
}

}  // namespace

void getPredictiveHotspares(const SDOConfig* controller, const SDOConfig* params,
                            Result* result) noexcept {
    // Without a controller the store would list the disks of all of them.
    if (!controller || result->disks.empty()) return;
    const Members members(result->disks.data(),
                          std::min(result->disks.size(), kMostMembersExamined));
    Contained(__func__, [&] {
        result->spares = SparesFor(members, controller, DemandsOf(params, result->set.get()));
    });
}

}  // namespace sasmok
