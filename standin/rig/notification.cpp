/*
 * Turns the host's notification sets into plain values that tests can inspect and print.
 * ReceiveNotifications copies each set before it frees the disks that the payload lists, so a
 * Notification holds no host memory.
 */
#include "standin/rig/notification.h"

#include <ostream>

#include "standin/host/store_control.h"
#include "standin/rig/host_set.h"
#include "standin/rig/vocabulary.h"

namespace standin {

// Members are initialized in the order of their declaration, and whole comes after the fields read
// from the parameter, so the move is last. The body must read whole, as the parameter is empty by
// then. A missing type becomes 0.
Notification::Notification(Set notification)
    : type(notification.U32(SSPROP_NOTIFICATION_TYPE_U32).value_or(0)),
      alert(notification.U32(SSPROP_ALERT_NUMBER_U32)),
      status(notification.U32(SSPROP_COMMAND_STATUS_U32)),
      keys(notification.Nested(SSPROP_OBJECT_KEYS_SDO)),
      payload(notification.Nested(SSPROP_PAYLOAD_SDO)),
      command(notification.Nested(SSPROP_COMMAND_SDO)),
      whole(std::move(notification)) {
    for (const PropertyId id : {SSPROP_ALERT_STRING1_STRING, SSPROP_ALERT_STRING2_STRING}) {
        // An absent text is skipped, so the second text comes first in strings when it is alone.
        if (const auto text = whole.String(id)) strings.push_back(*text);
    }
}

std::ostream& operator<<(std::ostream& out, const Notification& notification) {
    out << NameOf(Vocabulary::NotificationType, notification.type);
    if (notification.alert) out << ' ' << NameOf(Vocabulary::Alert, *notification.alert);
    if (notification.status) out << ' ' << NameOf(Vocabulary::Status, *notification.status);
    for (const std::string& text : notification.strings) out << " \"" << text << '"';
    if (notification.keys) out << " about " << notification.keys;
    if (notification.payload) out << " with " << notification.payload;
    return out;
}

std::vector<Notification> ReceiveNotifications() {
    std::vector<Notification> received;
    for (const auto& [sent, stamp] : TakeNotifications()) {
        received.emplace_back(Set::Of(sent.get())).stamp = stamp;
        for (const PropertyInfo& property : PropertiesOf(sent.get())) {
            // The disks are freed apart from the set, because a handle list does not own what it
            // names.
            if (property.id != SSPROP_PAYLOAD_SDO) continue;
            for (const SDOConfig* payload : property.nested) FreeHandleLists(payload);
        }
    }
    return received;
}

}  // namespace standin
