// Who is touched by a running reconstruction.
#include <algorithm>

#include "platform/host/codes.h"
#include "sasmok/core/log.h"
#include "sasmok/core/property_sets.h"
#include "sasmok/core/replies.h"
#include "sasmok/properties/config_queries.h"
#include "sasmok/properties/walk_reading.h"

namespace sasmok {
namespace {

// A controller has no device id, and matches no member.
constexpr u32 kNoDevice = 0xFFFFFFFF;

// Each question visits the drives in list order; the firmware describes a drive only while it is
// being reconstructed.
const std::optional<MR_RECON>& Visit(WalkReading& reading, size_t index) {
    DebugPrint("SASMOK:IsReconstruction: vd target id is %u",
               u32{reading.Drives()[index].ref.targetId});
    return reading.ReconstructionOf(index);
}

bool IsRunning(WalkReading& reading) {
    for (size_t index = 0; index < reading.Drives().size(); ++index) {
        if (!Visit(reading, index)) continue;
        DebugPrint("SASMOK:IsReconstruction: recon is running");
        return true;
    }
    return false;
}

bool Adds(const MR_RECON& recon, u32 deviceId) {
    return std::ranges::any_of(Bounded(recon.newPd, recon.newPdCount),
                               [&](const MR_PD_REF& disk) { return disk.deviceId == deviceId; });
}

bool IsBeingAdded(WalkReading& reading, u32 deviceId, u32* ld) {
    bool added = false;
    for (size_t index = 0; index < reading.Drives().size(); ++index) {
        const std::optional<MR_RECON>& recon = Visit(reading, index);
        if (!recon || !Adds(*recon, deviceId)) continue;
        DebugPrint("SASMOK:IsReconstruction: pd is being added to ld");
        *ld = reading.Drives()[index].ref.targetId;
        added = true;
    }
    return added;
}

bool IsInvolved(WalkReading& reading, u32 deviceId) {
    bool involved = false;
    for (size_t index = 0; index < reading.Drives().size(); ++index) {
        if (!Visit(reading, index)) continue;
        if (!reading.HasMember(index, deviceId)) continue;
        DebugPrint("SASMOK:IsReconstruction: pd is involved with recon");
        involved = true;
    }
    return involved;
}

u32 ReadDriveList(WalkReading& reading) {
    if (const u32 status = reading.ReadDriveList()) {
        DebugPrint("SASMOK:IsReconstruction: exit, failed to get vd list, rc=%u", status);
        return status;
    }
    DebugPrint("SASMOK:IsReconstruction: storelib reports %u vd(s)", reading.DriveList()->ldCount);
    return SS_STATUS_SUCCESS;
}

}  // namespace

u32 IsReconstruction(const SDOConfig* object, bool* isinvolved, bool* isbeingadded, bool* isrunning,
                     u32* ld) {
    WalkReading reading(U32OrZero(object, SSPROP_CONTROLLERNUM_U32));
    return IsReconstruction(object, isinvolved, isbeingadded, isrunning, ld, reading);
}

u32 IsReconstruction(const SDOConfig* object, bool* isinvolved, bool* isbeingadded, bool* isrunning,
                     u32* ld, WalkReading& reading) {
    // A reading answers only for its own controller.
    if (U32OrZero(object, SSPROP_CONTROLLERNUM_U32) != reading.cid()) {
        return IsReconstruction(object, isinvolved, isbeingadded, isrunning, ld);
    }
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
    const u32 deviceId =
        isDisk ? FindU32(object, SSPROP_DEVICEID_U32).value_or(kNoDevice) : kNoDevice;
    if (const u32 status = ReadDriveList(reading)) return status;
    if (isrunning) {
        *isrunning = IsRunning(reading);
    } else if (isbeingadded) {
        *isbeingadded = IsBeingAdded(reading, deviceId, ld);
    } else {
        *isinvolved = IsInvolved(reading, deviceId);
    }
    DebugPrint("SASMOK:IsReconstruction: exit");
    return SS_STATUS_SUCCESS;
}

}  // namespace sasmok
