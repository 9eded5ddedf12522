// Commands that change one logical drive.
#include <algorithm>

#include "standin/controllers/events/records.h"
#include "standin/controllers/firmware/requests.h"
#include "standin/controllers/model/logical_drive_changes.h"

namespace standin {
namespace {

using DriveCommand = u32 (*)(Exchange&, LogicalDrive&);

u32 CarryOut(Exchange& x, u8 targetId, u16 seqNum, DriveCommand command) {
    LogicalDrive* drive = FindLogicalDrive(x.controller.configuration, targetId);
    if (!drive) return MFI_STAT_DEVICE_NOT_FOUND;
    if (drive->config.properties.ldRef.seqNum != seqNum) return MFI_STAT_INVALID_SEQUENCE_NUMBER;
    return command(x, *drive);
}

// The drive is named by the request's reference, or by the first word of the mailbox.
template <DriveCommand command>
u32 ByReference(Exchange& x) {
    return CarryOut(x, x.request.ldRef.targetId, x.request.ldRef.seqNum, command);
}

template <DriveCommand command>
u32 ByMailbox(Exchange& x) {
    const auto ref = Received<MR_LD_REF>(x.mailbox.bytes);
    return CarryOut(x, ref.targetId, ref.seqNum, command);
}

u32 Changed(LogicalDrive& drive) {
    ++drive.config.properties.ldRef.seqNum;
    return MFI_STAT_OK;
}

u32 Delete(Exchange& x, LogicalDrive& drive) {
    if (drive.progress.active.recon) return MFI_STAT_LD_RECON_IN_PROGRESS;
    DeleteLogicalDrive(x.controller, drive.TargetId());
    return MFI_STAT_OK;
}

u32 StartLocate(Exchange&, LogicalDrive& drive) {
    drive.locating = true;
    return Changed(drive);
}

// This counts as a change even when no lamp was lit.
u32 StopLocate(Exchange&, LogicalDrive& drive) {
    drive.locating = false;
    return Changed(drive);
}

u32 SetProperties(Exchange& x, LogicalDrive& drive) {
    const auto wanted = Received<MR_LD_PROPERTIES>(x.data);
    if (wanted.ldRef.targetId != drive.TargetId()) return MFI_STAT_INVALID_PARAMETER;
    // The record carries the drive's reference again, and a stale copy is refused like a request.
    if (wanted.ldRef.seqNum != drive.config.properties.ldRef.seqNum) {
        return MFI_STAT_INVALID_SEQUENCE_NUMBER;
    }
    if (wanted.diskCachePolicy > MR_DISK_CACHE_DISABLED) return MFI_STAT_INVALID_PARAMETER;
    if (drive.progress.active.recon) return MFI_STAT_LD_RECON_IN_PROGRESS;

    MR_LD_PROPERTIES& properties = drive.config.properties;
    if (wanted.defaultCachePolicy != properties.defaultCachePolicy) {
        properties.defaultCachePolicy = properties.currentCachePolicy = wanted.defaultCachePolicy;
    }
    std::ranges::copy(wanted.name, properties.name);
    properties.accessPolicy = wanted.accessPolicy;
    properties.diskCachePolicy = wanted.diskCachePolicy;
    properties.defaultPSPolicy = wanted.defaultPSPolicy;
    return Changed(drive);
}

u32 StartCheck(Exchange&, LogicalDrive& drive) {
    if (const u32 busy = BusyStatusOf(drive)) return busy;
    if (drive.config.params.state != MR_LD_STATE_OPTIMAL) return MFI_STAT_LD_NOT_OPTIMAL;
    if (drive.config.params.PRL == MR_PRL_RAID0) return MFI_STAT_WRONG_STATE;
    drive.progress = {.active = {.cc = 1}};
    return Changed(drive);
}

// A background initialisation is a check that writes, and is cancelled in the same way.
u32 CancelCheck(Exchange&, LogicalDrive& drive) {
    if (!drive.progress.active.cc && !drive.progress.active.bgi) return MFI_STAT_WRONG_STATE;
    drive.progress = {};
    return Changed(drive);
}

u32 StartInitialization(Exchange& x, LogicalDrive& drive) {
    if (x.request.cmdParam.bytes[0] > SL_INIT_FULL) return MFI_STAT_INVALID_PARAMETER;
    if (drive.config.params.characteristics.isEPD) return MFI_STAT_WRONG_STATE;
    if (const u32 busy = BusyStatusOf(drive)) return busy;
    if (drive.config.params.state == MR_LD_STATE_OFFLINE) return MFI_STAT_LD_NOT_OPTIMAL;
    drive.progress = {.active = {.fgi = 1}};
    return Changed(drive);
}

u32 CancelInitialization(Exchange&, LogicalDrive& drive) {
    if (!drive.progress.active.fgi) return MFI_STAT_WRONG_STATE;
    drive.progress = {};
    return Changed(drive);
}

u32 ClearBadBlocks(Exchange& x, LogicalDrive& drive) {
    drive.config.params.badBlocksExist = 0;
    const DriveView view = ViewOf(x.controller, drive);
    LogDriveEvent(x.controller, MR_EVT_LD_BBM_LOG_CLEARED, MR_EVT_CLASS_INFO, view,
                  "Bad block table cleared on " + NameOf(view));
    return Changed(drive);
}

u32 Secure(Exchange& x, LogicalDrive& drive) {
    const MR_LD_PARAMETERS& params = drive.config.params;
    if (params.state != MR_LD_STATE_OPTIMAL) return MFI_STAT_LD_NOT_OPTIMAL;
    if (!x.controller.info.adapterStatus.lockKeyAssigned ||
        params.encryptionType != MR_LD_ENCRYPTION_NONE) {
        return MFI_STAT_LD_SECURE_NOT_ALLOWED;
    }
    for (const u16 deviceId : MembersOf(x.controller.configuration, drive)) {
        const Drive* member = FindDrive(x.controller, deviceId);
        if (!member || !member->security.fdeCapable) {
            return MFI_STAT_CONFIG_FDE_NON_FDE_MIX_NOT_ALLOWED;
        }
    }
    SecureLogicalDrive(x.controller, drive);
    const DriveView view = ViewOf(x.controller, drive);
    LogDriveEvent(x.controller, MR_EVT_LD_SECURED, MR_EVT_CLASS_INFO, view,
                  "Secured " + NameOf(view));
    return MFI_STAT_OK;
}

constexpr RequestRow kRows[] = {
    {SL_SET_LD_PROPERTIES, EXACTLY<MR_LD_PROPERTIES>, ByReference<SetProperties>, SL_DIR_WRITE},
    {SL_DELETE_LD, NO_DATA, ByReference<Delete>},
    {SL_START_LOCATE_LD, NO_DATA, ByReference<StartLocate>},
    {SL_STOP_LOCATE_LD, NO_DATA, ByReference<StopLocate>},
    {SL_START_CHECK_CONSISTENCY, NO_DATA, ByReference<StartCheck>},
    {SL_CANCEL_CHECK_CONSISTENCY, NO_DATA, ByReference<CancelCheck>},
    {SL_START_INITIALIZATION, NO_DATA, ByReference<StartInitialization>},
    {SL_CANCEL_INITIALIZATION, NO_DATA, ByReference<CancelInitialization>},
    {MR_DCMD_LD_BBM_LOG_CLEAR, NO_DATA, ByMailbox<ClearBadBlocks>},
    {MR_DCMD_LD_SECURE, NO_DATA, ByMailbox<Secure>},
};

}  // namespace

RequestRows LogicalDriveCommands() { return kRows; }

}  // namespace standin
