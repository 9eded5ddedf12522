#include "sasmok/controller/power_saving.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "platform/host/objects.h"
#include "platform/host/store.h"
#include "sasmok/core/bounds.h"
#include "sasmok/core/event_queue.h"
#include "sasmok/core/log.h"
#include "sasmok/core/sasutil.h"
#include "sasmok/core/slots.h"
#include "sasmok/core/store.h"
#include "sasmok/core/sync.h"
#include "sasmok/core/text.h"
#include "sasmok/discovery/sasdiscover.h"
#include "sasmok/properties/controller_queries.h"
#include "sasmok/properties/time_of_day.h"
#include "sasmok/sasmok.h"

namespace sasmok {
namespace {

constexpr u32 REQUEST_ON = 1;
constexpr u32 REQUEST_OFF = 2;

constexpr int kSecondsPerMinute = 60;
constexpr int kFirstYear = 1900;

// The host's text, terminator included, is at most this long.
constexpr size_t kStartTimeCapacity = 9;
constexpr char kMidnight[] = "00:00:AM";

constexpr u8 POLICY_MAX_AND_T10 = MR_LD_PS_POLICY_MAX | MR_LD_PS_POLICY_T10;

constexpr char kIdleCThenSpinDown[] =
    "Automatic Disk Power Saving(Idle C),Spin Down Configured Drives,";
constexpr char kSpinDownThenIdleC[] =
    "Spin Down Configured Drives,Automatic Disk Power Saving(Idle C),";

// The pair of Idle C (SSPROP_DEFAULTVDPSPOLICY_T10_U32) and spin-down of configured disks
// (SSPROP_SPINDOWN_CONFIGURED_U32) decides the default policy of virtual disks.
struct PolicyRow {
    u32 idleC;
    u32 spinDown;
    u8 policy;
    u32 balanced;  // Idle C alone, without spinning the disks down
    const char* name;
};

constexpr PolicyRow kPolicyRows[] = {
    {REQUEST_ON, REQUEST_ON, POLICY_MAX_AND_T10, 0, kIdleCThenSpinDown},
    {REQUEST_ON, REQUEST_OFF, MR_LD_PS_POLICY_NONE, 1, kIdleCThenSpinDown},
    {REQUEST_OFF, REQUEST_ON, MR_LD_PS_POLICY_MAX, 0, kIdleCThenSpinDown},
    {REQUEST_OFF, REQUEST_OFF, MR_LD_PS_POLICY_NONE, 0, kSpinDownThenIdleC},
};

struct Applied {
    int& count;
    std::string& changes;

    void Note(bool changed, const char* name) {
        ++count;
        if (changed) changes += name;
    }
};

// ---- The settings, in the order in which they are applied

void SpinDownUnconfigured(const SDOConfig* request, MR_CTRL_PROP& properties, Applied& applied) {
    const std::optional<u32> value = FindU32(request, SSPROP_SPINDOWN_UNCONFIGURED_U32);
    if (!value) return;
    const u32 on = *value == REQUEST_ON ? 1 : 0;
    applied.Note(properties.enableSpinDownUnconfigured != on, "Spin Down Unconfigured Drives,");
    properties.enableSpinDownUnconfigured = on;
}

void SpinDownHotSpares(const SDOConfig* request, MR_CTRL_PROP& properties, Applied& applied) {
    const std::optional<u32> value = FindU32(request, SSPROP_SPINDOWN_HOTSPARES_U32);
    if (!value) return;
    const u32 off = *value != REQUEST_ON ? 1 : 0;
    applied.Note(properties.disableSpinDownHS != off, "Spin Down Hot Spares,");
    properties.disableSpinDownHS = off;
}

void SpinDownDelay(const SDOConfig* request, MR_CTRL_PROP& properties, Applied& applied) {
    const std::optional<u32> value = FindU32(request, SSPROP_SPINDOWN_DELAY_U32);
    if (!value) return;
    const auto delay = static_cast<u16>(*value);
    applied.Note(properties.spinDownTime != delay, "Time Interval for Spin Down,");
    properties.spinDownTime = delay;
}

// Switching Idle C and spin-down on together is news only to a controller that saved no power.
bool PolicyChanges(const PolicyRow& row, u8 old) {
    if (row.policy == POLICY_MAX_AND_T10) {
        return old != MR_LD_PS_POLICY_MAX && old != MR_LD_PS_POLICY_T10 &&
               old != POLICY_MAX_AND_T10;
    }
    return old != row.policy;
}

void DefaultPolicy(const SDOConfig* request, MR_CTRL_PROP& properties, Applied& applied) {
    const std::optional<u32> idleC = FindU32(request, SSPROP_DEFAULTVDPSPOLICY_T10_U32);
    const std::optional<u32> spinDown = FindU32(request, SSPROP_SPINDOWN_CONFIGURED_U32);
    if (!idleC || !spinDown) return;
    const auto* row = std::ranges::find_if(kPolicyRows, [&](const PolicyRow& r) {
        return r.idleC == *idleC && r.spinDown == *spinDown;
    });
    if (row == std::end(kPolicyRows)) return;
    applied.Note(PolicyChanges(*row, properties.defaultLdPSPolicy), row->name);
    properties.defaultLdPSPolicy = row->policy;
    cache->balancedpowersaving = row->balanced;
}

void SpinUpInterval(const SDOConfig* request, MR_CTRL_PROP& properties, Applied& applied) {
    const std::optional<u32> value = FindU32(request, SSPROP_DISABLEVDPSINTERVAL_U32);
    if (!value) return;
    const auto hours = static_cast<u8>(*value);
    applied.Note(properties.disableLdPSInterval != hours,
                 "Time Interval for Cofigured Drives Spin Up,");
    properties.disableLdPSInterval = hours;
}

// A time of day as the host writes it: hour and minute in decimal, and AM or PM, apart by colons.
// An empty text is midnight.
bool IsTimeOfDay(std::string_view text) {
    if (text.size() >= kStartTimeCapacity) return false;
    const auto decimal = [](const std::string& part) {
        return std::ranges::all_of(part, [](char c) { return c >= '0' && c <= '9'; });
    };
    const std::vector<std::string> parts = Tokenize(text, ":");
    return text.empty() || std::ranges::all_of(parts, [&](const std::string& part) {
               return part == "AM" || part == "PM" || decimal(part);
           });
}

std::time_t TodayAt(std::string_view text) {
    std::tm time{};
    formatTime(time, text);
    return dateToTimeT(time.tm_mon + 1, time.tm_mday, time.tm_year + kFirstYear, time.tm_hour,
                       time.tm_min);
}

// Minutes after midnight, or none.
std::optional<u16> MinutesAfterMidnight(std::string_view text) {
    if (!IsTimeOfDay(text)) return std::nullopt;
    const std::time_t midnight = TodayAt(kMidnight);
    const std::time_t start = TodayAt(text);
    if (midnight == badTime() || start == badTime()) return std::nullopt;
    return static_cast<u16>((start - midnight) / kSecondsPerMinute);
}

// A start that is not a time of day is applied as midnight, and keeps the block from being written.
u32 WindowStart(const SDOConfig* request, MR_CTRL_PROP& properties, Applied& applied) {
    const std::optional<std::string> text = FindString(request, SSPROP_DISABLEVDPSTIME_STRING);
    if (!text) return SS_STATUS_SUCCESS;
    const std::optional<u16> minutes = MinutesAfterMidnight(*text);
    if (!minutes) {
        DebugPrint("SASMOK:sasProcessDSWControllerProperties: start time not converted");
    }
    const u16 start = minutes.value_or(0);
    applied.Note(properties.disableLdPSTime != start, "Start Time,");
    properties.disableLdPSTime = start;
    return minutes ? SS_STATUS_SUCCESS : SS_STATUS_ERROR;
}

// The flag lives on the stored controller alone; the firmware knows nothing of it.
void QualityOfServiceFlag(const SDOConfig* controller, const SDOConfig* request) {
    const std::optional<u32> value = FindU32(request, SSPROP_QOS_UI_ENABLE_U32);
    if (!value) return;
    const OwnedSet keys = NewSet({{SSPROP_OWNER_PLUGIN_U32, SS_OWNER_SAS_PLUGIN},
                                  {SSPROP_OBJECT_TYPE_U32, SS_OBJ_CONTROLLER}});
    Copy(controller, keys.get(), SSPROP_DEVICEID_U32);
    Copy(controller, keys.get(), SSPROP_GLOBAL_CONTROLLERNUM_U32);
    PutKeyList(keys.get(), CONTROLLER_KEYS);
    const OwnedSet stored = Retrieve(keys.get());
    if (!stored) return;
    PutU32(stored.get(), SSPROP_QOS_UI_ENABLE_U32, *value);
    if (const u32 status = RalInsertObject(stored.get(), nullptr)) {
        DebugPrint("SASMOK:sasProcessDSWControllerProperties: storing QoS flag failed, %u", status);
    }
}

// ---- Writing

// The firmware's event may reach the event thread before the write has returned, so the names of
// the changes are left for it first and taken back if the write fails.
class PendingChanges {
  public:
    explicit PendingChanges(std::string_view changes) {
        const HostLock lock(cache->mutex);
        if (lock.status() != 0) return;
        std::ranges::copy(cache->pDSWstrDSWPropertiesChanges, before_.begin());
        auto& text = cache->pDSWstrDSWPropertiesChanges;
        const size_t length = std::min(changes.size(), std::size(text) - 1);
        std::ranges::fill(std::ranges::copy(changes.substr(0, length), text).out, std::end(text),
                          '\0');
        stored_ = true;
    }

    void Undo() {
        if (!stored_) return;
        const HostLock lock(cache->mutex);
        if (lock.status() == 0) std::ranges::copy(before_, cache->pDSWstrDSWPropertiesChanges);
    }

  private:
    std::array<char, sizeof cache->pDSWstrDSWPropertiesChanges> before_{};
    bool stored_ = false;
};

void Rediscover(u32 cid) {
    u32 number = 0;
    u32 status = GetGlobalControllerNumber(cid, &number);
    if (status == SS_STATUS_SUCCESS) status = sasDiscover(number);
    if (status != SS_STATUS_SUCCESS) {
        DebugPrint("SASMOK:sasSetChangeDSWControllerProperties: rediscovery failed, %u", status);
    }
}

u32 Write(u32 cid, const MR_CTRL_PROP& properties, const std::string& changes) {
    PendingChanges pending(changes);
    if (sasSetCtrlProps(cid, properties) != SS_STATUS_SUCCESS) {
        pending.Undo();
        return SS_STATUS_ERROR;
    }
    Rediscover(cid);
    return SS_STATUS_SUCCESS;
}

u32 Apply(_mokmulti* inp, u32 cid, MR_CTRL_PROP& properties) {
    // The choice of Idle C is the controller's only once the block holds it.
    const u32 balancedBefore = cache->balancedpowersaving;
    int count = 0;
    std::string changes;
    u32 result = sasProcessDSWControllerProperties(inp, count, changes, properties);
    if (count != 0 && result == SS_STATUS_SUCCESS) result = Write(cid, properties, changes);
    if (result != SS_STATUS_SUCCESS) cache->balancedpowersaving = balancedBefore;
    return result;
}

}  // namespace

std::time_t badTime() { return static_cast<std::time_t>(-1); }

std::time_t dateToTimeT(int month, int day, int year, int hour, int minute) {
    constexpr int kMonths = 12;
    constexpr int kDays = 31;
    constexpr int kHours = 24;
    constexpr int kMinutes = 60;
    if (month < 1 || month > kMonths || day < 1 || day > kDays || year < kFirstYear || hour < 0 ||
        hour >= kHours || minute < 0 || minute >= kMinutes) {
        return badTime();
    }
    std::tm time{};
    time.tm_mon = month - 1;
    time.tm_mday = day;
    time.tm_year = year - kFirstYear;
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_isdst = 0;
    return std::mktime(&time);
}

u32 sasProcessDSWControllerProperties(_mokmulti* inp, int& count, std::string& changes,
                                      MR_CTRL_PROP& properties) {
    const SDOConfig* request = SetIn(inp->param1);
    Applied applied{count, changes};
    SpinDownUnconfigured(request, properties, applied);
    SpinDownHotSpares(request, properties, applied);
    SpinDownDelay(request, properties, applied);
    DefaultPolicy(request, properties, applied);
    SpinUpInterval(request, properties, applied);
    const u32 status = WindowStart(request, properties, applied);
    QualityOfServiceFlag(SetIn(inp->param0), request);
    return status;
}

u32 sasSetChangeDSWControllerProperties(_mokmulti* inp, u32 cid) {
    const SDOConfig* controller = SetIn(inp->param0);
    SDOConfig* command = CommandSetOf(inp);
    MR_CTRL_PROP properties;
    if (sasGetCtrlProps(cid, properties) != SS_STATUS_SUCCESS) {
        const bool posted = PostMethod(__func__, SS_EVENT_COMMAND_FAILED, SS_STATUS_ERROR,
                                       TryClone(controller), command);
        return posted ? SS_STATUS_FAILED : SS_STATUS_ERROR;
    }
    OwnedSet clone;
    const u32 result = ContainedStatus(__func__, [&] {
        clone = Clone(controller);
        return Apply(inp, cid, properties);
    });
    const u32 alert =
        result == SS_STATUS_SUCCESS ? SS_ALERT_POWER_SAVING_SETTINGS_SET : SS_EVENT_COMMAND_FAILED;
    return PostCompletion(__func__, alert, result, std::move(clone), command);
}

}  // namespace sasmok
