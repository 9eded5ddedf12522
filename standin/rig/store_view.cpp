#include "standin/rig/store_view.h"

#include <stdexcept>

#include "standin/host/control.h"
#include "standin/rig/host_set.h"
#include "standin/rig/vocabulary.h"

namespace standin {
namespace {

constexpr PropertyId kNumber = SSPROP_GLOBAL_CONTROLLERNUM_U32;

PropertyValue UsualKeys(u32 type, const Set& properties) {
    switch (type) {
        case SS_OBJ_CONTROLLER: return CONTROLLER_KEYS;
        case SS_OBJ_CHANNEL: return CHANNEL_KEYS;
        case SS_OBJ_BATTERY: return BATTERY_KEYS;
        case SS_OBJ_ENCLOSURE: return ENCLOSURE_KEYS;
        case SS_OBJ_VIRTUAL_DISK: return VIRTUAL_DISK_KEYS;
        case SS_OBJ_TAPE: return DIRECT_DEVICE_KEYS;
        case SS_OBJ_ARRAY_DISK:
            if (properties.Has(SSPROP_ENCLOSUREID_U32)) return ENCLOSED_DISK_KEYS;
            return DIRECT_DEVICE_KEYS;
        default: return {};
    }
}

}  // namespace

std::vector<TreeNode> StoreView::Tree() const {
    std::vector<TreeNode> tree;
    for (const StoredObject& stored : WalkStore()) {
        tree.push_back({Set::Of(stored.object.get()), stored.depth});
    }
    return tree;
}

std::vector<Set> StoreView::Objects(u32 type, const Set& parent) const {
    const FaultsPaused paused;
    const HostSet root(parent);
    SDOConfig** list = nullptr;
    u32 count = 0;
    if (RalListAssociatedObjects(parent ? root.get() : nullptr, type, &list, &count) != 0)
        return {};
    std::vector<Set> objects;
    for (u32 i = 0; i < count; ++i) objects.push_back(Set::Of(list[i]));
    RalListFree(list, count);
    return objects;
}

Set StoreView::Object(u32 type, const Set& values) const {
    for (Set& object : Objects(type)) {
        if (object.Includes(values)) return std::move(object);
    }
    return {};
}

Set StoreView::Controller(u32 number) const {
    return Object(SS_OBJ_CONTROLLER, {{kNumber, number}});
}

Set StoreView::Battery(u32 number) const { return Object(SS_OBJ_BATTERY, {{kNumber, number}}); }

Set StoreView::Channel(u32 number, u32 channel) const {
    return Object(SS_OBJ_CHANNEL, {{kNumber, number}, {SSPROP_CHANNEL_U32, channel}});
}

Set StoreView::Enclosure(u32 number, u32 channel, u32 enclosureId) const {
    return Object(
        SS_OBJ_ENCLOSURE,
        {{kNumber, number}, {SSPROP_CHANNEL_U32, channel}, {SSPROP_ENCLOSUREID_U32, enclosureId}});
}

Set StoreView::Disk(u32 number, u32 deviceId) const {
    return Object(SS_OBJ_ARRAY_DISK, {{kNumber, number}, {SSPROP_DEVICEID_U32, deviceId}});
}

Set StoreView::VirtualDisk(u32 number, u32 targetId) const {
    return Object(SS_OBJ_VIRTUAL_DISK,
                  {{kNumber, number}, {SSPROP_LOGICAL_DRIVE_NUMBER_U32, targetId}});
}

Set StoreView::Plant(u32 type, const Set& properties, const Set& parent) const {
    const Set usual{{SSPROP_OBJECT_TYPE_U32, type},
                    {SSPROP_OWNER_PLUGIN_U32, SS_OWNER_SAS_PLUGIN},
                    {SSPROP_NEXUS_LIST_U32, UsualKeys(type, properties)}};
    Set object = usual.With(properties);
    const FaultsPaused paused;
    const HostSet above(parent);
    if (RalInsertObject(HostSet(object), parent ? above.get() : nullptr) != 0) {
        throw std::invalid_argument("the store refuses this " +
                                    NameOf(Vocabulary::ObjectType, type));
    }
    return object;
}

}  // namespace standin
