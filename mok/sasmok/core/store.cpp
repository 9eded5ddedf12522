#include "sasmok/core/store.h"

#include "platform/host/codes.h"

namespace sasmok {

StoreList::StoreList(const SDOConfig* parent, u32 type)
    : status_(RalListAssociatedObjects(parent, type, &objects_, &count_)) {
    if (status_ == SS_STATUS_SUCCESS) return;
    objects_ = nullptr;
    count_ = 0;
}

StoreList::~StoreList() {
    if (status_ == SS_STATUS_SUCCESS) RalListFree(objects_, count_);
}

OwnedSet Retrieve(const SDOConfig* keys) {
    SDOConfig* object = nullptr;
    return OwnedSet(RalRetrieveObject(keys, &object) == SS_STATUS_SUCCESS ? object : nullptr);
}

u32 DeleteWithChildren(const SDOConfig* object) {
    return RalDeleteObject(object, RAL_DELETE_WITH_CHILDREN, nullptr);
}

u32 RemoveStoredProperties(const SDOConfig* object, std::span<const PropertyId> ids) {
    // The store looks only at the ids.
    const OwnedSet properties = NewSet();
    for (const PropertyId id : ids) PutU32(properties.get(), id, 0);
    return RalDeleteObject(object, RAL_DELETE_PROPERTIES, properties.get());
}

u32 RemoveStoredProperty(const SDOConfig* object, PropertyId id) {
    return RemoveStoredProperties(object, {&id, 1});
}

void Withdraw(SDOConfig* object, PropertyId id) {
    RemoveStoredProperty(object, id);
    Remove(object, id);
}

u32 SendNotification(OwnedSet notification) { return RalSendNotification(notification.release()); }

OwnedSet NewAlertNotification(u32 alert) {
    return NewSet(
        {{SSPROP_NOTIFICATION_TYPE_U32, SS_EVENT_ALERT}, {SSPROP_ALERT_NUMBER_U32, alert}});
}

bool IsOurs(const SDOConfig* object) {
    return FindU32(object, SSPROP_OWNER_PLUGIN_U32) == SS_OWNER_SAS_PLUGIN;
}

}  // namespace sasmok
