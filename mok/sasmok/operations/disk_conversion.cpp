/*
 * Converts disks between RAID and non-RAID use, one at a time. The two entry points differ only in
 * the conversion and the success alert that they hand to ConvertEach. For each disk it reads the
 * current state from the controller, sends the change with the sequence number just read, and
 * posts an alert before it turns to the next disk.
 */
#include "sasmok/operations/disk_conversion.h"

#include "sasmok/core/event_queue.h"
#include "sasmok/core/log.h"
#include "sasmok/operations/disk_requests.h"

namespace sasmok {
namespace {

// Gives the library's status.
using Conversion = u32 (*)(const CurrentDisk& disk);

u32 SetState(const CurrentDisk& disk, MR_PD_STATE state) {
    return disk.NewRequest(SL_SET_PD_STATE).WithParameter(state).Send();
}

u32 ConfigureEnhancedPD(const CurrentDisk& disk) {
    DebugPrint("SASMOK:ConfigureEnhancedPD: device %u", disk.target.deviceId);
    return SendDcmdOnOwnFrame(disk.target.ctrlId, MR_DCMD_CFG_MAKE_EPD, disk.Mailbox());
}

u32 ToRaid(const CurrentDisk& disk) { return SetState(disk, MR_PD_STATE_UNCONFIGURED_GOOD); }

// A controller without the system state passes a disk through as a logical drive of its own.
u32 ToNonRaid(const CurrentDisk& disk) {
    return disk.info.allowedOps.makeSystem ? SetState(disk, MR_PD_STATE_SYSTEM)
                                           : ConfigureEnhancedPD(disk);
}

// Serves the log only; the caller of Converted learns no more than that the disk failed.
const char* ReasonFor(u32 answer) {
    switch (answer) {
        case MFI_STAT_INVALID_PARAMETER: return "invalid parameter";
        case MFI_STAT_INVALID_SEQUENCE_NUMBER: return "sequence number out of sync";
        case MFI_STAT_DEVICE_NOT_FOUND: return "device not found";
        case MFI_STAT_SCSI_RESERVATION_CONFLICT: return "reservation conflict";
        case MFI_STAT_WRONG_STATE: return "wrong state";
        case SL_ERR_INVALID_CTRL: return "invalid controller";
        default: return "refused";
    }
}

bool Converted(const char* function, const SDOConfig* disk, Conversion convert) {
    const std::optional<CurrentDisk> current = ReadCurrentDisk(function, disk);
    // ReadCurrentDisk has logged the reason by now, and nothing has been sent to change the disk.
    if (!current) return false;
    const u32 answer = convert(*current);
    if (answer == MFI_STAT_OK) return true;
    DebugPrint("SASMOK:%s: device %u: %s, CallStorelib returns %u", function,
               current->target.deviceId, ReasonFor(answer), answer);
    return false;
}

u32 ConvertEach(const char* function, SetList disks, Conversion convert, u32 alert) {
    // Never set back to success: if the second of three disks fails, the alerts carry success,
    // failure, failure, even when the third is converted.
    u32 status = SS_STATUS_SUCCESS;
    for (const SDOConfig* disk : disks) {
        if (!Converted(function, disk, convert)) status = SS_STATUS_FAILED;
        PostAlert(function, OutcomeOf(alert, status).alert, status, disk);
    }
    return status;
}

}  // namespace

u32 sasConvertNonRAIDtoRAID(SetList disks) {
    // `__func__` is taken here so that the log shows the public command; inside ConvertEach it
    // would name the helper.
    return ConvertEach(__func__, disks, ToRaid, SS_ALERT_ARRAY_DISK_CONVERTED_TO_RAID);
}

u32 sasConvertRAIDtoNonRAID(SetList disks) {
    return ConvertEach(__func__, disks, ToNonRaid, SS_ALERT_ARRAY_DISK_CONVERTED_TO_NON_RAID);
}

}  // namespace sasmok
