// What an NVMe drive's health log means for the disk, and the alerts that it calls for.

#include "sasmok/core/event_queue.h"
#include "sasmok/core/log.h"
#include "sasmok/core/text.h"
#include "sasmok/properties/drive_health.h"
#include "sasmok/properties/life_thresholds.h"
#include "sasmok/properties/nvme.h"

namespace sasmok {
namespace {

constexpr u8 kFullLife = 100;

u8 Threshold(const Setting& setting) {
    return static_cast<u8>(ParseDecimal(FindSetting(setting).value_or("")));
}

// NVMe lets the used percentage go beyond 100, so it is capped before the subtraction: 30 used
// leaves 70, and 130 leaves 0 instead of wrapping around.
u8 LifeRemaining(u8 percentageUsed) { return kFullLife - std::min(percentageUsed, kFullLife); }

void Alert(const SDOConfig* disk, u32 alert) {
    PostAlert("deduceNVMeSmartEvents", alert, SS_STATUS_HEALTH_ALERT, disk);
}

// State and status are set before the alert, because the alert is posted with this same set and
// should go out with the new values.
void Become(SDOConfig* disk, u64 state, u32 status, u32 alert) {
    PutU64(disk, SSPROP_STATE_U64, state);
    PutU32(disk, SSPROP_STATUS_U32, status);
    Alert(disk, alert);
}

// Tested from worst to mildest, so at most one of the three alerts is raised. With a critical
// threshold of 5 and a warning threshold of 10, a spare of 7 warns, 5 is critical and 0 is
// exhausted. When both thresholds are equal, the critical alert takes precedence.
void deduceAvailableSpareEvent(const SDOConfig* disk, u8 availableSpare, u8 warningThreshold,
                               u8 criticalThreshold) {
    if (availableSpare == 0) {
        Alert(disk, SS_ALERT_PCIE_SSD_AVAILABLE_SPARE_EXHAUSTED);
    } else if (availableSpare <= criticalThreshold) {
        Alert(disk, SS_ALERT_PCIE_SSD_AVAILABLE_SPARE_CRITICAL);
    } else if (availableSpare <= warningThreshold) {
        Alert(disk, SS_ALERT_PCIE_SSD_AVAILABLE_SPARE_WARNING);
    }
}

void deduceRRWEThresholdEvent(const SDOConfig* disk, u8 used, u8 rrweThreshold) {
    // The threshold is compared with the life left, not the life used. At a threshold of 8, a
    // drive that is 92 per cent used alerts and one at 91 does not.
    if (LifeRemaining(used) <= rrweThreshold) Alert(disk, SS_ALERT_SSD_WEAR_THRESHOLD_REACHED);
}

// A drive that runs out of spare blocks is about to turn read-only.
void deduceMediaInReadOnlyModeWarningEvent(const SDOConfig* disk, u8 availableSpare,
                                           u8 availableSpareThreshold) {
    // This threshold comes from the drive's own log, not from the settings, so the alert can
    // accompany one from deduceAvailableSpareEvent. A spare equal to the threshold already alerts.
    if (availableSpare > availableSpareThreshold) return;
    Alert(disk, SS_ALERT_PCIE_SSD_SPARE_AT_DEVICE_THRESHOLD);
}

void deduceMediaInReadOnlyModeCriticalEvent(SDOConfig* disk, bool flag) {
    if (!flag) return;
    Become(disk, SS_STATE_READ_ONLY, SS_HEALTH_CRITICAL, SS_ALERT_PCIE_SSD_MEDIA_READ_ONLY);
}

void deduceAvailableSpaceBelowThresholdEvent(SDOConfig* disk, bool flag) {
    if (!flag) return;
    // The failure flag goes in before either alert, so both are posted with a set that already
    // carries it. The disk stays in the ready state, with only its status lowered.
    FlagPredictedFailure(disk);
    Become(disk, SS_STATE_READY, SS_HEALTH_NON_CRITICAL,
           SS_ALERT_PCIE_SSD_AVAILABLE_SPACE_BELOW_THRESHOLD);
    Alert(disk, SS_ALERT_PREDICTIVE_FAILURE);
}

void deduceVolatileMemoryBackupDeviceFailedEvent(SDOConfig* disk, bool flag) {
    if (!flag) return;
    Become(disk, SS_STATE_FAILED, SS_HEALTH_CRITICAL,
           SS_ALERT_PCIE_SSD_VOLATILE_MEMORY_BACKUP_FAILED);
}

void deduceDeviceReliablityDegradedEvent(SDOConfig* disk, bool flag) {
    if (!flag) return;
    Become(disk, SS_STATE_FAILED, SS_HEALTH_CRITICAL, SS_ALERT_PCIE_SSD_RELIABILITY_DEGRADED);
}

// The one warning that sets the disk to degraded, though with the same critical status as a failed
// disk.
void deduceTemperatureExceededCriticalThresholdEvent(SDOConfig* disk, bool flag) {
    if (!flag) return;
    Become(disk, SS_STATE_DEGRADED, SS_HEALTH_CRITICAL, SS_ALERT_PCIE_SSD_TEMPERATURE_EXCEEDED);
}

// Only raises alerts; the disk is const here, and its state and status change in CheckWarnings
// alone.
void CheckThresholds(const SDOConfig* disk, const NVME_HEALTH_LOG& log) {
    deduceAvailableSpareEvent(disk, log.availableSpare, Threshold(PCIE_SPARE_WARNING_THRESHOLD),
                              Threshold(PCIE_SPARE_CRITICAL_THRESHOLD));
    deduceRRWEThresholdEvent(disk, log.percentageUsed, Threshold(PCIE_WEAR_THRESHOLD));
    deduceMediaInReadOnlyModeWarningEvent(disk, log.availableSpare, log.availableSpareThreshold);
}

// Of several warnings, the last in this order decides the state and the status.
void CheckWarnings(SDOConfig* disk, u8 warnings) {
    // Each set bit raises its own alert, even where a later one replaces the state. With the
    // backup and temperature bits both set, the disk becomes failed, then degraded, and stays
    // degraded. With no bit set, state and status remain as they were.
    deduceMediaInReadOnlyModeCriticalEvent(disk, warnings & NVME_WARNING_READ_ONLY);
    deduceAvailableSpaceBelowThresholdEvent(disk, warnings & NVME_WARNING_SPARE_BELOW_THRESHOLD);
    deduceVolatileMemoryBackupDeviceFailedEvent(disk, warnings & NVME_WARNING_BACKUP_FAILED);
    deduceDeviceReliablityDegradedEvent(disk, warnings & NVME_WARNING_RELIABILITY_DEGRADED);
    deduceTemperatureExceededCriticalThresholdEvent(disk, warnings & NVME_WARNING_TEMPERATURE);
}

}  // namespace

// Not bound to the check interval: CheckNvmeHealth refreshes both values each time the drive
// answers.
void updateRRWEAndAvailableSpare(SDOConfig* pArrayDisk, const NVME_HEALTH_LOG& log) {
    PutU32(pArrayDisk, SSPROP_LIFE_REMAINING_U32, LifeRemaining(log.percentageUsed));
    PutU32(pArrayDisk, SSPROP_AVAILABLE_SPARE_U32, log.availableSpare);
}

void deduceNVMeSmartEvents(SDOConfig* pArrayDisk, const NVME_HEALTH_LOG& log) {
    // The disk's own set serves as the history, so each disk has its own interval, one day by
    // default. No value means that the check is not due yet.
    const std::optional<u32> now = LifeCheckDue(
        {.caller = "checkNVMeSmartAttributes", .defaultDays = 1, .history = pArrayDisk});
    if (!now) return;
    // The new time exists only in this set. Unless the caller stores it, the next check starts
    // from the old time and can raise the same alerts again.
    PutU32(pArrayDisk, SSPROP_LAST_LIFE_CHECK_TIME_U32, *now);
    CheckThresholds(pArrayDisk, log);
    CheckWarnings(pArrayDisk, log.criticalWarning);
}

void CheckNvmeHealth(SDOConfig* disk, u32 ctrlId, u16 deviceId) {
    NVME_HEALTH_LOG log;
    // The log has no usable content after a failed read, so nothing may be derived from it.
    if (getNVMeSmartInfo(ctrlId, deviceId, &log) != SS_STATUS_SUCCESS) return;
    updateRRWEAndAvailableSpare(disk, log);
    // Comes second so that the alerts are posted with a set that already holds the fresh life and
    // spare values.
    deduceNVMeSmartEvents(disk, log);
}

}  // namespace sasmok
