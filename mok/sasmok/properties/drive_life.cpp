// How much of its rated write endurance a solid-state drive has left, and when to ask again.

#include <array>
#include <ctime>

#include "sasmok/core/clock.h"
#include "sasmok/core/event_queue.h"
#include "sasmok/core/log.h"
#include "sasmok/core/settings.h"
#include "sasmok/core/text.h"
#include "sasmok/properties/drive_health.h"
#include "sasmok/properties/life_thresholds.h"

namespace sasmok {
namespace {

constexpr Setting kIntervalDays{"SSDSmartInterval", "DAY", 4, SSGetPrivateIniValue2};

constexpr u16 kSmartDataTimeout = 2;
constexpr size_t kPageListSize = 32;
constexpr size_t kLogPageSize = 512;

bool isPagePresent(u16 devId, u32 ctrlId, u8 pageToCheck) {
    std::array<u8, kPageListSize> list{};
    const u32 status = SCSISENSEPassthru(devId, SCSI_LOG_SUPPORTED_PAGES, list, ctrlId);
    if (Delivered(status)) return ListsLogPage(list, pageToCheck);
    // Where the list itself is not supported, the page is worth a try. After any other failure the
    // drive counts as having no such page.
    return status == MFI_STAT_INVALID_CMD;
}

u32 ReadSasLife(u32 ctrlId, u16 deviceId, u32* dlr) {
    if (!isPagePresent(deviceId, ctrlId, SCSI_LOG_INFORMATIONAL_EXCEPTIONS)) return NO_LIFE_PAGE;
    std::array<u8, kLogPageSize> page{};
    const u32 status = SCSISENSEPassthru(deviceId, SCSI_LOG_INFORMATIONAL_EXCEPTIONS, page, ctrlId);
    if (Delivered(status)) *dlr = rtraid_GetPercentDriveLifeRemaining(page);
    return status;
}

u32 FireSTPPassthruSMARTReadData(u32 controllerID, u16 deviceID, u32* dlr) {
    AtaCommand command = SmartCommand(ATA_SMART_READ_DATA);
    command.timeout = kSmartDataTimeout;
    std::array<u8, ATA_SECTOR_SIZE> data;
    const AtaOutcome outcome = SendAta({controllerID, deviceID}, command, data);
    if (outcome.status == SL_ERR_INVALID_CTRL) {
        DebugPrint("SASMOK:FireSTPPassthruSMARTReadData:Invalid controller\n");
    }
    if (Delivered(outcome.status) && !outcome.response.status.err) {
        *dlr = raid_getSATASSDDlrValueFromData(data);
    }
    return outcome.status;
}

u32 IntervalInDays(const LifeSchedule& schedule) {
    std::optional<std::string> setting = FindSetting(kIntervalDays);
    const int preset = static_cast<int>(schedule.defaultDays);
    if (!setting) {
        DebugPrint("SASMOK:%s: Using default DLR interval value1 = %d", schedule.caller, preset);
        return preset;
    }
    if (!onlyNumeric(&*setting)) {
        DebugPrint("SASMOK:%s: Using default DLR interval value = %d", schedule.caller, preset);
        return preset;
    }
    const int days = static_cast<int>(ParseDecimal(*setting));
    DebugPrint("SASMOK:%s: DLR interval value from zaver.ini = %d", schedule.caller, days);
    return days > 0 ? days : preset;
}

void AlertOnWear(const char* caller, const SDOConfig* disk, u32 life) {
    const std::optional<std::string> setting = FindSetting(SAS_SATA_WEAR_THRESHOLD);
    if (!setting) return;
    DebugPrint("SASMOK:%s: SASSATa RRWE Threshold value read from zaver.ini\n", caller);
    const auto threshold = static_cast<s32>(ParseDecimal(*setting));
    if (static_cast<s32>(life) > threshold) return;
    DebugPrint("SASMOK:%s: the device RRWE (%u) is <= Threshold (%u)", caller, life, threshold);
    PostAlert(caller, SS_ALERT_SSD_WEAR_THRESHOLD_REACHED, SS_STATUS_HEALTH_ALERT, disk);
}

}  // namespace

u32 getDriveDLR(u16 targetId, u32 ControllerNum, u32* dlr, u32 bus_type) {
    *dlr = LIFE_UNKNOWN;
    if (bus_type == SS_BUS_SAS) return ReadSasLife(ControllerNum, targetId, dlr);
    if (bus_type == SS_BUS_SATA) return FireSTPPassthruSMARTReadData(ControllerNum, targetId, dlr);
    return SS_STATUS_SUCCESS;
}

std::optional<u32> LifeCheckDue(const LifeSchedule& schedule) {
    const u32 past = U32OrZero(schedule.history, SSPROP_LAST_LIFE_CHECK_TIME_U32);
    const auto now = static_cast<u32>(std::time(nullptr));
    DebugPrint("SASMOK:%s: past = %u", schedule.caller, past);
    DebugPrint("SASMOK:%s: present = %u", schedule.caller, now);
    // After the clock was set back the difference wraps, and the check is due at once.
    if (now - past < IntervalInDays(schedule) * SECONDS_PER_DAY) return std::nullopt;
    return now;
}

void CheckDriveLife(SDOConfig* disk, DeviceAddress drive, u32 busProtocol,
                    const LifeSchedule& schedule) {
    const std::optional<u32> now = LifeCheckDue(schedule);
    if (!now || FindU8(schedule.history, SSPROP_NO_LIFE_PAGE_U8) == 1) return;

    u32 life = LIFE_UNKNOWN;
    const u32 status = getDriveDLR(drive.deviceId, drive.ctrlId, &life, busProtocol);
    if (status == NO_LIFE_PAGE) PutU8(disk, SSPROP_NO_LIFE_PAGE_U8, 1);
    if (life == LIFE_UNKNOWN) return;

    DebugPrint("SASMOK:%s: the device life time remaining for device Id %d is %d", schedule.caller,
               drive.deviceId, life);
    PutU32(disk, SSPROP_LIFE_REMAINING_U32, life);
    PutU32(disk, SSPROP_LAST_LIFE_CHECK_TIME_U32, *now);
    AlertOnWear(schedule.caller, disk, life);
}

void sasCheckSMARTSSDAttributes(SDOConfig* pArrayDisk, u32 controllerNum) {
    const std::optional<u32> deviceId = FindU32(pArrayDisk, SSPROP_DEVICEID_U32);
    const std::optional<u32> protocol = FindU32(pArrayDisk, SSPROP_BUS_PROTOCOL_U32);
    if (!deviceId || !protocol) {
        DebugPrint("SASMOK:sasCheckSMARTSSDAttributes: Get %s failed",
                   deviceId ? "Bus Protocol" : "Device ID");
        return;
    }
    CheckDriveLife(pArrayDisk, {controllerNum, static_cast<u16>(*deviceId)}, *protocol,
                   {.caller = __func__, .defaultDays = 1, .history = pArrayDisk});
}

}  // namespace sasmok
