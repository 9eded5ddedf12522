// Which operations a virtual disk supports, and which of them are allowed now.
#include "platform/host/disk_masks.h"
#include "sasmok/core/bits.h"
#include "sasmok/models/properties.h"
#include "sasmok/properties/virtual_disk_rules.h"

namespace sasmok {
namespace {

// One firmware permission, startFGI, grants both kinds together. NeverAllowed can still take the
// fast one away and leave the full one.
constexpr u32 kInitialize = VDISK_FAST_INITIALIZE | VDISK_FULL_INITIALIZE;
constexpr u32 kStorelibMethods = VDISK_RECONFIGURE | VDISK_DELETE | VDISK_CHECK_CONSISTENCY |
                                 VDISK_RENAME | VDISK_CANCEL_CHECK_CONSISTENCY |
                                 VDISK_CANCEL_INITIALIZE | VDISK_CHANGE_POLICY | kInitialize;
constexpr u32 kDoubleParityLevels = SS_RAID6 | SS_RAID60;
constexpr u32 kRedundantLevels =
    SS_RAID1 | SS_RAID5 | SS_RAID10 | SS_RAID50 | SS_RAID1E | kDoubleParityLevels;

// Supported and Upkeep both ask this. For a storelib drive the delete bit already comes with
// kStorelibMethods, so in Supported the answer matters only for the TEB mode and the legacy HBA
// models.
bool CanDelete(const VirtualDiskFacts& drive) {
    return drive.onStorelib || drive.tebMode || MODELS_LEGACY_HBA.Contains(drive.model);
}

// `level` holds one SS_RAID bit, so the AND tests whether that level is in the set. A level of 0
// or one outside the set takes no spares.
bool TakesSpares(const VirtualDiskFacts& drive) {
    return drive.onStorelib && (drive.level & kRedundantLevels) != 0;
}

// What both masks have, whatever the drive is doing.
u32 AlwaysAllowed(const VirtualDiskFacts& drive) {
    return BitsIf(drive.members.canBlink, VDISK_LOCATE) |
           BitsIf(drive.params().isSSCD, VDISK_RESIZE_SSD_CACHE);
}

// What neither mask has, for this kind of drive.
u32 NeverAllowed(const VirtualDiskFacts& drive) {
    const bool protectedDoubleParity =
        (drive.level & kDoubleParityLevels) != 0 && drive.params().piType != MR_LD_PI_NONE;
    // A RAID 6 or RAID 60 drive with protection information loses only the fast initialisation,
    // and only on the listed models; the full one stays. A cache drive loses reconfiguring and
    // policy changes even where Supported or Settings grants them.
    return BitsIf(protectedDoubleParity && MODELS_VD_PI_RULE.Contains(drive.model),
                  VDISK_FAST_INITIALIZE) |
           BitsIf(drive.params().isSSCD, VDISK_RECONFIGURE | VDISK_CHANGE_POLICY);
}

u32 Supported(const VirtualDiskFacts& drive) {
    // The terms overlap on purpose: bits are ORed, so a delete granted by two of them is still one
    // bit. Off storelib a drive is left with what its model, its controller's mode and copyback
    // bring.
    return BitsIf(drive.onStorelib, kStorelibMethods) |  //
           BitsIf(CanDelete(drive), VDISK_DELETE) |
           BitsIf(MODELS_NONRAID_DISKS.Contains(drive.model), VDISK_CHANGE_POLICY) |
           BitsIf(MODELS_VD_SECURITY.Contains(drive.model), VDISK_SECURE | VDISK_CLEAR_BAD_BLOCKS) |
           BitsIf(TakesSpares(drive), VDISK_DEDICATED_SPARES | VDISK_CANCEL_BACKGROUND_INIT) |
           BitsIf(drive.copybackEnabled, VDISK_REPLACE_MEMBER);
}

// The long operations, none of which starts during a background initialisation.
u32 Startable(const VirtualDiskFacts& drive, u64 state) {
    // The firmware's own permissions are not consulted in this case, so a grant that it still
    // reports has no effect.
    if (drive.info.progInfo.active.bgi) return 0;
    const MR_LD_ALLOWED_OPS& allowed = drive.allowed;
    // Ready means more than optimal here: HealthOf gives another state while an operation runs or
    // when the bad block table is full. An optimal drive under a consistency check has the state
    // of checking, so it cannot be reconfigured even if startRecon is set.
    const bool canGrow = state == SS_STATE_READY && drive.level != SS_RAID1E;
    return BitsIf(allowed.startRecon && canGrow, VDISK_RECONFIGURE) |
           BitsIf(allowed.startCC && drive.onStorelib, VDISK_CHECK_CONSISTENCY) |
           BitsIf(allowed.startFGI, kInitialize);
}

u32 Cancellable(const VirtualDiskFacts& drive) {
    if (!drive.onStorelib) return 0;
    const auto& running = drive.info.progInfo.active;
    // A check and a foreground initialisation need both the running flag and the firmware's
    // consent to stop. For a background initialisation the running flag alone decides. A
    // reconstruction has no bit here, as it cannot be cancelled through this mask.
    return BitsIf(running.cc && drive.allowed.stopCC, VDISK_CANCEL_CHECK_CONSISTENCY) |
           BitsIf(running.fgi && drive.allowed.stopFGI, VDISK_CANCEL_INITIALIZE) |
           BitsIf(running.bgi, VDISK_CANCEL_BACKGROUND_INIT);
}

u32 Settings(const VirtualDiskFacts& drive, u64 state) {
    // Reconstruction is read from its flag, not from `state`, because RunningState reports a check
    // or an initialisation ahead of it and the state could hide it.
    if (state == SS_STATE_FAILED || drive.info.progInfo.active.recon) return 0;
    const bool editable = !drive.params().characteristics.isEPD;
    // Spares do not depend on `editable`, so a pass-through drive is barred only from a new name
    // and new policies. Policy changes do not ask for storelib either, which lets other drives
    // have them.
    return BitsIf(TakesSpares(drive), VDISK_DEDICATED_SPARES) |
           BitsIf(editable && drive.onStorelib, VDISK_RENAME) |
           BitsIf(editable && !MODELS_VD_FIXED_POLICIES.Contains(drive.model), VDISK_CHANGE_POLICY);
}

u32 Upkeep(const VirtualDiskFacts& drive) {
    // The model and the firmware must both agree. A drive marked isEPD needs a local key on the
    // controller as well; for other drives the key is not looked at.
    const bool canSecure = MODELS_VD_SECURITY.Contains(drive.model) && drive.allowed.secure &&
                           (drive.hasLocalKey || !drive.params().characteristics.isEPD);
    return BitsIf(drive.allowed.deleteLD && CanDelete(drive), VDISK_DELETE) |
           BitsIf(canSecure, VDISK_SECURE) |  //
           BitsIf(HasBadBlocks(drive), VDISK_CLEAR_BAD_BLOCKS) |
           BitsIf(drive.copybackEnabled && drive.members.canCopyBack, VDISK_REPLACE_MEMBER);
}

// A locked-down system may still locate a drive, and either start or cancel a check.
u32 UnderLockdown(u32 current) {
    // The result is ANDed with `current`, so lockdown can only remove bits. With locate, check and
    // delete allowed, locate and check remain. If starting a check is not allowed, cancelling one
    // remains, provided it was allowed before.
    const bool canCheck = (current & VDISK_CHECK_CONSISTENCY) != 0;
    return current &
           (VDISK_LOCATE | (canCheck ? VDISK_CHECK_CONSISTENCY : VDISK_CANCEL_CHECK_CONSISTENCY));
}

}  // namespace

VirtualDiskMethods MethodsOf(const VirtualDiskFacts& drive) {
    const auto forThisKind = [&](u32 mask) {
        // The bits are added first and removed last, so NeverAllowed wins over every source of a
        // bit. Passing both masks through here keeps the two in step on these rules.
        return (mask | AlwaysAllowed(drive)) & ~NeverAllowed(drive);
    };
    const u64 state = HealthOf(drive).state;
    const u32 current = forThisKind(Startable(drive, state) | Cancellable(drive) |
                                    Settings(drive, state) | Upkeep(drive));
    // Lockdown narrows only the current mask; the supported one still tells what the drive could
    // do without it.
    return {forThisKind(Supported(drive)), drive.lockdown ? UnderLockdown(current) : current};
}

}  // namespace sasmok
