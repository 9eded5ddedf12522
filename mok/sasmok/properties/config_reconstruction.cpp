// Who is touched by a running reconstruction.
#include "platform/host/codes.h"
#include "sasmok/core/common_requests.h"
#include "sasmok/core/log.h"
#include "sasmok/core/property_sets.h"
#include "sasmok/core/replies.h"
#include "sasmok/properties/config_queries.h"

namespace sasmok {
namespace {

using DriveList = std::span<const MR_LD_LIST_ENTRY>;

// The firmware answers only while the drive is being reconstructed.
std::optional<MR_RECON> ReconstructionOf(u32 cid, const MR_LD_LIST_ENTRY& drive) {
    const u8 targetId = drive.ref.targetId;
    DebugPrint("SASMOK:IsReconstruction: vd target id is %u", targetId);
    MR_RECON recon{};
    recon.ldRef.targetId = targetId;
    const u32 status =
        Request(cid, SL_GET_RECONSTRUCTION_INFO).ForDrive(targetId).Exchange(BytesOf(recon));
    return status == SS_STATUS_SUCCESS ? std::optional(recon) : std::nullopt;
}

bool IsRunning(u32 cid, DriveList drives) {
    for (const MR_LD_LIST_ENTRY& drive : drives) {
        if (!ReconstructionOf(cid, drive)) continue;
        DebugPrint("SASMOK:IsReconstruction: recon is running");
        return true;
    }
    return false;
}

bool Adds(const MR_RECON& recon, std::optional<u32> deviceId) {
    return std::ranges::any_of(Bounded(recon.newPd, recon.newPdCount),
                               [&](const MR_PD_REF& disk) { return disk.deviceId == deviceId; });
}

bool IsBeingAdded(u32 cid, DriveList drives, std::optional<u32> deviceId, u32* ld) {
    bool added = false;
    for (const MR_LD_LIST_ENTRY& drive : drives) {
        const std::optional<MR_RECON> recon = ReconstructionOf(cid, drive);
        if (!recon || !Adds(*recon, deviceId)) continue;
        DebugPrint("SASMOK:IsReconstruction: pd is being added to ld");
        *ld = drive.ref.targetId;
        added = true;
    }
    return added;
}

bool HasMember(u32 cid, u8 targetId, std::optional<u32> deviceId) {
    SL_PD_IN_LD_T list;
    if (GetPDsInLD(cid, targetId, &list) != SS_STATUS_SUCCESS) return false;
    return std::ranges::any_of(
        Members(list), [&](u16 member) { return member != MR_PD_INVALID && member == deviceId; });
}

bool IsInvolved(u32 cid, DriveList drives, std::optional<u32> deviceId) {
    bool involved = false;
    for (const MR_LD_LIST_ENTRY& drive : drives) {
        if (!ReconstructionOf(cid, drive)) continue;
        if (!HasMember(cid, drive.ref.targetId, deviceId)) continue;
        DebugPrint("SASMOK:IsReconstruction: pd is involved with recon");
        involved = true;
    }
    return involved;
}

u32 ReadDriveList(u32 cid, Reply<MR_LD_LIST>* list) {
    DebugPrint("SASMOK:IsReconstruction: calling storlib for vd list...");
    if (const u32 status = GetLDList(cid, list)) {
        DebugPrint("SASMOK:IsReconstruction: exit, failed to get vd list, rc=%u", status);
        return status;
    }
    DebugPrint("SASMOK:IsReconstruction: storelib reports %u vd(s)", (*list)->ldCount);
    return SS_STATUS_SUCCESS;
}

}  // namespace

u32 IsReconstruction(const SDOConfig* object, bool* isinvolved, bool* isbeingadded, bool* isrunning,
                     u32* ld) {
    DebugPrint("SASMOK:IsReconstruction: entry");
    for (bool* flag : {isinvolved, isbeingadded, isrunning}) {
        if (flag) *flag = false;
    }
    const bool isDisk = FindU32(object, SSPROP_OBJECT_TYPE_U32) == SS_OBJ_ARRAY_DISK;
    const bool asksNothing = !isinvolved && !isbeingadded && !isrunning;
    const bool asksAmiss = (isDisk && isrunning != nullptr) || (isbeingadded != nullptr && !ld);
    if (asksNothing || asksAmiss) {
        DebugPrint("SASMOK:IsReconstruction: exit, bad syntax");
        return SS_STATUS_ERROR;
    }

    const u32 cid = U32OrZero(object, SSPROP_CONTROLLERNUM_U32);
    const std::optional<u32> deviceId = FindU32(isDisk ? object : nullptr, SSPROP_DEVICEID_U32);
    Reply<MR_LD_LIST> list;
    if (const u32 status = ReadDriveList(cid, &list)) return status;
    if (isrunning) {
        *isrunning = IsRunning(cid, Drives(list));
    } else if (isbeingadded) {
        *isbeingadded = IsBeingAdded(cid, Drives(list), deviceId, ld);
    } else {
        *isinvolved = IsInvolved(cid, Drives(list), deviceId);
    }
    DebugPrint("SASMOK:IsReconstruction: exit");
    return SS_STATUS_SUCCESS;
}

}  // namespace sasmok
