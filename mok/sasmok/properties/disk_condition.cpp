// Asks what the rules still need to know about a disk, and publishes what they decide.
#include "platform/host/codes.h"
#include "platform/host/disk_masks.h"
#include "sasmok/core/log.h"
#include "sasmok/core/progress.h"
#include "sasmok/core/state_word.h"
#include "sasmok/models/properties.h"
#include "sasmok/properties/config_queries.h"
#include "sasmok/properties/controller_queries.h"
#include "sasmok/properties/disk_reading.h"
#include "sasmok/properties/drive_health.h"

namespace sasmok {
namespace {

// The key id tells the administrator which passphrase unlocks the disk.
void DescribeForeignKey(DiskReading& disk) {
    const MR_PD_SECURITY& security = disk.facts.info.security;
    if (!security.foreign) return;
    DebugPrint("SASMOK:GetAdiskProps: array disk secured and foreign");
    // Only a disk that is both foreign and locked is asked for its key id.
    if (!security.locked) return;
    DebugPrint("SASMOK:GetAdiskProps: array disk secured, foreign and locked");
    KeyId keyId;
    const u32 status = getSecurityKeyID(&keyId, false, disk.address.deviceId, disk.address.ctrlId);
    // A failed query or an empty id leaves the property out instead of publishing an empty string.
    if (status == MFI_STAT_OK && keyId.text[0] != '\0') {
        PutTextField(disk.set, SSPROP_SECURITY_KEY_ID_STRING, keyId.text);
    }
}

// Refreshes jbodEnabled from the controller's defaults. ReadControllerInfo sets jbodSupported, so
// it has to run first for its answer to count here. When the query fails, jbodEnabled keeps the
// value it had.
void AskAboutJbod(DiskReading& disk) {
    DiskFacts& facts = disk.facts;
    if (!MODELS_JBOD_CONVERSION.Contains(facts.model) || !facts.jbodSupported) return;
    MR_MFC_DEFAULTS defaults;
    if (getMFCDefaults(disk.set, disk.address.ctrlId, &defaults) == SS_STATUS_SUCCESS) {
        facts.jbodEnabled = defaults.enableJBOD;
    } else {
        DebugPrint("SASMOK:GetAdiskProps(), not able to get details from MFC defaults");
    }
}

// Taking the disk offline must not cost its virtual disk's data.
bool OfflineRefused(const DiskReading& disk) {
    if (!disk.facts.redundant) return false;
    // A virtual disk that is not optimal may have spent its redundancy already, so the disk's span
    // decides: one offline drive in it is enough to refuse. Reconstruction is looked at only for
    // an optimal virtual disk.
    if (disk.facts.driveState != MR_LD_STATE_OPTIMAL) {
        if (!DoesSpanAlreadyHaveOfflineDrives(disk.set, disk.Config())) return false;
        DebugPrint("SASMOK:GetAdiskProps: offline not allowed, one/more drives already offline");
        return true;
    }
    if (MODELS_NONRAID_DISKS.Contains(disk.facts.model)) return false;
    // The status of the query is not looked at, so this starting value is the answer unless the
    // query reports a reconstruction.
    bool reconfiguring = false;
    IsReconstruction(disk.set, &reconfiguring, nullptr, nullptr, nullptr, *disk.walk);
    if (reconfiguring)
        DebugPrint("SASMOK:GetAdiskProps: offline not allowed, parent is reconfiguring");
    return reconfiguring;
}

// The state is empty when something overrides it, and an empty optional equals no state, so a
// foreign disk that the firmware calls online is asked nothing. The answer in offlineRefused feeds
// IsOnlinePassThrough, and through it the attributes, so this has to run before either is used.
void AskAboutFirmwareState(DiskReading& disk) {
    const std::optional<u16> state = DecidingFirmwareState(disk.facts);
    if (state == MR_PD_STATE_UNCONFIGURED_GOOD) AskAboutJbod(disk);
    if (state == MR_PD_STATE_ONLINE) disk.facts.offlineRefused = OfflineRefused(disk);
}

// The policy changes only for the exact word "yes" or for text that begins with "no". Any other
// setting leaves the certification fact as it was.
void AskAboutCertification(DiskFacts& facts) {
    if (!(DiskAttributes(facts) & ATTRIB_DISK_NOT_CERTIFIED)) return;
    const std::string setting = NonCertifiedDriveSetting();
    if (setting == "yes") facts.certification = CertificationPolicy::Alert;
    if (setting.starts_with("no")) facts.certification = CertificationPolicy::Ignore;
}

// The configuration names such a disk only once the reconstruction is over.
void AskAboutReconstruction(DiskReading& disk) {
    if (MODELS_NONRAID_DISKS.Contains(disk.facts.model)) return;
    bool adding = false;
    u32 targetId = 0;
    const u32 status = IsReconstruction(disk.set, nullptr, &adding, nullptr, &targetId, *disk.walk);
    if (status != SS_STATUS_SUCCESS || !adding) return;
    // BasicHealth is asked, not the raw firmware state, so a disk that is foreign or prepared for
    // removal is not linked even if its firmware says online.
    if (BasicHealth(disk.facts).state != SS_STATE_ONLINE) return;
    DebugPrint("SASMOK:GetAdiskProps: drive is being newly added via a reconstruction...");
    disk.facts.beingAdded = true;
    LinkToDrive(disk, targetId);
}

void ReportFaults(const DiskReading& disk) {
    // The two checks are independent, and one disk can post two alerts. An uncertified,
    // unsupported disk in the unconfigured bad state is also a failed one.
    if (const std::optional<u32> alert = CertificationAlert(disk.facts)) {
        if (alert == SS_ALERT_ARRAY_DISK_NOT_SUPPORTED) {
            DebugPrint("SASMOK:GetAdiskProps: alert on detecting an unsupported drive");
        }
        PostStartupAlert(disk, *alert);
    }
    if (BasicHealth(disk.facts).state == SS_STATE_FAILED) {
        PostStartupAlert(disk, SS_ALERT_ARRAY_DISK_FAILED);
    }
}

void LogFirmwareState(const DiskFacts& facts) {
    const std::optional<u16> state = DecidingFirmwareState(facts);
    if (!state) return;
    DebugPrint("SASMOK:GetAdiskProps: array disk state %X", u32{*state});
    const u64 published = BasicHealth(facts).state;
    // HealthOfFirmwareState gives 0 for a code it does not list. Overridden disks have already
    // returned above, so 0 can mean nothing else here.
    if (published == 0) {
        DebugPrint("SASMOK:GetAdiskProps: unrecognized array disk state %X", u32{*state});
    } else if (published == SS_STATE_INCOMPATIBLE) {
        // Only the offline and failed firmware states can lead to the incompatible state, so
        // whatever is not offline here is failed.
        DebugPrint(state == MR_PD_STATE_OFFLINE ? "SASMOK:GetAdiskProps:unusableInCurrentConfig is "
                                                  "set(OFFLINE), drive incompatiable"
                                                : "SASMOK:GetAdiskProps:unusableInCurrentConfig is "
                                                  "set(FAILED_), drive incompatiable");
    } else if (OffersPassThrough(facts)) {
        DebugPrint(
            "SASMOK:GetAdiskProps: Enabled the task 'converttoNonRAID' for PD in enhanced mode");
    } else if (IsOnlinePassThrough(facts)) {
        DebugPrint("SASMOK:GetAdiskProps:device id %u  is EPD-PT PD", u32{facts.info.ref.deviceId});
    }
}

void LogCertification(const DiskFacts& facts) {
    if (!(DiskAttributes(facts) & ATTRIB_DISK_NOT_CERTIFIED)) return;
    // BasicHealth leaves warnings out, so critical here comes from the disk's own condition and
    // not from the missing certificate.
    if (BasicHealth(facts).status == SS_HEALTH_CRITICAL) return;
    DebugPrint(
        "SASMOK:GetAdiskProps: The drive is not failed and offline, so change the status to "
        "non-critical");
    if (facts.certification != CertificationPolicy::Ignore) return;
    DebugPrint(
        "SASMOK:GetAdiskProps:The drive is not in failed or offline state, and user wants to block "
        "Non Zarn Certified Alerts");
}

void LogSpareCandidate(const DiskFacts& facts) {
    if (!MODELS_LEGACY_HBA.Contains(facts.model) || facts.type().isGlobalSpare) return;
    DebugPrint(
        "SASMOK:GetAdiskProps: PdInfo.state.ddf.pdType.inVD=%d\t  "
        "PdInfo.state.ddf.pdType.isForeign=%d\tPdInfo.allowedOps.makeSpare=%d newEMask=%d",
        facts.type().inVD, facts.type().isForeign, facts.info.allowedOps.makeSpare,
        static_cast<int>(CurrentDiskMethods(facts)));
}

void PublishCondition(DiskReading& disk) {
    // Warnings can raise the status but leave the state alone, so an online disk with a predicted
    // failure is published as online and non-critical.
    const DiskHealth health = HealthWithWarnings(disk.facts);
    PutU64(disk.set, SSPROP_STATE_U64, health.state);
    PutU32(disk.set, SSPROP_STATUS_U32, health.status);
    PutMask32(disk.set, SSPROP_ATTRIBUTES_MASK_U32, DiskAttributes(disk.facts));
    PutMask32(disk.set, SSPROP_CURRENT_METHOD_MASK_U32, CurrentDiskMethods(disk.facts));
    PutMask32(disk.set, SSPROP_METHOD_MASK_U32, SupportedDiskMethods(disk.facts));
}

}  // namespace

// The Ask steps fill in facts that the rules read, so each comes before the steps that use its
// answer: offlineRefused before the state is logged, the certification policy before alerts are
// chosen, beingAdded before the masks are computed. Publishing comes last so that it sees them
// all. DescribeWriteCache, DescribeLife and DescribeNvmeHealth read the published state back from
// the set and therefore belong after this.
void DescribeCondition(DiskReading& disk) {
    DescribeForeignKey(disk);
    AskAboutFirmwareState(disk);
    LogFirmwareState(disk.facts);
    AskAboutCertification(disk.facts);
    LogCertification(disk.facts);
    ReportFaults(disk);
    // Progress is determined here only while at least one of these two bits is set in the state
    // word.
    if (StateHasAny(INIT_GLOBAL_INIT | INIT_DISCOVER_PROGRESS)) {
        DetermineADProgress(disk.set, &disk.facts.info.progInfo);
    }
    AskAboutReconstruction(disk);
    LogSpareCandidate(disk.facts);
    PublishCondition(disk);
}

}  // namespace sasmok
