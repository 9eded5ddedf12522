// The operations that a physical disk offers.
#include "platform/host/disk_masks.h"
#include "platform/host/objects.h"
#include "sasmok/core/bits.h"
#include "sasmok/models/properties.h"
#include "sasmok/properties/device_values.h"
#include "sasmok/properties/disk_rules.h"

namespace sasmok {
namespace {

constexpr u32 kSpareMethods = DISK_ASSIGN_GLOBAL_SPARE | DISK_UNASSIGN_GLOBAL_SPARE;
constexpr u32 kMemberMethods = DISK_REBUILD | DISK_MAKE_OFFLINE | DISK_MAKE_ONLINE |
                               DISK_CANCEL_REBUILD | DISK_START_COPYBACK | DISK_CANCEL_COPYBACK;
constexpr u32 kClearMethods = DISK_CLEAR | DISK_CANCEL_CLEAR;

bool PredictsFailure(const DiskFacts& disk) {
    return (DiskAttributes(disk) & ATTRIB_DISK_PREDICTIVE_FAILURE) != 0;
}

bool CanBeErased(const DiskFacts& disk) {
    const MR_PD_INFO& info = disk.info;
    const bool instantly = info.properties.ISECapable && !info.security.fdeCapable &&
                           info.fwState == MR_PD_STATE_UNCONFIGURED_GOOD &&
                           info.allowedOps.startSecureEraseNonSED;
    const bool unused = !disk.type().inVD && !info.properties.isEPD && !disk.IsSpare();
    return instantly || (disk.securityCapable && info.security.locked) ||
           (unused && info.allowedOps.reprovision);
}

bool CanBecomeNonRaid(const DiskFacts& disk) {
    return (MODELS_CONVERT_TO_NONRAID.Contains(disk.model) && !disk.hbaPersonality) ||
           (MODELS_JBOD_CONVERSION.Contains(disk.model) && disk.jbodSupported &&
            disk.jbodEnabled) ||
           OffersPassThrough(disk);
}

u32 UnconfiguredMethods(const DiskFacts& disk) {
    return BitsIf(!PredictsFailure(disk), DISK_ASSIGN_GLOBAL_SPARE) |
           BitsIf(ShowsClearing(disk.model), DISK_CLEAR) |
           BitsIf(disk.SelfEncrypting() && disk.securityCapable, DISK_SECURE_ERASE) |
           BitsIf(CanBecomeNonRaid(disk), DISK_CONVERT_TO_NON_RAID);
}

u32 MethodsOfFirmwareState(const DiskFacts& disk) {
    const std::optional<u16> state = DecidingFirmwareState(disk);
    if (!state) return 0;
    switch (*state) {
        case MR_PD_STATE_UNCONFIGURED_GOOD: return UnconfiguredMethods(disk);
        case MR_PD_STATE_HOT_SPARE:
            return BitsIf(disk.type().isGlobalSpare, DISK_UNASSIGN_GLOBAL_SPARE);
        case MR_PD_STATE_OFFLINE:
            return DISK_REBUILD | BitsIf(disk.redundant && disk.driveState != MR_LD_STATE_OFFLINE,
                                         DISK_MAKE_ONLINE);
        case MR_PD_STATE_REBUILD: return DISK_CANCEL_REBUILD;
        case MR_PD_STATE_ONLINE:
            return BitsIf(disk.redundant && !disk.offlineRefused, DISK_MAKE_OFFLINE);
        case MR_PD_STATE_COPYBACK: return DISK_CANCEL_COPYBACK;
        case MR_PD_STATE_SYSTEM: return BitsIf(!disk.hbaPersonality, DISK_CONVERT_TO_RAID);
        default: return 0;
    }
}

u32 StandardMethods(const DiskFacts& disk) {
    if (disk.beingAdded) return 0;
    const bool clearing = BasicHealth(disk).state == SS_STATE_CLEARING;
    return MethodsOfFirmwareState(disk) | BitsIf(CanBeErased(disk), DISK_SECURE_ERASE) |
           BitsIf(clearing && !disk.type().inVD, DISK_CANCEL_CLEAR) |
           BitsIf(disk.info.allowedOps.startCopyBack, DISK_START_COPYBACK);
}

// All that integrated RAID can do with a disk is make it a spare, and release it again.
u32 IntegratedRaidMethods(const DiskFacts& disk) {
    if (disk.type().isGlobalSpare) return DISK_UNASSIGN_GLOBAL_SPARE;
    const bool unused = !disk.type().inVD && !disk.type().isForeign;
    const bool sound = BasicHealth(disk).state != SS_STATE_FAILED && !PredictsFailure(disk);
    return BitsIf(unused && sound && disk.info.allowedOps.makeSpare, DISK_ASSIGN_GLOBAL_SPARE);
}

}  // namespace

bool OffersPassThrough(const DiskFacts& disk) {
    if (DecidingFirmwareState(disk) != MR_PD_STATE_UNCONFIGURED_GOOD) return false;
    const bool lacksJbod = MODELS_JBOD_CONVERSION.Contains(disk.model) && !disk.jbodSupported;
    return disk.passThroughAllowed && (lacksJbod || MODELS_EPD_PROPERTY.Contains(disk.model));
}

u32 CurrentDiskMethods(const DiskFacts& disk) {
    // These two change nothing, so a lockdown leaves them.
    const u32 harmless =
        BitsIf(disk.InEnclosure(), DISK_LOCATE) |
        BitsIf(BusProtocolOf(disk.info) == SS_BUS_PCIE, DISK_EXPORT_RELIABILITY_LOG);
    if (disk.lockdown) return harmless;
    if (MODELS_LEGACY_HBA.Contains(disk.model)) return harmless | IntegratedRaidMethods(disk);
    return harmless | StandardMethods(disk);
}

u32 SupportedDiskMethods(const DiskFacts& disk) {
    if (MODELS_LEGACY_HBA.Contains(disk.model)) {
        return DISK_LOCATE | BitsIf(!disk.hbaPersonality, kSpareMethods);
    }
    if (MODELS_NONRAID_DISKS.Contains(disk.model)) return DISK_LOCATE;
    return DISK_LOCATE | kSpareMethods | kMemberMethods |
           BitsIf(!MODELS_DISK_METHODS_NO_CLEAR.Contains(disk.model), kClearMethods);
}

}  // namespace sasmok
