/*
 * Evaluates stored virtual disks against the hot-spare policy and writes the outcome back to them.
 * Evaluate reads the stored disk, gathers its facts, has JudgeProtection decide, sends an alert if
 * there is one, and records the verdict. The recorded state and alert are read back as the
 * previous alert of the next evaluation, which is how repeats are held back. All of this runs
 * under the discovery mutex, whether it starts from a single disk or from the pass over all
 * controllers.
 */
#include "sasmok/discovery/protection_policy.h"

#include <algorithm>

#include "platform/host/disk_masks.h"
#include "sasmok/core/attributes.h"
#include "sasmok/core/log.h"
#include "sasmok/core/sasutil.h"
#include "sasmok/discovery/policy_rules.h"
#include "sasmok/discovery/senders.h"

namespace sasmok {
namespace {

// The count is written even when the listing failed, so callers must check the status before they
// use it.
u32 CountDisksWith(u32 attribute, const SDOConfig* parent, u32* count) {
    const StoreList disks(parent, SS_OBJ_ARRAY_DISK);
    *count = static_cast<u32>(std::ranges::count_if(
        disks, [=](const SDOConfig* disk) { return HasAttribute(disk, attribute); }));
    return disks.status();
}

// Record may have overwritten SSPROP_STATUS_U32 with a worse, policy-made status, so the saved one
// is preferred. Judging from the overwritten value would keep a disk at critical after its spares
// were back, since a verdict takes the larger of the two.
u32 OwnStatusOf(const SDOConfig* drive) {
    return FindU32(drive, SSPROP_SAVED_VD_STATUS_U32)
        .value_or(FindU32(drive, SSPROP_STATUS_U32).value_or(SS_HEALTH_UNKNOWN));
}

// `globalSpares` is the controller's count when the caller has already taken it.
std::optional<ProtectionFacts> ReadFacts(const SDOConfig* drive, u32 cid,
                                         std::optional<u32> globalSpares) {
    const std::optional<u32> model = FindU32(drive, SSPROP_CONTROLLER_MODEL_U32);
    const std::optional<u32> raidLevel = FindU32(drive, SSPROP_RAIDLEVEL_U32);
    if (!model || !raidLevel) return std::nullopt;
    ProtectionFacts facts{.model = *model,
                          .raidLevel = *raidLevel,
                          .state = U64OrZero(drive, SSPROP_STATE_U64),
                          .ownStatus = OwnStatusOf(drive),
                          .previousAlert = GetVirtualDiskProtectionAlert(drive)};
    if (GetVirtualDiskDHSCount(drive, &facts.dedicatedSpares) != SS_STATUS_SUCCESS) {
        return std::nullopt;
    }
    // A count of 0 handed in is a valid answer and is used; only an absent one leads to a fresh
    // count.
    if (globalSpares) {
        facts.globalSpares = *globalSpares;
    } else if (GetGHSCount(cid, &facts.globalSpares) != SS_STATUS_SUCCESS) {
        return std::nullopt;
    }
    return facts;
}

// Only the fields that the verdict holds are overwritten. The set is the whole stored object, so
// the other properties go back as they were read.
void Record(const ProtectionVerdict& verdict, SDOConfig* drive, u32 cid) {
    if (verdict.policyState) {
        PutU32(drive, SSPROP_PROTECTION_POLICY_STATE_U32, *verdict.policyState);
    }
    if (verdict.alert) PutU32(drive, SSPROP_PROTECTION_POLICY_ALERT_U32, *verdict.alert);
    if (verdict.status) PutU32(drive, SSPROP_STATUS_U32, *verdict.status);
    if (RalInsertObject(drive, FindController(cid).get()) != SS_STATUS_SUCCESS) {
        DebugPrint("SASMOK:getHSProtectionPolicyProps: fail to do RalInsert");
    }
}

// On a failed listing the result is empty, not 0, which would look like a shortfall. ReadFacts
// then counts again for each drive and gives up on a drive if that fails too.
std::optional<u32> GlobalSparesOf(const SDOConfig* controller) {
    u32 count = 0;
    if (CountDisksWith(ATTRIB_DISK_GLOBAL_SPARE, controller, &count) != SS_STATUS_SUCCESS) {
        return std::nullopt;
    }
    return count;
}

u32 Evaluate(const SDOConfig* vd, std::optional<u32> globalSpares) {
    // Held from the read to the write, or a virtual disk deleted in between would be stored again.
    const std::lock_guard lock(cache->discoveryMutex);
    // The stored object is judged and written back, not the caller's set, which may be out of date
    // or hold little more than keys.
    const OwnedSet drive = Retrieve(vd);
    const std::optional<u32> targetId = FindU32(drive.get(), SSPROP_DEVICEID_U32);
    const std::optional<u32> cid = FindU32(drive.get(), SSPROP_CONTROLLERNUM_U32);
    if (!targetId || !cid) return POLICY_NOT_EVALUATED;  // span children have neither
    const std::optional<ProtectionFacts> facts = ReadFacts(drive.get(), *cid, globalSpares);
    if (!facts) return POLICY_NOT_EVALUATED;
    const std::optional<ProtectionVerdict> verdict = JudgeProtection(cache->policy.Get(), *facts);
    if (!verdict) return POLICY_NOT_EVALUATED;

    if (verdict->policyState == PROTECTION_NO_POLICY) {
        DebugPrint("SASMOK:getHSProtectionPolicyProps: Policy is not set for this vd level %d",
                   static_cast<int>(facts->raidLevel));
    }
    // An absent alert and an alert of 0 both send nothing, but Record still writes the 0.
    if (const u32 alert = verdict->alert.value_or(0)) SendSasVDUpdates(*cid, *targetId, alert);
    Record(*verdict, drive.get(), *cid);
    return SS_STATUS_SUCCESS;
}

}  // namespace

u32 GetVirtualDiskDHSCount(const SDOConfig* vd, u32* count) {
    return CountDisksWith(ATTRIB_DISK_DEDICATED_SPARE, vd, count);
}

u32 GetGHSCount(u32 cid, u32* count) {
    *count = 0;
    // The count was zeroed first, so a caller finds 0 there even when the controller cannot be
    // found.
    OwnedSet controller;
    const u32 status = GetControllerObject(nullptr, cid, &controller);
    if (status != SS_STATUS_SUCCESS) return status;
    return CountDisksWith(ATTRIB_DISK_GLOBAL_SPARE, controller.get(), count);
}

// A missing state compares unequal to PROTECTION_VIOLATED, so a disk that was never judged also
// gives 0.
u32 GetVirtualDiskProtectionAlert(const SDOConfig* vd) {
    if (FindU32(vd, SSPROP_PROTECTION_POLICY_STATE_U32) != PROTECTION_VIOLATED) return 0;
    return U32OrZero(vd, SSPROP_PROTECTION_POLICY_ALERT_U32);
}

u32 getHSProtectionPolicyProps(const SDOConfig* vd) { return Evaluate(vd, std::nullopt); }

u32 CheckProtectionPolicyforALLVDs() {
    // Evaluate locks the same mutex again on this thread, so it has to be a recursive one.
    const std::lock_guard lock(cache->discoveryMutex);
    for (const SDOConfig* controller : StoreList(nullptr, SS_OBJ_CONTROLLER)) {
        if (!IsOurs(controller)) continue;
        // Judging a drive changes no disk, and the discovery mutex keeps the walks out, so the
        // controller's global spares are counted once for all its drives.
        const std::optional<u32> globalSpares = GlobalSparesOf(controller);
        for (const SDOConfig* drive : StoreList(controller, SS_OBJ_VIRTUAL_DISK)) {
            // The result is dropped on purpose of the loop: a drive that cannot be evaluated does
            // not keep the rest from being judged.
            Evaluate(drive, globalSpares);
        }
    }
    return SS_STATUS_SUCCESS;
}

}  // namespace sasmok
