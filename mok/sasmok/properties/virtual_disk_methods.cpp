// Which operations a virtual disk supports, and which of them are allowed now.
#include "platform/host/disk_masks.h"
#include "sasmok/models/properties.h"
#include "sasmok/properties/virtual_disk_rules.h"

namespace sasmok {
namespace {

constexpr u32 kInitialize = VDISK_FAST_INITIALIZE | VDISK_FULL_INITIALIZE;
constexpr u32 kStorelibMethods = VDISK_RECONFIGURE | VDISK_DELETE | VDISK_CHECK_CONSISTENCY |
                                 VDISK_RENAME | VDISK_CANCEL_CHECK_CONSISTENCY |
                                 VDISK_CANCEL_INITIALIZE | VDISK_CHANGE_POLICY | kInitialize;
constexpr u32 kDoubleParityLevels = SS_RAID6 | SS_RAID60;
constexpr u32 kRedundantLevels =
    SS_RAID1 | SS_RAID5 | SS_RAID10 | SS_RAID50 | SS_RAID1E | kDoubleParityLevels;

constexpr u32 When(bool condition, u32 bits) { return condition ? bits : 0; }

bool CanDelete(const VirtualDiskFacts& drive) {
    return drive.onStorelib || drive.tebMode || MODELS_LEGACY_HBA.Contains(drive.model);
}

bool TakesSpares(const VirtualDiskFacts& drive) {
    return drive.onStorelib && (drive.level & kRedundantLevels) != 0;
}

// What both masks have, whatever the drive is doing.
u32 AlwaysAllowed(const VirtualDiskFacts& drive) {
    return When(drive.members.canBlink, VDISK_LOCATE) |
           When(drive.params().isSSCD, VDISK_RESIZE_SSD_CACHE);
}

// What neither mask has, for this kind of drive.
u32 NeverAllowed(const VirtualDiskFacts& drive) {
    const bool protectedDoubleParity =
        (drive.level & kDoubleParityLevels) != 0 && drive.params().piType != MR_LD_PI_NONE;
    return When(protectedDoubleParity && MODELS_VD_PI_RULE.Contains(drive.model),
                VDISK_FAST_INITIALIZE) |
           When(drive.params().isSSCD, VDISK_RECONFIGURE | VDISK_CHANGE_POLICY);
}

u32 Supported(const VirtualDiskFacts& drive) {
    return When(drive.onStorelib, kStorelibMethods) |  //
           When(CanDelete(drive), VDISK_DELETE) |
           When(MODELS_NONRAID_DISKS.Contains(drive.model), VDISK_CHANGE_POLICY) |
           When(MODELS_VD_SECURITY.Contains(drive.model), VDISK_SECURE | VDISK_CLEAR_BAD_BLOCKS) |
           When(TakesSpares(drive), VDISK_DEDICATED_SPARES | VDISK_CANCEL_BACKGROUND_INIT) |
           When(drive.copybackEnabled, VDISK_REPLACE_MEMBER);
}

// The long operations, none of which starts during a background initialisation.
u32 Startable(const VirtualDiskFacts& drive, u64 state) {
    if (drive.info.progInfo.active.bgi) return 0;
    const MR_LD_ALLOWED_OPS& allowed = drive.allowed;
    const bool canGrow = state == SS_STATE_READY && drive.level != SS_RAID1E;
    return When(allowed.startRecon && canGrow, VDISK_RECONFIGURE) |
           When(allowed.startCC && drive.onStorelib, VDISK_CHECK_CONSISTENCY) |
           When(allowed.startFGI, kInitialize);
}

u32 Cancellable(const VirtualDiskFacts& drive) {
    if (!drive.onStorelib) return 0;
    const auto& running = drive.info.progInfo.active;
    return When(running.cc && drive.allowed.stopCC, VDISK_CANCEL_CHECK_CONSISTENCY) |
           When(running.fgi && drive.allowed.stopFGI, VDISK_CANCEL_INITIALIZE) |
           When(running.bgi, VDISK_CANCEL_BACKGROUND_INIT);
}

u32 Settings(const VirtualDiskFacts& drive, u64 state) {
    if (state == SS_STATE_FAILED || drive.info.progInfo.active.recon) return 0;
    const bool editable = !drive.params().characteristics.isEPD;
    return When(TakesSpares(drive), VDISK_DEDICATED_SPARES) |
           When(editable && drive.onStorelib, VDISK_RENAME) |
           When(editable && !MODELS_VD_FIXED_POLICIES.Contains(drive.model), VDISK_CHANGE_POLICY);
}

u32 Upkeep(const VirtualDiskFacts& drive) {
    const bool canSecure = MODELS_VD_SECURITY.Contains(drive.model) && drive.allowed.secure &&
                           (drive.hasLocalKey || !drive.params().characteristics.isEPD);
    return When(drive.allowed.deleteLD && CanDelete(drive), VDISK_DELETE) |
           When(canSecure, VDISK_SECURE) |  //
           When(HasBadBlocks(drive), VDISK_CLEAR_BAD_BLOCKS) |
           When(drive.copybackEnabled && drive.members.canCopyBack, VDISK_REPLACE_MEMBER);
}

// A locked-down system may still locate a drive, and either start or cancel a check.
u32 UnderLockdown(u32 current) {
    const bool canCheck = (current & VDISK_CHECK_CONSISTENCY) != 0;
    return current &
           (VDISK_LOCATE | (canCheck ? VDISK_CHECK_CONSISTENCY : VDISK_CANCEL_CHECK_CONSISTENCY));
}

}  // namespace

VirtualDiskMethods MethodsOf(const VirtualDiskFacts& drive) {
    const auto forThisKind = [&](u32 mask) {
        return (mask | AlwaysAllowed(drive)) & ~NeverAllowed(drive);
    };
    const u64 state = HealthOf(drive).state;
    const u32 current = forThisKind(Startable(drive, state) | Cancellable(drive) |
                                    Settings(drive, state) | Upkeep(drive));
    return {forThisKind(Supported(drive)), drive.lockdown ? UnderLockdown(current) : current};
}

}  // namespace sasmok
