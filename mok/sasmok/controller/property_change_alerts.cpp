// The alert that a property change reported by the firmware stands for.
#include <iterator>

#include "platform/host/codes.h"
#include "sasmok/controller/controller_properties.h"
#include "sasmok/sasmok.h"

namespace sasmok {
namespace {

// By the bits of the change, from 1 up.
constexpr u32 kCombinedAlerts[] = {
    SS_ALERT_ABORT_CC_ON_ERROR_CHANGED,
    SS_ALERT_COPYBACK_SETTING_CHANGED,
    SS_ALERT_ABORT_CC_COPYBACK_CHANGED,
    SS_ALERT_SMART_COPYBACK_CHANGED,
    SS_ALERT_ABORT_CC_SMART_COPYBACK_CHANGED,
    SS_ALERT_COPYBACK_SMART_COPYBACK_CHANGED,
    SS_ALERT_ABORT_CC_COPYBACK_SMART_COPYBACK_CHANGED,
    SS_ALERT_LOAD_BALANCE_CHANGED,
    SS_ALERT_ABORT_CC_LOAD_BALANCE_CHANGED,
    SS_ALERT_COPYBACK_LOAD_BALANCE_CHANGED,
    SS_ALERT_ABORT_CC_COPYBACK_LOAD_BALANCE_CHANGED,
    SS_ALERT_SMART_COPYBACK_LOAD_BALANCE_CHANGED,
    SS_ALERT_ABORT_CC_SMART_COPYBACK_LOAD_BALANCE_CHANGED,
    SS_ALERT_COPYBACK_SMART_COPYBACK_LOAD_BALANCE_CHANGED,
    SS_ALERT_ABORT_CC_COPYBACK_SMART_COPYBACK_LOAD_BALANCE_CHANGED,
};

// A change of the multipath view outweighs whatever changed with it.
u32 AlertOfPropertyChange(u32 change) {
    if (change >= 1 && change <= std::size(kCombinedAlerts)) return kCombinedAlerts[change - 1];
    if (change >= PROPERTY_CHANGE_MULTIPATH_VIEW && change < PROPERTY_CHANGE_DISK_WRITE_CACHE) {
        return SS_ALERT_MULTIPATH_VIEW_CHANGED;
    }
    if (change == PROPERTY_CHANGE_DISK_WRITE_CACHE) return SS_ALERT_DISK_WRITE_CACHE_POLICY_CHANGED;
    return SS_ALERT_NONE;
}

}  // namespace

void sasSetChangeControllerPropertiesAEN(u32 change) {
    cache->aen_new = AlertOfPropertyChange(change);
}

}  // namespace sasmok
