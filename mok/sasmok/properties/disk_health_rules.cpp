// A physical disk's state, status and attributes.
#include <algorithm>

#include "platform/host/codes.h"
#include "platform/host/disk_masks.h"
#include "platform/host/objects.h"
#include "sasmok/models/properties.h"
#include "sasmok/properties/disk_rules.h"

namespace sasmok {
namespace {

constexpr DiskHealth kFailed{SS_STATE_FAILED, SS_HEALTH_CRITICAL};

// The first match wins, so the order of the tests is the order of precedence: a disk that is both
// unsupported and foreign is shown as unsupported. An empty result leaves the decision to the
// firmware state.
std::optional<DiskHealth> OverridingHealth(const DiskFacts& disk) {
    const MR_PD_INFO& info = disk.info;
    if (info.notSupported) {
        if (info.fwState == MR_PD_STATE_UNCONFIGURED_BAD) return kFailed;
        return DiskHealth{SS_STATE_UNSUPPORTED, SS_HEALTH_NON_CRITICAL};
    }
    // A disk with no usable size counts as failed whatever its firmware state says, and this is
    // tested before foreign, clearing and removal.
    if (info.coercedSize == 0) return kFailed;
    // Either source is enough: the configuration data on the disk or its security record.
    if (disk.type().isForeign || info.security.foreign) {
        return DiskHealth{SS_STATE_FOREIGN, SS_HEALTH_NON_CRITICAL};
    }
    if (info.disabledForRemoval)
        return DiskHealth{SS_STATE_PREPARED_FOR_REMOVAL, SS_HEALTH_UNKNOWN};
    // On models that do not show clearing, the disk falls through and its firmware state decides.
    if (info.progInfo.active.clear && ShowsClearing(disk.model)) {
        return DiskHealth{SS_STATE_CLEARING, SS_HEALTH_NORMAL};
    }
    return std::nullopt;
}

DiskHealth HealthOfFirmwareState(const DiskFacts& disk) {
    const bool nonRaid = MODELS_UNCONFIGURED_AS_NONRAID.Contains(disk.model);
    // This changes only the state. An offline or failed disk is critical with or without it.
    const bool incompatible =
        disk.info.unusableInCurrentConfig && MODELS_NONRAID_DISKS.Contains(disk.model);
    switch (disk.info.fwState) {
        case MR_PD_STATE_UNCONFIGURED_GOOD:
            return {nonRaid ? SS_STATE_NON_RAID : SS_STATE_READY, SS_HEALTH_NORMAL};
        case MR_PD_STATE_UNCONFIGURED_BAD: return kFailed;
        case MR_PD_STATE_HOT_SPARE: return {SS_STATE_READY, SS_HEALTH_NORMAL};
        case MR_PD_STATE_OFFLINE:
            return {incompatible ? SS_STATE_INCOMPATIBLE : SS_STATE_OFFLINE, SS_HEALTH_CRITICAL};
        case MR_PD_STATE_FAILED:
            return {incompatible ? SS_STATE_INCOMPATIBLE : SS_STATE_FAILED, SS_HEALTH_CRITICAL};
        case MR_PD_STATE_REBUILD: return {SS_STATE_REBUILDING, SS_HEALTH_NORMAL};
        case MR_PD_STATE_ONLINE: return {SS_STATE_ONLINE, SS_HEALTH_NORMAL};
        case MR_PD_STATE_COPYBACK: return {SS_STATE_COPYBACK, SS_HEALTH_NORMAL};
        case MR_PD_STATE_SYSTEM: return {SS_STATE_NON_RAID, SS_HEALTH_NORMAL};
        // An unlisted code gives state 0. A clear can still be running here only on models for
        // which ShowsClearing is false, and then it shows in the status alone.
        default: return {0, disk.info.progInfo.active.clear ? SS_HEALTH_NORMAL : SS_HEALTH_UNKNOWN};
    }
}

// Uses BasicHealth because HealthWithWarnings itself asks for predictions, which come back here;
// using it would recurse without end.
bool Failed(const DiskFacts& disk) { return BasicHealth(disk).state == SS_STATE_FAILED; }

// Adapters count no predictions. There the health monitor asks the drive and sets the attribute.
bool FirmwarePredictsFailure(const DiskFacts& disk) {
    return !MODELS_NONRAID_DISKS.Contains(disk.model) && disk.info.predFailCount != 0 &&
           !Failed(disk);
}

u32 CarriedAttributes(const DiskFacts& disk) {
    // Here the whole stored word is the starting point. Bits that no later step sets or clears
    // survive from one reading to the next.
    if (disk.firstDiscovery || !MODELS_NONRAID_DISKS.Contains(disk.model))
        return disk.storedAttributes;
    // An adapter's disk keeps only what its firmware cannot tell.
    return disk.storedAttributes & ATTRIB_DISK_PREDICTIVE_FAILURE;
}

// With(0b0101, 0b0010, true) gives 0b0111, and With(0b0101, 0b0001, false) gives 0b0100.
constexpr u32 With(u32 word, u32 bits, bool set) { return set ? word | bits : word & ~bits; }

u32 WithRole(u32 word, const DiskFacts& disk) {
    word = With(word, ATTRIB_DISK_DEDICATED_SPARE, disk.type().isSpare);
    word = With(word, ATTRIB_DISK_GLOBAL_SPARE, disk.type().isGlobalSpare);
    word = With(word, ATTRIB_DISK_MEMBER, disk.member);
    if (disk.member) {
        return disk.protectionInformation ? word | ATTRIB_DISK_PROTECTION_INFORMATION : word;
    }
    if (MODELS_NO_CONFIGURATION.Contains(disk.model) ||
        (MODELS_NONRAID_BIT_EXCEPT_TEB.Contains(disk.model) && !disk.teb)) {
        word |= ATTRIB_DISK_NON_RAID;
    }
    // Reached only by a disk that is no member, so one that has left its virtual disk loses a
    // protection bit carried over from earlier.
    return word & ~ATTRIB_DISK_PROTECTION_INFORMATION;
}

u32 WithPassThrough(u32 word, const DiskFacts& disk) {
    // There are three outcomes: a disk that is offered the conversion loses the bit, one already
    // online as pass-through gains it, and any other keeps what was carried.
    if (OffersPassThrough(disk)) return word & ~ATTRIB_DISK_PASS_THROUGH;
    return IsOnlinePassThrough(disk) ? word | ATTRIB_DISK_PASS_THROUGH : word;
}

u32 WithSecurity(u32 word, const DiskFacts& disk) {
    const MR_PD_SECURITY& security = disk.info.security;
    word = With(word, ATTRIB_DISK_SELF_ENCRYPTING, disk.SelfEncrypting());
    // For a disk that does not encrypt itself, the secured bit stays as it was carried.
    if (disk.SelfEncrypting()) word = With(word, ATTRIB_DISK_SECURED, security.secured);
    return With(word, ATTRIB_DISK_LOCKED_FOREIGN, security.foreign && security.locked);
}

u32 WithCertification(u32 word, const DiskFacts& disk) {
    if (!MODELS_CERTIFICATION.Contains(disk.model)) return word;
    if (disk.info.notCertified) word |= ATTRIB_DISK_NOT_CERTIFIED;
    // Set for certified disks too, so that a clear not-certified bit can be told from a disk whose
    // certification was never judged.
    return word | ATTRIB_DISK_CERTIFICATION_KNOWN;
}

// The alert for a prediction found at the start is the walk's, once the disk is in the store.
u32 WithPrediction(u32 word, const DiskFacts& disk) {
    if (FirmwarePredictsFailure(disk)) word |= ATTRIB_DISK_PREDICTIVE_FAILURE;
    // Tests the word and not the firmware's count, so a prediction that the health monitor stored
    // for an adapter's disk counts as well.
    if ((word & ATTRIB_DISK_PREDICTIVE_FAILURE) && disk.reportsAlertsOnStart && !Failed(disk)) {
        word |= ATTRIB_DISK_PREDICTED_AT_START;
    }
    return word;
}

}  // namespace

bool ShowsClearing(u32 model) {
    return !MODELS_CLEAR_STATUS_ONLY.Contains(model) &&
           !MODELS_CLEAR_WITHOUT_CANCEL.Contains(model);
}

std::optional<u16> DecidingFirmwareState(const DiskFacts& disk) {
    if (OverridingHealth(disk)) return std::nullopt;
    return disk.info.fwState;
}

DiskHealth BasicHealth(const DiskFacts& disk) {
    // The firmware state is evaluated even when an override wins. That is harmless because
    // HealthOfFirmwareState only reads the facts.
    return OverridingHealth(disk).value_or(HealthOfFirmwareState(disk));
}

DiskHealth HealthWithWarnings(const DiskFacts& disk) {
    const u32 attributes = DiskAttributes(disk);
    const bool predicted = MODELS_NONRAID_DISKS.Contains(disk.model)
                               ? (attributes & ATTRIB_DISK_PREDICTIVE_FAILURE) != 0
                               : FirmwarePredictsFailure(disk);
    const bool uncertified = (attributes & ATTRIB_DISK_NOT_CERTIFIED) &&
                             disk.certification != CertificationPolicy::Ignore;

    // A warning never makes a disk look better than it is.
    DiskHealth health = BasicHealth(disk);
    // This relies on the SS_HEALTH values rising with severity: normal becomes non-critical, and
    // critical stays critical.
    if (predicted || uncertified) health.status = std::max(health.status, SS_HEALTH_NON_CRITICAL);
    return health;
}

bool IsOnlinePassThrough(const DiskFacts& disk) {
    // Depends on offlineRefused, so the answer can change once AskAboutFirmwareState has run.
    return DecidingFirmwareState(disk) == MR_PD_STATE_ONLINE && disk.info.properties.isEPD &&
           !disk.offlineRefused;
}

// Nothing is cached. The word is rebuilt from the facts on each call, so a call made after a fact
// has changed can give a different word.
u32 DiskAttributes(const DiskFacts& disk) {
    u32 word = With(CarriedAttributes(disk), ATTRIB_DISK_IN_ENCLOSURE, disk.InEnclosure());
    word = WithRole(word, disk);
    word = WithPassThrough(word, disk);
    word = WithSecurity(word, disk);
    word = WithCertification(word, disk);
    return WithPrediction(word, disk);
}

// At most one alert is returned, and the first match wins. An unsupported drive on a listed model
// is reported as unsupported even under the Alert policy, and a disk without the not-certified
// attribute gives no alert here.
std::optional<u32> CertificationAlert(const DiskFacts& disk) {
    if (!(DiskAttributes(disk) & ATTRIB_DISK_NOT_CERTIFIED)) return std::nullopt;
    if (disk.info.notSupported && MODELS_UNSUPPORTED_DRIVE_ALERT.Contains(disk.model)) {
        return SS_ALERT_ARRAY_DISK_NOT_SUPPORTED;
    }
    if (disk.certification == CertificationPolicy::Alert) return SS_ALERT_ARRAY_DISK_NOT_CERTIFIED;
    // A predicted failure holds this alert back.
    if (disk.unsupportedSsd && !FirmwarePredictsFailure(disk)) return SS_ALERT_SSD_NOT_SUPPORTED;
    return std::nullopt;
}

}  // namespace sasmok
