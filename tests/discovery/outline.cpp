/*
 * Turns the stored tree into short text that tests can compare. Outline and Places both walk the
 * tree and use Place, which builds an address from the key list each object carries, so the text
 * shows the keys an object was published under.
 */
#include "tests/discovery/outline.h"

#include <map>

#include "platform/host/objects.h"

namespace standin {
namespace {

// Outline looks names up with at(), which throws for a type that is not listed here.
const std::map<u32, std::string> kKinds = {
    {SS_OBJ_CONTROLLER, "controller"},     {SS_OBJ_BATTERY, "battery"},
    {SS_OBJ_CHANNEL, "connector"},         {SS_OBJ_ENCLOSURE, "enclosure"},
    {SS_OBJ_ARRAY_DISK, "disk"},           {SS_OBJ_TAPE, "tape"},
    {SS_OBJ_VIRTUAL_DISK, "virtual disk"},
};

u32 TypeOf(const Set& object) { return object.U32(SSPROP_OBJECT_TYPE_U32).value(); }

// The controller's number is left out of the keys of what lies below it.
std::string Place(const Set& object) {
    std::vector<u32> keys = object.Numbers(SSPROP_NEXUS_LIST_U32);
    // A controller has only this one key and keeps it, so it prints as its own number.
    if (keys.size() > 1) keys.erase(keys.begin());
    std::string place;
    for (const u32 key : keys) {
        place += (place.empty() ? "" : ":") + std::to_string(object.U32(key).value());
    }
    const std::optional<u32> deviceId = object.U32(SSPROP_DEVICEID_U32);
    // A device id alone is not enough: a virtual disk can have one too, but lies on no channel and
    // gets no suffix.
    const bool isDevice = deviceId && object.Has(SSPROP_CHANNEL_U32);
    return isDevice ? place + " #" + std::to_string(*deviceId) : place;
}

}  // namespace

std::string Outline(const StoreView& store) {
    std::string text = "\n";
    for (const auto& [object, depth] : store.Tree()) {
        text +=
            std::string(2 * depth, ' ') + kKinds.at(TypeOf(object)) + " " + Place(object) + "\n";
    }
    return text;
}

std::vector<std::string> Places(const StoreView& store, u32 type) {
    std::vector<std::string> places;
    for (const TreeNode& node : store.Tree()) {
        if (TypeOf(node.object) == type) places.push_back(Place(node.object));
    }
    return places;
}

}  // namespace standin
