/*
 * Gathers what an alert needs from its controller and sends it. The constructor looks the
 * controller up once, and the methods take settings, model and SAS address from that object. A
 * sender makes a notification with NewAlert, has its keys begun by AlertSource, and hands both to
 * SendAlert, which takes ownership of them.
 */
#include "sasmok/discovery/alert_source.h"

#include "platform/host/controller_masks.h"
#include "sasmok/core/log.h"
#include "sasmok/core/sasutil.h"
#include "sasmok/models/discovery.h"

namespace sasmok {
namespace {

// The second connector of a multipath pair is shown as the first.
u32 PrimaryConnector(u32 ctrlId, u32 port) {
    ChannelObjects channels;
    const u32 status = GetChannelByControllerId(&channels, ctrlId);
    if (status != SS_STATUS_SUCCESS) {
        DebugPrint(
            "SASMOK:SendSasADUpdates: GetChannelByControllerId returns %u hence using same channel",
            status);
        return port;
    }
    // The port is used as an index into the channels, and one past the end stands for itself. So
    // does a channel that names no primary; if channel 1 names 0, the result is 0.
    if (port >= channels.size()) return port;
    return FindU32(channels[port].get(), SSPROP_PRIMARY_CHANNEL_U32).value_or(port);
}

}  // namespace

AlertSource::AlertSource(const char* sender, u32 ctrlId) : ctrlId_(ctrlId) {
    const u32 status = GetControllerObject(nullptr, ctrlId, &controller_);
    if (status == SS_STATUS_SUCCESS) {
        globalNumber_ = U32OrZero(controller_.get(), SSPROP_GLOBAL_CONTROLLERNUM_U32);
        return;
    }
    DebugPrint("SASMOK:%s: GetControllerObject returns %u", sender, status);
    // Perhaps only the copy failed, and that must not put the alert on controller 0.
    GetGlobalControllerNumber(ctrlId, &globalNumber_);
}

OwnedSet AlertSource::Keys(u32 type, std::span<const u32> keyList) const {
    OwnedSet keys = NewSet({{SSPROP_OWNER_PLUGIN_U32, SS_OWNER_SAS_PLUGIN},
                            {SSPROP_OBJECT_TYPE_U32, type},
                            {SSPROP_GLOBAL_CONTROLLERNUM_U32, GlobalNumber()}});
    PutKeyList(keys.get(), keyList);
    return keys;
}

u32 AlertSource::MappedConnector(u32 port) const {
    const u32 settings = U32OrZero(controller_.get(), SSPROP_CTRL_METHOD_MASK_U32);
    // Takes precedence over the model: with this setting each port maps to 0. Otherwise only the
    // models in the set below have their primary connector looked up, and the rest keep their
    // port.
    if (settings & CTRL_CHANGE_MULTIPATH_VIEW_ON) return 0;
    if (!MODELS_CHANNEL_BASE_200.Contains(ModelOf(controller_.get()))) return port;
    return PrimaryConnector(ctrlId_, port);
}

void AlertSource::PutSasAddress(SDOConfig* keys) const {
    // An address that the controller does not state is put as 0 rather than left out.
    PutU64(keys, SSPROP_CTRL_SAS_ADDRESS_U64,
           U64OrZero(controller_.get(), SSPROP_CTRL_SAS_ADDRESS_U64));
}

void PutAlertText(SDOConfig* notification, PropertyId id, const char* text) {
    // An empty text is still put; only a null pointer leaves the property out.
    if (text) PutString(notification, id, text);
}

OwnedSet NewAlert(u32 alert, const char* firstText, const char* secondText) {
    OwnedSet notification = NewAlertNotification(alert);
    PutAlertText(notification.get(), SSPROP_ALERT_STRING1_STRING, firstText);
    PutAlertText(notification.get(), SSPROP_ALERT_STRING2_STRING, secondText);
    return notification;
}

u32 SendAlert(const char* sender, OwnedSet notification, OwnedSet keys) {
    // The keys go in before the dump, so the log shows what is sent, and the dump comes before the
    // move, which gives the notification away.
    PutSet(notification.get(), SSPROP_OBJECT_KEYS_SDO, std::move(keys));
    DumpSet(notification.get());
    const u32 status = SendNotification(std::move(notification));
    DebugPrint("SASMOK:%s: RalSendNotification returns %u", sender, status);
    return status;
}

}  // namespace sasmok
