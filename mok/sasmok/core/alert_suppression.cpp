#include "sasmok/core/alert_suppression.h"

#include <map>
#include <mutex>
#include <string>

#include "sasmok/core/clock.h"
#include "sasmok/core/log.h"
#include "sasmok/core/sasutil.h"

namespace sasmok {
namespace {

constexpr u64 kWindowHours = 24;

enum _ADISK_ALERT_SUPPRESSION_BIT : u8 {
    SUPPRESSION_NEVER = 0,
    SUPPRESSION_ALERT_PREDICTIVE_FAILURE = 0x1,
    SUPPRESSION_ALERT_AD_SMART_POLLING_FAILED = 0x2,
    SUPPRESSION_ALERT_ARRAY_DISK_DEGRADED = 0x4,
    SUPPRESSION_ALERT_SMART_WARNING_TEMPERATURE = 0x8,
};

struct _ADISK_ALERT_SUPPRESSION {
    u64 TimeTick_LastSentAlert = 0;       // the hour of uptime in which the window began
    u32 ADisk_Alert_Suppression_Bit = 0;  // the alerts let through since
};

std::mutex windowsMutex;
std::map<std::string, _ADISK_ALERT_SUPPRESSION> windows;  // by TRID

_ADISK_ALERT_SUPPRESSION_BIT BitOf(u32 alert) {
    switch (alert) {
        case SS_ALERT_PREDICTIVE_FAILURE: return SUPPRESSION_ALERT_PREDICTIVE_FAILURE;
        case SS_ALERT_AD_SMART_POLLING_FAILED: return SUPPRESSION_ALERT_AD_SMART_POLLING_FAILED;
        case SS_ALERT_ARRAY_DISK_DEGRADED: return SUPPRESSION_ALERT_ARRAY_DISK_DEGRADED;
        case SS_ALERT_SMART_WARNING_TEMPERATURE: return SUPPRESSION_ALERT_SMART_WARNING_TEMPERATURE;
        default: return SUPPRESSION_NEVER;
    }
}

u64 UptimeHour() {
    u64 seconds = 0;
    TimeIntervalSnapshotEX(&seconds);
    return seconds / SECONDS_PER_HOUR;
}

std::string TridOf(const SDOConfig* disk) {
    return FindString(disk, SSPROP_TRID_STRING).value_or("");
}

// Opens a window for the disk unless one is open; true when it did. The caller holds the mutex.
bool OpenWindow(const char* function, const std::string& trid) {
    const u64 hour = UptimeHour();
    const auto [entry, isNew] = windows.try_emplace(trid);
    _ADISK_ALERT_SUPPRESSION& window = entry->second;
    if (!isNew && hour < window.TimeTick_LastSentAlert + kWindowHours) {
        DebugPrint("SASMOK:%s: Suppression time not yet expired for the ADisk Part Number = %s",
                   function, trid.c_str());
        return false;
    }
    const char* reason =
        isNew ? "Alert Suppression obj is not present, insert it into MAP for"
              : "Suppression time has expired then reset the all Bits and update the time for the "
                "ADisk";
    DebugPrint("SASMOK:%s: %s Part Number = %s", function, reason, trid.c_str());
    window = {.TimeTick_LastSentAlert = hour};
    return true;
}

}  // namespace

bool ADiskAlertSuppression(u32 alert, std::string_view trid) {
    if (trid.empty()) {
        DebugPrint("SASMOK:ADiskAlertSuppression: Passed Part Number argument is NULL.");
        return false;
    }
    const std::string key(trid);
    const std::lock_guard lock(windowsMutex);
    OpenWindow(__func__, key);
    u32& sent = windows.at(key).ADisk_Alert_Suppression_Bit;
    const bool repeated = (sent & BitOf(alert)) != 0;
    sent |= BitOf(alert);
    return repeated;
}

bool ADiskDiscoverSuppression(u32 /*alert*/, u32 ctrlId, u32 deviceId) {
    OwnedSet disk;
    if (GetAdiskObject(ctrlId, deviceId, &disk) != SS_STATUS_SUCCESS) {
        DebugPrint(
            "SASMOK:ADiskDiscoverSuppression: Adisk object not found in RAL with part number,for "
            "ControllerNum = %d, deviceId =%d.",
            ctrlId, deviceId);
        return false;
    }
    const std::string trid = TridOf(disk.get());
    if (trid.empty()) {
        DebugPrint("SASMOK:ADiskDiscoverSuppression: part number not found in Adisk object.");
        return false;
    }
    const std::lock_guard lock(windowsMutex);
    return OpenWindow(__func__, trid);
}

bool RemoveFromMapAlertSuppression(const SDOConfig* disk) {
    const std::lock_guard lock(windowsMutex);
    if (windows.empty()) return true;
    if (!disk) {
        DebugPrint(
            "SASMOK:RemoveFromMapAlertSuppression: Adisk object not found, Passed argument is "
            "NULL.");
        return false;
    }
    const std::string trid = TridOf(disk);
    if (trid.empty()) {
        DebugPrint(
            "SASMOK:RemoveFromMapAlertSuppression: Adisk object not found in RAL,with part number, "
            "nothing to be remove from MAP.");
        return false;
    }
    windows.erase(trid);
    return true;
}

bool ClearMapAlertSuppression() noexcept {
    const std::lock_guard lock(windowsMutex);
    windows.clear();
    return true;
}

}  // namespace sasmok
