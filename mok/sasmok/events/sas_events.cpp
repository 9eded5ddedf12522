// SAS topology events, reported on the controller with the firmware's text.
#include <string>

#include "platform/host/codes.h"
#include "sasmok/discovery/senders.h"
#include "sasmok/events/sasaen.h"
#include "sasmok/events/translator_support.h"

namespace sasmok {
namespace {

using namespace std::chrono_literals;

// A wide port loses and regains its links one at a time; the alert waits for the last.
constexpr std::chrono::seconds kLinkSettling = 2s;

constexpr u32 NO_ALERT = 0;

struct SasRow {
    MR_EVT code;
    u32 alert;                // NO_ALERT for none
    bool settle = false;      // the event queue waits first
    bool rediscover = false;  // after the alert
};

// Searched by code, so the order of the rows does not matter as long as no code appears twice.
constexpr SasRow kSasRows[] = {
    {MR_EVT_SAS_TOPOLOGY_LOOP_DETECTED, SS_ALERT_SAS_TOPOLOGY_ERROR},
    {MR_EVT_SAS_TOPOLOGY_UNADDRESSABLE_DEVICE, SS_ALERT_SAS_TOPOLOGY_ERROR},
    {MR_EVT_SAS_TOPOLOGY_MULTIPLE_PORTS_TO_SAME_ADDR, SS_ALERT_SAS_TOPOLOGY_ERROR},
    {MR_EVT_SAS_TOPOLOGY_OUT_OF_ROUTE_ENTRIES, SS_ALERT_SAS_TOPOLOGY_ERROR},
    {MR_EVT_SAS_TOPOLOGY_INDEX_NOT_FOUND, SS_ALERT_SAS_TOPOLOGY_ERROR},
    {MR_EVT_SAS_TOPOLOGY_MULITPLE_SUBTRACTIVE, SS_ALERT_SAS_TOPOLOGY_ERROR},
    {MR_EVT_SAS_TOPOLOGY_TABLE_TO_TABLE, SS_ALERT_SAS_TOPOLOGY_ERROR},
    {MR_EVT_SAS_TOPOLOGY_EXPANDER_ERR, SS_ALERT_SAS_EXPANDER_ERROR},
    {MR_EVT_SAS_TOPOLOGY_SMP_FUNCTION_FAILED, SS_ALERT_SAS_EXPANDER_ERROR},
    {MR_EVT_SAS_TOPOLOGY_SMP_TIMEOUT, SS_ALERT_SAS_SMP_ERROR},
    {MR_EVT_SAS_TOPOLOGY_SMP_CRC_ERROR, SS_ALERT_SAS_SMP_ERROR},
    {MR_EVT_SAS_TOPOLOGY_MULTIPLE_PATHS, NO_ALERT, false, true},
    {MR_EVT_SAS_WIDE_PORT_LINK_LOST, SS_ALERT_SAS_PORT_LINK_LOST, true},
    {MR_EVT_SAS_WIDE_PORT_LINK_RESTORED, SS_ALERT_SAS_PORT_LINK_RESTORED, true},
    {MR_EVT_SAS_PHY_ERROR_RATE_EXCEEDED, SS_ALERT_SAS_PORT_LINK_LOST, true, true},
};

// RowOf returns this without comparing its code; only the alert and the two false flags count. An
// event that has no row is therefore reported at once and starts no rediscovery.
constexpr SasRow kOtherEvent{MR_EVT_BOOT, SS_ALERT_CONTROLLER_EVENT};

const SasRow& RowOf(u32 code) {
    for (const SasRow& row : kSasRows) {
        if (row.code == code) return row;
    }
    return kOtherEvent;
}

}  // namespace

// The steps of a row run in a fixed order: wait, alert, rediscovery.
// MR_EVT_SAS_PHY_ERROR_RATE_EXCEEDED takes all three: the queue is held up for two seconds, the
// link-lost alert is sent, and the controller is rediscovered.
void ProcessSlEventLocaleSas(const SL_EVENT_DETAIL_T& event) {
    const SasRow& row = RowOf(event.evtDetail.code);
    if (row.settle) HoldUpEvents(kLinkSettling);
    // MR_EVT_SAS_TOPOLOGY_MULTIPLE_PATHS is the one row that skips this and goes straight to the
    // rediscovery.
    if (row.alert != NO_ALERT) {
        // Kept in a local because c_str() points into it during the call below.
        const std::string description = EventDescription(event.evtDetail);
        SendSasControllerUpdates(event.ctrlId, row.alert, description.c_str());
    }
    if (row.rediscover) RediscoverController(event.ctrlId);
}

}  // namespace sasmok
