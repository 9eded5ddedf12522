// Configuration events: cleared, imported and automatic configurations, reported on the
// controller after it has been walked again.
#include <cstring>
#include <string>
#include <string_view>

#include "platform/host/codes.h"
#include "platform/host/controller_masks.h"
#include "sasmok/core/log.h"
#include "sasmok/core/state_word.h"
#include "sasmok/discovery/senders.h"
#include "sasmok/discovery/virtual_disk_walk.h"
#include "sasmok/events/sasaen.h"
#include "sasmok/events/translator_support.h"
#include "sasmok/properties/controller.h"

namespace sasmok {
namespace {

constexpr u32 NO_ALERT = 0;

enum class Walk : u8 {
    None,
    Controller,
    ForConfigChange,  // the walk knows that the configuration changed
};

struct ConfigRow {
    MR_EVT code;
    u32 alert;  // NO_ALERT for none
    Walk walk = Walk::None;
    bool destroy = false;  // the alert first deletes the controller's virtual disks
};

constexpr ConfigRow kConfigRows[] = {
    {MR_EVT_CFG_CLEARED, SS_ALERT_CONFIGURATION_CLEARED, Walk::ForConfigChange, true},
    {MR_EVT_FOREIGN_CFG_DETECTED, NO_ALERT},
    {MR_EVT_FOREIGN_CFG_IMPORTED, SS_ALERT_FOREIGN_CONFIG_IMPORTED, Walk::ForConfigChange},
    {MR_EVT_FOREIGN_CFG_CLEARED, SS_ALERT_FOREIGN_CONFIG_CLEARED, Walk::Controller},
    {MR_EVT_FOREIGN_CFG_TABLE_OVERFLOW, SS_ALERT_FOREIGN_CONFIG_TABLE_OVERFLOW},
    {MR_EVT_FOREIGN_CFG_PARTIAL_IMPORT, SS_ALERT_FOREIGN_CONFIG_PARTIALLY_IMPORTED},
    {MR_EVT_CFG_CMD_LOST, SS_ALERT_CONFIG_COMMAND_LOST, Walk::Controller},
};

// Any other event is reported with the firmware's text.
constexpr ConfigRow kOtherEvent{MR_EVT_BOOT, SS_ALERT_CONTROLLER_EVENT, Walk::Controller};

const ConfigRow* RowOf(u32 code) {
    for (const ConfigRow& row : kConfigRows) {
        if (row.code == code) return &row;
    }
    return nullptr;
}

void WalkFor(const ConfigRow& row, u32 ctrlId) {
    if (row.walk == Walk::None) return;
    const ScopedState change(row.walk == Walk::ForConfigChange ? INIT_CONFIG_CHANGE : 0);
    RediscoverController(ctrlId);
}

// The automatic configuration says who made it, in a text of its own.
void ReportAutomaticConfiguration(const SL_EVENT_DETAIL_T& event) {
    const auto& field = event.evtDetail.args.str;
    const std::string_view creator(field, strnlen(field, sizeof field));
    if (creator == "user") {
        setAutoConfigProgressState(event.ctrlId, AUTOCONFIG_IDLE);
        SendSasControllerUpdates(event.ctrlId, SS_ALERT_AUTO_CONFIG_CREATED_BY_USER);
    } else if (creator == "firmware") {
        SendSasControllerUpdates(event.ctrlId, SS_ALERT_AUTO_CONFIG_CREATED_BY_FIRMWARE);
    } else {
        DebugPrint("SASMOK:ProcessSlEventLocaleConfig: automatic configuration by \"%.*s\"",
                   TEXT_ARG(creator));
    }
}

}  // namespace

void ProcessSlEventLocaleConfig(const SL_EVENT_DETAIL_T& event) {
    if (event.evtDetail.code == MR_EVT_CFG_AUTO_CREATED) return ReportAutomaticConfiguration(event);

    const ConfigRow* known = RowOf(event.evtDetail.code);
    const ConfigRow& row = known ? *known : kOtherEvent;
    WalkFor(row, event.ctrlId);
    if (row.alert == NO_ALERT) return;
    const std::string description = known ? "" : EventDescription(event.evtDetail);
    SendSasControllerUpdates(event.ctrlId, row.alert, known ? nullptr : description.c_str(),
                             row.destroy);
    // The event may be late: virtual disks created since the clear were walked above and have
    // just been deleted with the old ones, and their own rediscovery may have been bypassed.
    if (row.destroy) vdDiscoverAll(event.ctrlId);
}

}  // namespace sasmok
