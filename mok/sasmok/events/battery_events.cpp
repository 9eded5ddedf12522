// Battery events. Where a battery heartbeat runs, it reports some of what these events tell, so
// each row says on which kind of controller its alert is sent.
#include <optional>
#include <string>

#include "platform/host/codes.h"
#include "sasmok/core/sasutil.h"
#include "sasmok/discovery/senders.h"
#include "sasmok/events/sasaen.h"
#include "sasmok/events/translator_support.h"
#include "sasmok/models/events.h"

namespace sasmok {
namespace {

// A controller has one battery.
constexpr u32 kBattery = 0;

constexpr u32 NO_ALERT = 0;

// Which of the two flags counts depends on the controller's model, and Sends reads just that one.
// A row with NO_ALERT can leave them at their defaults, since it is dropped before they are looked
// at.
struct BatteryRow {
    MR_EVT code;
    u32 alert;  // NO_ALERT: the event is dropped
    // Handed on as the alert's replacement text. The alert fixes the unit, so the warning one day
    // ahead goes out as "24" with the alert that counts in hours. NULL sends the alert without a
    // text.
    const char* text = nullptr;
    bool withoutHeartbeat = false;  // sent on a controller without the heartbeat
    bool heartbeatTells = false;    // not sent on one with it
    bool rediscover = false;        // the controller is walked first
};

// clang-format off
constexpr BatteryRow kBatteryRows[] = {
    {MR_EVT_BBU_TBBU_DIRTY_CACHE_CONFIG_MISMATCH, SS_ALERT_DIRTY_CACHE_CONFIG_MISMATCH, nullptr, true, false},
    {MR_EVT_BBU_TBBU_DIRTY_CACHE_PROCESSED, SS_ALERT_DIRTY_CACHE_PROCESSED, nullptr, true, false},
    {MR_EVT_BBU_NOT_PRESENT, SS_ALERT_BATTERY_MISSING, nullptr, true, false},
    {MR_EVT_BBU_REPLACED, SS_ALERT_BATTERY_REPLACED, nullptr, true, false, true},
    {MR_EVT_BBU_TEMPERATURE_HIGH, SS_ALERT_BATTERY_TEMPERATURE_HIGH, nullptr, true, false},
    {MR_EVT_BBU_VOLTAGE_LOW, SS_ALERT_BATTERY_VOLTAGE_LOW, nullptr, true, false},
    {MR_EVT_BBU_CHARGING, SS_ALERT_BATTERY_CHARGING, nullptr, true, false},
    {MR_EVT_BBU_DISCHARGING, SS_ALERT_BATTERY_DISCHARGING, nullptr, true, true},
    {MR_EVT_BBU_TEMPERATURE_NORMAL, SS_ALERT_BATTERY_TEMPERATURE_NORMAL, nullptr, true, false},
    {MR_EVT_BBU_REPLACEMENT_NEEDED_SOH_BAD, SS_ALERT_BATTERY_REPLACEMENT_NEEDED, nullptr, true, false},
    {MR_EVT_BBU_RELEARN_STARTED, SS_ALERT_BATTERY_LEARN_STARTED, nullptr, false, false},
    {MR_EVT_BBU_RELEARN_IN_PROGRESS, SS_ALERT_BATTERY_LEARN_IN_PROGRESS, nullptr, false, true},
    {MR_EVT_BBU_RELEARN_COMPLETE, SS_ALERT_BATTERY_LEARN_COMPLETED, nullptr, false, false},
    {MR_EVT_BBU_RELEARN_TIMEOUT, SS_ALERT_BATTERY_LEARN_TIMED_OUT, nullptr, false, false},
    {MR_EVT_BBU_RELEARN_POSTPONED, SS_ALERT_BATTERY_LEARN_POSTPONED, nullptr, false, false},
    {MR_EVT_BBU_RELEARN_WILL_START_IN_4_DAYS, SS_ALERT_BATTERY_LEARN_DUE_IN_DAYS, "4", false, false},
    {MR_EVT_BBU_RELEARN_WILL_START_IN_2_DAYS, SS_ALERT_BATTERY_LEARN_DUE_IN_DAYS, "2", false, true},
    {MR_EVT_BBU_RELEARN_WILL_START_IN_1_DAYS, SS_ALERT_BATTERY_LEARN_DUE_IN_HOURS, "24", false, true},
    {MR_EVT_BBU_RELEARN_WILL_START_IN_5_HOURS, SS_ALERT_BATTERY_LEARN_DUE_IN_HOURS, "5", false, true},
    {MR_EVT_BBU_BATTERY_REMOVED, SS_ALERT_BATTERY_REMOVED, nullptr, true, false, true},
    {MR_EVT_BBU_BATTERY_CAP_BELOW_SOH_THRESHOLD, SS_ALERT_BATTERY_CAPACITY_BELOW_THRESHOLD, nullptr, true, true},
    {MR_EVT_BBU_BATTERY_CAP_ABOVE_SOH_THRESHOLD, SS_ALERT_BATTERY_CAPACITY_ABOVE_THRESHOLD, nullptr, true, true},
    {MR_EVT_BBU_GOOD, SS_ALERT_BATTERY_GOOD, nullptr, true, false, true},
    {MR_EVT_BBU_BAD, SS_ALERT_BATTERY_BAD, nullptr, true, false, true},
    {MR_EVT_BBU_BATTERY_SOH_INVALID, SS_ALERT_BATTERY_HEALTH_INVALID, nullptr, true, false},
    {MR_EVT_BBU_CHARGE_COMPLETE, SS_ALERT_BATTERY_CHARGE_COMPLETE, nullptr, true, false},
    {MR_EVT_BBU_PERIODIC_RELEARN_PENDING, SS_ALERT_BATTERY_PERIODIC_LEARN_PENDING, nullptr, false, false},
    {MR_EVT_BBU_RELEARN_PENDING, NO_ALERT},
    {MR_EVT_BBU_RELEARN_REQUESTED, NO_ALERT},
    {MR_EVT_BBU_PROP_CHANGED, NO_ALERT},
};
// clang-format on

// Any other event is reported with the firmware's text.
constexpr BatteryRow kOtherEvent{MR_EVT_BOOT, SS_ALERT_CONTROLLER_EVENT, nullptr, true, false};

// A row of true, false such as MR_EVT_BBU_CHARGING is sent on both kinds of controller, and true,
// true as for MR_EVT_BBU_DISCHARGING only where no heartbeat runs. False, false as for
// MR_EVT_BBU_RELEARN_STARTED is sent only where one does, and false, true on neither kind.
bool Sends(const BatteryRow& row, std::optional<u32> model) {
    // Without a stored model the kind of controller is unknown. The alert is then sent whatever
    // the flags say, so that it is not lost.
    if (!model) return true;
    return MODELS_WITHOUT_BATTERY_HEARTBEAT.Contains(*model) ? row.withoutHeartbeat
                                                             : !row.heartbeatTells;
}

// NULL means that the code is not in the table, and the caller falls back to kOtherEvent. A code
// found in a NO_ALERT row is different: that event is known and dropped.
const BatteryRow* RowOf(u32 code) {
    for (const BatteryRow& row : kBatteryRows) {
        if (row.code == code) return &row;
    }
    return nullptr;
}

}  // namespace

// The order is: find the row, drop what has no alert, read the model, walk the controller where
// the row asks for it, then decide on sending. The walk comes before the alert, so the alert goes
// out on a controller whose stored objects were just refreshed.
void ProcessSlEventLocaleBbu(const SL_EVENT_DETAIL_T& event) {
    const BatteryRow* known = RowOf(event.evtDetail.code);
    const BatteryRow& row = known ? *known : kOtherEvent;
    if (row.alert == NO_ALERT) return;
    // Read before the walk, so the decision rests on the controller as it was stored when the
    // event came in. Only the number is kept, not the stored object.
    const std::optional<u32> model =
        FindU32(FindController(event.ctrlId).get(), SSPROP_CONTROLLER_MODEL_U32);
    // The rows that ask for a walk are true, false in their flags, so no alert is held back after
    // one.
    if (row.rediscover) RediscoverController(event.ctrlId);
    if (!Sends(row, model)) return;
    // Kept in a local because the sender is given a pointer into it, which has to stay valid until
    // the call returns.
    const std::string description = known ? "" : EventDescription(event.evtDetail);
    SendSasBatteryUpdates(event.ctrlId, kBattery, row.alert,
                          known ? row.text : description.c_str());
}

}  // namespace sasmok
