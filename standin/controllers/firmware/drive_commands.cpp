// Commands that change one drive.
#include "standin/controllers/events/records.h"
#include "standin/controllers/firmware/devices.h"
#include "standin/controllers/firmware/drive_reference.h"
#include "standin/controllers/model/copyback.h"
#include "standin/controllers/model/drive_roles.h"
#include "standin/controllers/model/find.h"
#include "standin/controllers/model/logical_drive_changes.h"

namespace standin {
namespace {

// Changes a single drive on request: locating it, moving it between states, clearing, converting
// or erasing it. The table at the end ties request codes to handlers through ByReference or
// ByMailbox, which find the drive and compare its sequence number before the handler runs. A
// handler with preconditions tests them first and returns a refusal status before it changes
// anything. Handlers that edit the drive's fields directly finish through Changed, so a reference
// with the old number is refused next time; the others leave the change to functions of the model.
u32 Changed(Drive& drive) {
    ++drive.seqNum;
    return MFI_STAT_OK;
}

u32 Become(Exchange& x, Drive& drive, u16 state) {
    SetDriveState(x.controller, drive, state);
    return MFI_STAT_OK;
}

// Stopping counts as a change even when no lamp was lit.
template <bool on>
u32 Locate(Exchange&, Drive& drive) {
    drive.locating = on;
    return Changed(drive);
}

// Members

// The first logical drive on the drive's array that passes `test`, or null.
const LogicalDrive* OwnerThat(const Controller& controller, const Drive& drive, auto test) {
    // A drive outside the arrays gives a null array, and so a null result. Callers that must tell
    // this from "no owner passes" have to look up the array themselves, as MakeOffline does.
    const Array* array = ArrayOf(controller.configuration, drive.deviceId);
    for (const LogicalDrive& owner : controller.configuration.logicalDrives) {
        if (array && LiesOn(owner, array->ref) && test(owner)) return &owner;
    }
    return nullptr;
}

bool IsDown(const Drive& drive) {
    return drive.state == MR_PD_STATE_OFFLINE || drive.state == MR_PD_STATE_FAILED;
}

u32 MakeOnline(Exchange& x, Drive& drive) {
    return IsDown(drive) ? Become(x, drive, MR_PD_STATE_ONLINE) : MFI_STAT_WRONG_STATE;
}

u32 MakeOffline(Exchange& x, Drive& drive) {
    if (drive.state != MR_PD_STATE_ONLINE) return MFI_STAT_WRONG_STATE;
    const auto reconstructing = [](const LogicalDrive& owner) {
        return owner.progress.active.recon;
    };
    // The array is tested separately because OwnerThat also returns null for a drive in no array,
    // which would otherwise pass as "not reconstructing".
    if (!ArrayOf(x.controller.configuration, drive.deviceId) ||
        OwnerThat(x.controller, drive, reconstructing)) {
        return MFI_STAT_LD_RECON_IN_PROGRESS;  // it is being added, or its array is being changed
    }
    return Become(x, drive, MR_PD_STATE_OFFLINE);
}

u32 StartRebuild(Exchange& x, Drive& drive) {
    if (!IsDown(drive)) return MFI_STAT_WRONG_STATE;
    const auto lost = [](const LogicalDrive& owner) {
        return owner.config.params.state == MR_LD_STATE_OFFLINE;
    };
    // One offline logical drive on the array is enough to refuse, even if others on the same array
    // still work.
    if (OwnerThat(x.controller, drive, lost)) return MFI_STAT_LD_OFFLINE;
    return Become(x, drive, MR_PD_STATE_REBUILD);
}

u32 CancelRebuild(Exchange& x, Drive& drive) {
    if (drive.state != MR_PD_STATE_REBUILD) return MFI_STAT_WRONG_STATE;
    // The state before the rebuild is not remembered: a drive that went from failed to rebuild
    // comes back as offline, not failed.
    return Become(x, drive, MR_PD_STATE_OFFLINE);
}

u32 AbortCopyback(Exchange& x, Drive& drive) {
    if (drive.copybackPartner == MR_PD_INVALID) return MFI_STAT_WRONG_STATE;
    AbandonCopyback(x.controller, drive);
    return MFI_STAT_OK;
}

// Unconfigured drives

// Why nothing can be started on the drive, or MFI_STAT_OK.
u32 UnlessIdle(const Drive& drive) {
    if (drive.scsiType != SCSI_DEVICE_DISK) return MFI_STAT_WRONG_DRIVE_TYPE;
    // A drive prepared for removal keeps the state unconfigured good, so the flag needs its own
    // test. It also makes a second PrepareForRemoval fail.
    if (drive.state != MR_PD_STATE_UNCONFIGURED_GOOD || drive.disabledForRemoval) {
        return MFI_STAT_WRONG_STATE;
    }
    return drive.progress.active.clear ? MFI_STAT_PD_CLEAR_IN_PROGRESS : MFI_STAT_OK;
}

// The same, for what would overwrite a foreign drive without being meant to.
u32 UnlessFree(const Drive& drive) {
    // These flags are tested before the drive type, so a foreign device that is not a disk gets
    // the wrong-state status, not the wrong-type one.
    return drive.foreign || drive.security.locked || drive.notSupported ? MFI_STAT_WRONG_STATE
                                                                        : UnlessIdle(drive);
}

u32 ReplaceMissing(Exchange& x, Drive& drive) {
    const u16 row = x.request.cmdParam.halves[1];
    // The parameter's first half names the array by its ref and the second half the row in it. The
    // row is checked against the member count before it is used as an index, and must be vacant,
    // so an occupied row is never overwritten.
    Array* array =
        FindBy(x.controller.configuration.arrays, &Array::ref, x.request.cmdParam.halves[0]);
    if (!array || row >= array->members.size() || array->members[row] != MR_PD_INVALID) {
        return MFI_STAT_INVALID_PARAMETER;
    }
    // The refusal idiom relies on MFI_STAT_OK being zero: a nonzero status is returned as it is,
    // and zero falls through to the next check.
    if (const u32 refusal = UnlessFree(drive)) return refusal;
    // An equal size is enough: for an array that uses 1000 blocks of a drive, 999 are refused and
    // 1000 accepted.
    if (drive.Blocks() < array->blocks) return MFI_STAT_DRIVE_TOO_SMALL;
    FillVacancy(x.controller, *array, row, drive);
    const DiskView disk = ViewOf(x.controller, drive);
    LogDiskEvent(x.controller, MR_EVT_PD_REPLACE_MISSING, MR_EVT_CLASS_INFO, disk,
                 "Replace missing configured for " + NameOf(disk));
    return MFI_STAT_OK;
}

u32 PrepareForRemoval(Exchange&, Drive& drive) {
    if (const u32 refusal = UnlessIdle(drive)) return refusal;
    drive.disabledForRemoval = true;
    drive.powerState = MR_PD_POWER_SPUN_DOWN;
    return Changed(drive);
}

u32 UndoPreparation(Exchange&, Drive& drive) {
    if (!drive.disabledForRemoval) return MFI_STAT_WRONG_STATE;
    drive.disabledForRemoval = false;
    drive.powerState = MR_PD_POWER_SPUN_UP;
    return Changed(drive);
}

u32 StartClear(Exchange&, Drive& drive) {
    if (const u32 refusal = UnlessFree(drive)) return refusal;
    // The whole progress record is replaced, so nothing from an earlier operation stays beside the
    // clear. UnlessIdle sees this flag and refuses a second start.
    drive.progress = {.active = {.clear = 1}};
    return Changed(drive);
}

u32 AbortClear(Exchange&, Drive& drive) {
    if (!drive.progress.active.clear) return MFI_STAT_WRONG_STATE;
    drive.progress = {};
    return Changed(drive);
}

// Conversions

u32 MakeUnconfigured(Exchange& x, Drive& drive) {
    const auto passesThrough = [](const LogicalDrive& owner) {
        return owner.config.params.characteristics.isEPD;
    };
    // A pass-through drive is released by deleting the logical drive that stands for it, whatever
    // the drive's own state. This must come before the state test below, which accepts just system
    // and unconfigured bad drives.
    if (const LogicalDrive* owner = OwnerThat(x.controller, drive, passesThrough)) {
        DeleteLogicalDrive(x.controller, owner->TargetId());
        return MFI_STAT_OK;
    }
    if (drive.state != MR_PD_STATE_SYSTEM && drive.state != MR_PD_STATE_UNCONFIGURED_BAD) {
        return MFI_STAT_WRONG_STATE;
    }
    return Become(x, drive, MR_PD_STATE_UNCONFIGURED_GOOD);
}

u32 MakeSystem(Exchange& x, Drive& drive) {
    if (const u32 refusal = UnlessFree(drive)) return refusal;
    // Being free is not enough: the allowed operations worked out for this drive on this
    // controller must include the conversion too.
    if (!AllowedOperationsOf(x.controller, drive).makeSystem) return MFI_STAT_WRONG_STATE;
    return Become(x, drive, MR_PD_STATE_SYSTEM);
}

u32 SetState(Exchange& x, Drive& drive) {
    // The first half of the parameter is the wanted state. Other states are refused here because
    // they have commands of their own, such as MakeOnline or StartRebuild.
    switch (x.request.cmdParam.halves[0]) {
        case MR_PD_STATE_UNCONFIGURED_GOOD: return MakeUnconfigured(x, drive);
        case MR_PD_STATE_SYSTEM: return MakeSystem(x, drive);
        default: return MFI_STAT_INVALID_PARAMETER;
    }
}

u32 PassThrough(Exchange& x, Drive& drive) {
    if (!x.controller.configAllowedOps.makeEPD) return MFI_STAT_INVALID_DCMD;
    if (const u32 refusal = UnlessFree(drive)) return refusal;
    // Finds the lowest free target id: with 0, 1 and 3 taken it stops at 2. The limit is tested
    // after the search, so a full range yields an id at or above the maximum and is refused.
    u32 targetId = 0;
    while (FindLogicalDrive(x.controller.configuration, targetId)) ++targetId;
    if (targetId >= MR_MAX_LOGICAL_DRIVES) return MFI_STAT_LD_MAX_CONFIGURED;
    MakePassThrough(x.controller, drive, targetId, NextOsDevice(x.machine));
    return MFI_STAT_OK;
}

// Erasing

u32 EraseInstantly(Exchange& x, Drive& drive) {
    if (!drive.ISECapable) return MFI_STAT_UNSUPPORTED_HW;
    // UnlessIdle and not UnlessFree, so a foreign or locked drive can be erased: losing its
    // contents is the purpose here.
    if (const u32 refusal = UnlessIdle(drive)) return refusal;
    const u8 fitting =
        drive.media == MR_PD_MEDIA_HDD ? MR_PD_ERASE_INSTANT_HDD : MR_PD_ERASE_INSTANT_SSD;
    // The erase type is the byte right after the drive reference that ByMailbox reads from the
    // same mailbox. It must match the medium: the hard disk type for a hard disk, the SSD type for
    // anything else.
    if (x.mailbox.bytes[sizeof(MR_PD_REF)] != fitting) return MFI_STAT_PD_ERASE_TYPE_WRONG;
    EraseDrive(drive);
    const DiskView disk = ViewOf(x.controller, drive);
    LogDiskEvent(x.controller, MR_EVT_PD_ERASE_SUCCESSFUL, MR_EVT_CLASS_INFO, disk,
                 "Erase completed on " + NameOf(disk));
    return MFI_STAT_OK;
}

// A locked drive and an unlocked one each have a command of their own; both end reprovisioned.
template <bool locked>
u32 DiscardKey(Exchange& x, Drive& drive) {
    if (!drive.security.fdeCapable) return MFI_STAT_PD_SECURITY_TYPE_WRONG;
    if (drive.security.locked != locked) return MFI_STAT_WRONG_STATE;
    // UnlessFree would refuse a locked drive, and so would make the locked variant impossible.
    if (const u32 refusal = UnlessIdle(drive)) return refusal;
    EraseDrive(drive);
    const DiskView disk = ViewOf(x.controller, drive);
    LogDiskEvent(x.controller, MR_EVT_PD_REPROVISIONED, MR_EVT_CLASS_INFO, disk,
                 "Reprovisioned " + NameOf(disk));
    return MFI_STAT_OK;
}

// These commands come with their own frame for a buffer.
constexpr DataSize kOwnFrame = EXACTLY<SL_DCMD_INPUT_T>;

// The wrapper decides where the drive reference is read from, so it must match the place where
// that request carries it. With the wrong one, the device id and sequence number would come from
// unrelated bytes.
constexpr RequestRow kRows[] = {
    {SL_START_LOCATE_PD, NO_DATA, ByReference<Locate<true>>},
    {SL_STOP_LOCATE_PD, NO_DATA, ByReference<Locate<false>>},
    {SL_MAKE_ONLINE, NO_DATA, ByReference<MakeOnline>},
    {SL_MAKE_OFFLINE, NO_DATA, ByReference<MakeOffline>},
    {SL_START_REBUILD, NO_DATA, ByReference<StartRebuild>},
    {SL_CANCEL_REBUILD, NO_DATA, ByReference<CancelRebuild>},
    {MR_DCMD_PD_COPYBACK_ABORT, NO_DATA, ByMailbox<AbortCopyback>},
    {SL_REPLACE_MISSING_PD, NO_DATA, ByReference<ReplaceMissing>},
    {SL_PREPARE_PD_FOR_REMOVAL, NO_DATA, ByReference<PrepareForRemoval>},
    {SL_UNDO_PREPARE_PD_FOR_REMOVAL, NO_DATA, ByReference<UndoPreparation>},
    {SL_FORMAT_PD, NO_DATA, ByReference<StartClear>},
    {SL_ABORT_FORMAT_PD, NO_DATA, ByReference<AbortClear>},
    {SL_SET_PD_STATE, NO_DATA, ByReference<SetState>},
    {MR_DCMD_CFG_MAKE_EPD, kOwnFrame, ByMailbox<PassThrough>, SL_DIR_NONE},
    {MR_DCMD_PD_SECURE_ERASE_START, kOwnFrame, ByMailbox<EraseInstantly>, SL_DIR_NONE},
    {MR_DCMD_PD_RECOVER_LOCKED, NO_DATA, ByMailbox<DiscardKey<true>>},
    {MR_DCMD_PD_REPROVISION, NO_DATA, ByMailbox<DiscardKey<false>>},
};

}  // namespace

RequestRows DriveCommands() { return kRows; }

}  // namespace standin
