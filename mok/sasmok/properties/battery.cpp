#include "sasmok/properties/battery.h"

#include <algorithm>
#include <optional>

#include "platform/host/controller_masks.h"
#include "platform/storelib/battery.h"
#include "sasmok/core/clock.h"
#include "sasmok/core/event_queue.h"
#include "sasmok/core/log.h"
#include "sasmok/core/requests.h"
#include "sasmok/core/sasutil.h"
#include "sasmok/core/state_word.h"
#include "sasmok/models/properties.h"

namespace sasmok {
namespace {

struct Health {
    u64 state;
    u32 status = SS_HEALTH_NON_CRITICAL;
    std::optional<u32> alert;
};

constexpr Health kReady{SS_STATE_READY, SS_HEALTH_NORMAL};
constexpr Health kUnreadable{0};
constexpr Health kLearning{SS_STATE_LEARNING};
constexpr Health kCharging{SS_STATE_CHARGING};
constexpr Health kLearnDue{SS_STATE_DEGRADED};
constexpr Health kWornOut{SS_STATE_FAILED, SS_HEALTH_CRITICAL, SS_ALERT_BATTERY_REPLACEMENT_NEEDED};
constexpr Health kVoltageLow{.state = SS_STATE_VOLTAGE_LOW, .alert = SS_ALERT_BATTERY_VOLTAGE_LOW};
constexpr Health kTooHot{.state = SS_STATE_DEGRADED, .alert = SS_ALERT_BATTERY_OVER_TEMPERATURE};
constexpr Health kMissing{.state = SS_STATE_MISSING, .alert = SS_ALERT_BATTERY_MISSING};
// It answered the first request and was gone at the second.
constexpr Health kVanished{SS_STATE_MISSING, SS_HEALTH_CRITICAL, SS_ALERT_BATTERY_MISSING};

struct LearnState {
    u32 value;
    const char* logText;
};

struct LearnMode {
    u32 value;
    u32 alternatives;
};

struct BatteryRead {
    SDOConfig* set;
    u32 cid;
    bool selfManaged;  // the firmware runs the learn cycles, and the host is told nothing of them
    MR_BBU_STATUS status{};
    MR_BBU_PROPERTIES properties{};
};

u32 ConditionOf(const MR_BBU_STATUS& status) {
    if (status.fwStatus.learnCycleActive) return BATTERY_CONDITION_LEARNING;
    return status.isSOHGood ? BATTERY_CONDITION_GOOD : BATTERY_CONDITION_BAD;
}

LearnState LearnStateOf(const MR_BBU_FW_STATUS& flags) {
    if (flags.learnCycleActive) return {LEARN_STATE_ACTIVE, "is active"};
    if (flags.learnCycleFailed) return {LEARN_STATE_FAILED, "failed"};
    if (flags.learnCycleRequested) {
        if (flags.chargeActive) return {LEARN_STATE_REQUESTED, "is requested"};
        return {LEARN_STATE_DUE, "is due"};
    }
    if (flags.learnCycleTimeout) return {LEARN_STATE_TIMED_OUT, "cycle time out"};
    return {LEARN_STATE_IDLE, "is idle"};
}

Health HealthOf(const MR_BBU_STATUS& status, bool selfManaged) {
    const auto unlessSelfManaged = [=](Health health) { return selfManaged ? kReady : health; };
    const MR_BBU_FW_STATUS& flags = status.fwStatus;
    // A learn cycle drains the battery, so its state of health says nothing meanwhile.
    if (flags.learnCycleActive) return unlessSelfManaged(kLearning);
    if (!status.isSOHGood) return kWornOut;
    if (flags.chargeActive) return unlessSelfManaged(kCharging);
    if (flags.voltageLow) return unlessSelfManaged(kVoltageLow);
    if (flags.packMissing) return kMissing;
    if (flags.temperatureHigh) return unlessSelfManaged(kTooHot);
    if (flags.learnCycleRequested) return unlessSelfManaged(kLearnDue);
    return kReady;
}

LearnMode LearnModeOf(u8 autoLearnMode) {
    switch (autoLearnMode) {
        case MR_BBU_AUTO_LEARN_AUTO: return {LEARN_MODE_AUTO, LEARN_MODE_WARN};
        case MR_BBU_AUTO_LEARN_WARN: return {LEARN_MODE_WARN, LEARN_MODE_AUTO};
        case MR_BBU_AUTO_LEARN_DISABLED:
            return {LEARN_MODE_DISABLED, LEARN_MODE_AUTO | LEARN_MODE_WARN};
        default: return {LEARN_MODE_UNKNOWN, 0};
    }
}

u32 HoursToNextLearn(const MR_BBU_PROPERTIES& properties, u32 now) {
    const u32 delayed = properties.nextLearnTime + properties.learnDelayInterval * SECONDS_PER_HOUR;
    if (properties.nextLearnTime >= now || delayed >= now)
        return (delayed - now) / SECONDS_PER_HOUR;
    DebugPrint("SASMOK:GetBatteryProps: learn should be active");
    return 0;
}

u32 DelayRemaining(const MR_BBU_PROPERTIES& properties) {
    return MAX_LEARN_DELAY_HOURS -
           std::min<u32>(properties.learnDelayInterval, MAX_LEARN_DELAY_HOURS);
}

bool ChargingPreventsLearn(const MR_BBU_STATUS& status) {
    return status.fwStatus.chargeActive &&
           (status.isSOHGood || LearnStateOf(status.fwStatus).value == LEARN_STATE_REQUESTED);
}

u32 AllowedOperations(const BatteryRead& read) {
    if (read.selfManaged || read.status.fwStatus.learnCycleActive) return 0;
    // In this mode no cycle starts by itself, so there is none to delay.
    if (read.status.autoLearnModeSupport &&
        read.properties.autoLearnMode == MR_BBU_AUTO_LEARN_WARN) {
        return BATTERY_START_LEARN;
    }
    return (ChargingPreventsLearn(read.status) ? 0 : BATTERY_START_LEARN) |
           (DelayRemaining(read.properties) == 0 ? 0 : BATTERY_DELAY_LEARN);
}

void PublishIdentity(SDOConfig* battery) {
    PutU32(battery, SSPROP_OBJECT_TYPE_U32, SS_OBJ_BATTERY);
    PutU32(battery, SSPROP_OWNER_PLUGIN_U32, SS_OWNER_SAS_PLUGIN);
    PutKeyList(battery, BATTERY_KEYS);
    PutU32(battery, SSPROP_BATTERY_ID_U32, 0);
}

void PublishHealth(SDOConfig* battery, const Health& health) {
    PutU64(battery, SSPROP_STATE_U64, health.state);
    PutU32(battery, SSPROP_STATUS_U32, health.status);
    if (health.alert && ReportsAlertsOnStart()) {
        PostAlert("GetBatteryProps", *health.alert, SS_STATUS_SUCCESS, battery);
    }
}

void PublishOperations(SDOConfig* battery, u32 allowed, u32 supported) {
    PutMask32(battery, SSPROP_CURRENT_METHOD_MASK_U32, allowed);
    PutMask32(battery, SSPROP_METHOD_MASK_U32, supported);
}

void PublishLearnState(const BatteryRead& read) {
    const LearnState state = LearnStateOf(read.status.fwStatus);
    DebugPrint("SASMOK:GetBatteryProps: battery learn %s", state.logText);
    if (!read.selfManaged) PutU32(read.set, SSPROP_LEARN_STATE_U32, state.value);
}

void PublishLearnMode(const BatteryRead& read) {
    if (!read.status.autoLearnModeSupport) return;
    const LearnMode mode = LearnModeOf(read.properties.autoLearnMode);
    DebugPrint("SASMOK:GetBatteryProps: learn mode settings are allowed for this battery");
    DebugPrint("SASMOK:GetBatteryProps: Current learn mode %u", mode.value);
    if (read.selfManaged) return;
    PutU32(read.set, SSPROP_LEARN_MODE_U32, mode.value);
    PutMask32(read.set, SSPROP_LEARN_MODE_OPTIONS_MASK_U32, mode.alternatives);
}

void PublishLearnTimes(const BatteryRead& read, u32 hoursToNext, u32 delayRemaining) {
    if (read.selfManaged) return;
    PutU32(read.set, SSPROP_NEXT_LEARN_HOURS_U32, hoursToNext);
    PutU32(read.set, SSPROP_LEARN_DELAY_REMAINING_U32, delayRemaining);
}

u32 ReadLearnTimes(const BatteryRead& read) {
    u32 now = 0;
    const u32 status = ReadDcmd(read.cid, MR_DCMD_CTRL_TIME_SECS_GET, &now);
    if (status != 0) DebugPrint("SASMOK:GetBatteryProps: clock time not read setting to zero");
    PublishLearnTimes(read, status == 0 ? HoursToNextLearn(read.properties, now) : 0,
                      DelayRemaining(read.properties));
    return status;
}

void PublishWithoutProperties(const BatteryRead& read, u32 failure, const Health& earlier) {
    PublishOperations(read.set, 0, 0);
    if (failure == MFI_STAT_NO_HW_PRESENT) {
        Health health = kVanished;
        if (earlier.alert) health.alert.reset();
        PublishHealth(read.set, health);
        return;
    }
    DebugPrint(
        "SASMOK:GetBatteryProps: Failed to return properties, setting related fields to zero (0)");
    PublishLearnTimes(read, 0, 0);
}

// Returns the status of the last request.
u32 ReadBattery(BatteryRead& read) {
    if (const u32 failure = Request(read.cid, SL_GET_BBU_STATUS).Read(&read.status)) {
        PublishOperations(read.set, 0, 0);
        PublishHealth(read.set, failure == MFI_STAT_NO_HW_PRESENT ? kMissing : kUnreadable);
        return failure;
    }
    PutU32(read.set, SSPROP_BATTERY_CONDITION_U32, ConditionOf(read.status));
    PublishLearnState(read);
    const Health health = HealthOf(read.status, read.selfManaged);
    PublishHealth(read.set, health);

    if (const u32 failure = Request(read.cid, SL_GET_BBU_PROPERTIES).Read(&read.properties)) {
        PublishWithoutProperties(read, failure, health);
        return failure;
    }
    PublishLearnMode(read);
    PublishOperations(read.set, AllowedOperations(read), BATTERY_START_LEARN | BATTERY_DELAY_LEARN);
    return ReadLearnTimes(read);
}

}  // namespace

u32 GetBatteryProps(SDOConfig* battery) {
    BatteryRead read{.set = battery,
                     .cid = U32OrZero(battery, SSPROP_CONTROLLERNUM_U32),
                     .selfManaged = BATTERY_NEWER_MODELS.Contains(ModelOf(battery))};
    PublishIdentity(battery);
    LogExit(__func__, ReadBattery(read));
    return SS_STATUS_SUCCESS;
}

}  // namespace sasmok
