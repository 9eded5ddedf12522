// The mode and the state of a controller's patrol read, and whether it can be started or stopped.

#include <algorithm>

#include "sasmok/core/common_requests.h"
#include "sasmok/core/log.h"
#include "sasmok/core/replies.h"
#include "sasmok/properties/config_queries.h"
#include "sasmok/properties/controller_read.h"

namespace sasmok {
namespace {

// The value is the present mode, and alternatives is a mask of the modes it can be changed to.
struct PatrolMode {
    u32 value;
    u32 alternatives;
};

PatrolMode ModeOf(u8 opMode) {
    switch (opMode) {
        case MR_PR_OPMODE_AUTO:
            return {PATROL_READ_AUTO, PATROL_READ_TO_MANUAL | PATROL_READ_TO_DISABLED};
        case MR_PR_OPMODE_MANUAL:
            return {PATROL_READ_MANUAL, PATROL_READ_TO_AUTO | PATROL_READ_TO_DISABLED};
        case MR_PR_OPMODE_DISABLED:
            return {PATROL_READ_DISABLED, PATROL_READ_TO_AUTO | PATROL_READ_TO_MANUAL};
        // An unrecognised mode is shown as manual, but the only change offered is to disable it.
        default: return {PATROL_READ_MANUAL, PATROL_READ_TO_DISABLED};
    }
}

// The command is the same for both reply layouts; only the type differs. The mode is handed back
// even when the request fails, so the caller must look at the status before using it.
template <class Properties>
u32 ReadOpModeFrom(u32 cid, u8* opMode) {
    Properties properties;
    const u32 status = Request(cid, SL_GET_PATROL_READ_PROPERTIES).Read(&properties);
    *opMode = properties.opMode;
    return status;
}

u32 ReadOpMode(const ControllerRead& read, u8* opMode) {
    // The reply type must match the controller: one that supports the larger number of drives is
    // read with the extended structure.
    if (!read.info.adapterOperations2.supportMaxExtLDs) {
        return ReadOpModeFrom<MR_PR_PROPERTIES>(read.cid, opMode);
    }
    DebugPrint("SASMOK:GetControllerProps: EXT structure for patrol read info...");
    return ReadOpModeFrom<MR_PR_PROPERTIES_EXT>(read.cid, opMode);
}

// Either spare flag is enough. A disk whose information cannot be read counts as no spare, so one
// bad disk does not stop the search through the others.
bool IsHotSpare(u32 cid, u16 deviceId) {
    MR_PD_INFO info;
    if (GetPDInfo(deviceId, cid, &info) != 0) {
        DebugPrint("SASMOK:GetControllerProps: failed to get pd info for device id %x", deviceId);
        return false;
    }
    const MR_PD_DDF_TYPE& type = info.state.ddf.pdType;
    if (!type.isGlobalSpare && !type.isSpare) return false;
    DebugPrint("SASMOK:GetControllerProps: Found hot spare device id %x", deviceId);
    return true;
}

// A patrol read covers the members of virtual disks and the hot spares.
bool HasDisksToPatrol(const ControllerRead& read) {
    // Any virtual disk settles the question without a query for each disk. Otherwise the search
    // ends at the first hot spare, and a list that cannot be read counts as no disks.
    if (read.info.ldPresentCount != 0) return true;
    Reply<MR_PD_LIST> list;
    if (GetPDList(read.cid, &list) != 0) return false;
    return std::ranges::any_of(Devices(list), [&](const MR_PD_ADDRESS& device) {
        return IsHotSpare(read.cid, device.deviceId);
    });
}

u32 StartOrStop(const ControllerRead& read, u8 opMode, u32 state) {
    // Only a manual patrol read is started or stopped by hand; in these two modes neither is
    // offered.
    if (opMode == MR_PR_OPMODE_AUTO || opMode == MR_PR_OPMODE_DISABLED) return 0;
    if (opMode == MR_PR_OPMODE_MANUAL && state != PATROL_READ_STOPPED) {
        return CONTROLLER_STOP_PATROL_READ;
    }
    // Reached by a stopped manual patrol read, and by an unrecognised mode in any state. A
    // controller with no virtual disks and no hot spares gets nothing here.
    return BitsIf(HasDisksToPatrol(read), CONTROLLER_START_PATROL_READ);
}

}  // namespace

void ReadPatrolRead(ControllerRead& read) {
    // PublishSupportedOperations grants this bit, so it must have run. Fixed-rate models and HBA
    // mode never receive it from there, and they leave here without a request.
    if (!(read.operations & CONTROLLER_SET_PATROL_READ)) return;
    u8 opMode = 0;
    if (EndsReadAsUnknown(read, ReadOpMode(read, &opMode))) return;
    const PatrolMode mode = ModeOf(opMode);
    // Published before the second request, so the mode is kept even when the status cannot be
    // read. The other properties wait for that status.
    PutU32(read.set, SSPROP_PATROL_READ_MODE_U32, mode.value);

    MR_PR_STATUS status;
    if (EndsReadAsUnknown(read, Request(read.cid, SL_GET_PATROL_READ_STATUS_INFO).Read(&status))) {
        return;
    }
    const u32 state = PatrolReadState(status.state);
    // Adds at most one of start and stop, which relies on DropUnavailableOperations having cleared
    // both beforehand.
    read.operations |= StartOrStop(read, opMode, state);
    PutMask32(read.set, SSPROP_PATROL_READ_MODES_MASK_U32, mode.alternatives);
    PutU32(read.set, SSPROP_PATROL_READ_ITERATIONS_U32, status.numIteration);
    PutU32(read.set, SSPROP_PATROL_READ_STATE_U32, state);
}

}  // namespace sasmok
