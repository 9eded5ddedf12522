// Starting and cancelling what a virtual disk does in the background, and locating it.
#include "sasmok/operations/sasvdisk.h"

#include "sasmok/core/common_requests.h"
#include "sasmok/core/outcome.h"
#include "sasmok/core/slots.h"
#include "sasmok/core/targets.h"
#include "sasmok/operations/slicing.h"

namespace sasmok {
namespace {

// An operation that is one request, without data.
struct DriveOperation {
    SL_COMMAND request;
    u32 alert;
    u32 failure;
    std::span<const Refusal> refusals = STALE_SEQUENCE_ONLY;
};

constexpr Refusal kInitRefusals[] = {
    {MFI_STAT_INVALID_SEQUENCE_NUMBER, SS_STATUS_SEQUENCE_OUT_OF_SYNC},
    {MFI_STAT_LD_CC_IN_PROGRESS, SS_STATUS_INIT_BUSY},
    {MFI_STAT_LD_INIT_IN_PROGRESS, SS_STATUS_INIT_BUSY},
    {MFI_STAT_LD_NOT_OPTIMAL, SS_STATUS_INIT_BUSY},
    {MFI_STAT_LD_RECON_IN_PROGRESS, SS_STATUS_INIT_BUSY},
};

constexpr Refusal kCheckRefusals[] = {
    {MFI_STAT_INVALID_SEQUENCE_NUMBER, SS_STATUS_SEQUENCE_OUT_OF_SYNC},
    {MFI_STAT_LD_CC_IN_PROGRESS, SS_STATUS_CHECK_CONSISTENCY_BUSY},
    {MFI_STAT_LD_INIT_IN_PROGRESS, SS_STATUS_CHECK_CONSISTENCY_BUSY},
    {MFI_STAT_LD_NOT_OPTIMAL, SS_STATUS_CHECK_CONSISTENCY_BUSY},
    {MFI_STAT_LD_RECON_IN_PROGRESS, SS_STATUS_CHECK_CONSISTENCY_BUSY},
};

constexpr DriveOperation kInit{SL_START_INITIALIZATION, SS_ALERT_VIRTUAL_DISK_INIT_STARTED,
                               SS_STATUS_INIT_FAILED, kInitRefusals};
constexpr DriveOperation kCancelInit{SL_CANCEL_INITIALIZATION, SS_ALERT_VIRTUAL_DISK_INIT_CANCELLED,
                                     SS_STATUS_CANCEL_INIT_FAILED};
constexpr DriveOperation kCheck{SL_START_CHECK_CONSISTENCY, SS_ALERT_CONSISTENCY_CHECK_STARTED,
                                SS_STATUS_VD_OPERATION_FAILED, kCheckRefusals};
constexpr DriveOperation kCancelCheck{
    SL_CANCEL_CHECK_CONSISTENCY, SS_ALERT_CONSISTENCY_CHECK_CANCELLED, SS_STATUS_CANCEL_CC_FAILED};
// To the firmware, a background initialisation is a kind of check.
constexpr DriveOperation kCancelBackgroundInit{
    SL_CANCEL_CHECK_CONSISTENCY, SS_ALERT_BACKGROUND_INIT_CANCELLED, SS_STATUS_CANCEL_BGI_FAILED};
constexpr DriveOperation kBlink{SL_START_LOCATE_LD, SS_ALERT_VIRTUAL_DISK_BLINKED,
                                SS_STATUS_FAILED};
constexpr DriveOperation kUnblink{SL_STOP_LOCATE_LD, SS_ALERT_VIRTUAL_DISK_UNBLINKED,
                                  SS_STATUS_FAILED};

// The values of SSPROP_FORCE_U32 that override the protection of a boot disk.
constexpr u32 kForce = 1;
constexpr u32 kFullForce = 2;

u32 Send(const DriveOperation& operation, DriveTarget drive, u16 seq, u32 parameter = 0) {
    const u32 status = Request(drive.ctrlId, operation.request)
                           .ForDrive(drive.targetId, seq)
                           .WithParameter(parameter)
                           .Send();
    return HostStatusOf(status, operation.refusals, operation.failure);
}

u32 CarryOut(const DriveOperation& operation, DriveTarget drive, u32 parameter = 0) {
    const std::optional<u16> seq = CurrentSequenceNumber(drive);
    return seq ? Send(operation, drive, *seq, parameter) : operation.failure;
}

u32 Run(const char* function, const DriveOperation& operation, _mokmulti* inp) {
    const SDOConfig* virtualDisk = SetIn(inp->param0);
    return RunAndComplete(function, operation.alert, virtualDisk, inp, [&] {
        const std::optional<DriveTarget> drive = DriveTargetOf(virtualDisk);
        return drive ? CarryOut(operation, *drive) : operation.failure;
    });
}

u32 RunLocate(const char* function, const DriveOperation& operation, _mokmulti* inp) {
    const SDOConfig* virtualDisk = SetIn(inp->param0);
    return RunAndComplete(function, operation.alert, virtualDisk, inp, [&] {
        const std::optional<DriveTarget> drive = DriveTargetOf(virtualDisk, SSPROP_DEVICEID_U32);
        if (!drive) return operation.failure;
        // Here alone, the host is told the library's own status.
        u32 seq = 0;
        const u32 status = GetLDSequenceNumber(drive->targetId, drive->ctrlId, &seq);
        return status != 0 ? status : Send(operation, *drive, static_cast<u16>(seq));
    });
}

u32 Reject(const char* function, u32 status, _mokmulti* inp) {
    return PostOutcome(function, SS_EVENT_COMMAND_FAILED, status, TryClone(SetIn(inp->param0)),
                       inp);
}

u32 InitializeUnlessBootDisk(const SDOConfig* virtualDisk, const SDOConfig* options, bool full) {
    const std::optional<DriveTarget> drive = DriveTargetOf(virtualDisk);
    if (!drive) return kInit.failure;
    const u32 force = U32OrZero(options, SSPROP_FORCE_U32);
    const bool forced = force == kForce || force == kFullForce;
    DebugPrint("SASMOK:sasInitVirtualDisk: controller=%u vd=%u notenoughforce=%u", drive->ctrlId,
               u32{drive->targetId}, u32{!forced});
    if (!forced && U32OrZero(virtualDisk, SSPROP_BOOT_PARTITION_COUNT_U32) != 0) {
        return SS_STATUS_VD_HAS_BOOT_PARTITION;
    }
    return CarryOut(kInit, *drive, full ? SL_INIT_FULL : SL_INIT_FAST);
}

u32 QuerySlicing(_mokmulti* inp) {
    DebugPrint("SASMOK:GetDGSliceStatus: Command received");
    const u32 status = GetDGSlicingstatus(inp);
    DebugPrint("SASMOK:GetDGSliceStatus: Command return code %u", status);
    return status;
}

}  // namespace

u32 sasInitVirtualDisk(_mokmulti* inp) {
    const SDOConfig* virtualDisk = SetIn(inp->param0);
    return RunAndComplete(__func__, kInit.alert, virtualDisk, inp, [&] {
        const bool full = SubCommandOf(inp) == SS_CMD_INITIALIZE_FULL;
        return InitializeUnlessBootDisk(virtualDisk, SetIn(inp->param1), full);
    });
}

u32 sasCheckConsistencyVirtualDisk(_mokmulti* inp) { return Run(__func__, kCheck, inp); }

u32 sasCancelVirtualDiskOp(_mokmulti* inp) {
    switch (SubCommandOf(inp)) {
        case SS_CMD_CANCEL_CHECK_CONSISTENCY: return Run(__func__, kCancelCheck, inp);
        case SS_CMD_CANCEL_INITIALIZE: return Run(__func__, kCancelInit, inp);
        case SS_CMD_CANCEL_BACKGROUND_INIT: return Run(__func__, kCancelBackgroundInit, inp);
        default: return Reject(__func__, SS_STATUS_UNSUPPORTED, inp);
    }
}

u32 sasVirtualDiskSimpleOperation(_mokmulti* inp) {
    const std::optional<u32> operation = NumberIn(inp->param1);
    if (!operation) return Reject(__func__, SS_STATUS_FAILED, inp);
    switch (static_cast<s32>(*operation)) {
        case SS_CMD_BLINK: return RunLocate(__func__, kBlink, inp);
        case SS_CMD_UNBLINK: return RunLocate(__func__, kUnblink, inp);
        case SS_CMD_GET_SLICING_STATUS: return QuerySlicing(inp);
        default: return Reject(__func__, SS_STATUS_UNSUPPORTED, inp);
    }
}

}  // namespace sasmok
