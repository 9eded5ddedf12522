/*
 * Holds what the steps of a device walk share: the stored controller with its model and
 * attributes, its channels and the list of its virtual disks. Begin loads these and has to succeed
 * before the other methods are used, since they decide by model and search the channels.
 */
#include "sasmok/discovery/walk_state.h"

#include <algorithm>

#include "platform/host/controller_masks.h"
#include "sasmok/core/log.h"
#include "sasmok/models/discovery.h"
#include "sasmok/properties/connectors.h"

namespace sasmok {
namespace {

SDOConfig* FirstOn(std::span<const OwnedSet> objects, u32 port) {
    const auto found = std::ranges::find_if(
        objects, [port](const OwnedSet& object) { return PortOf(object.get()) == port; });
    // PortOf gives NO_PORT for an object without a channel. Without the bound, a search for
    // NO_PORT would find the first such object.
    return port < MAX_CONNECTORS && found != objects.end() ? found->get() : nullptr;
}

}  // namespace

u32 PortOf(const SDOConfig* object) {
    return FindU32(object, SSPROP_CHANNEL_U32).value_or(NO_PORT);
}

bool StoreUnder(const SDOConfig* object, const SDOConfig* parent) {
    DumpSet(object);
    const u32 status = RalInsertObject(object, parent);
    if (status != 0) DebugPrint("SASMOK:pdDiscover: RalInsertObject returns %u", status);
    return status == 0;
}

u32 DeviceWalk::Begin(u32 controllerId, WalkReading& walkReading) {
    cid = controllerId;
    // Only the address is kept, so `walkReading` must outlive its use by the walk.
    reading = &walkReading;
    if (const u32 status = GetControllerObject(nullptr, cid, &controller)) return status;
    number = U32OrZero(controller.get(), SSPROP_GLOBAL_CONTROLLERNUM_U32);
    model = ModelOf(controller.get());
    attributes = U32OrZero(controller.get(), SSPROP_ATTRIBUTES_MASK_U32);
    GetChannelByControllerId(&channels, cid);
    return GetVDList(cid, &virtualDisks);
}

const SDOConfig* DeviceWalk::Channel(u32 port) const { return FirstOn(channels, port); }

SDOConfig* DeviceWalk::FirstEnclosureOn(u32 port) const { return FirstOn(enclosures, port); }

// A connector whose channel names no primary counts as its own primary.
u32 DeviceWalk::PrimaryOf(u32 port) const {
    return FindU32(Channel(port), SSPROP_PRIMARY_CHANNEL_U32).value_or(port);
}

// If port 1 has port 0 as its primary, models with multipath connectors show 0 and the others show
// 1.
u32 DeviceWalk::ShownPort(u32 port) const {
    return MODELS_MULTIPATH_CONNECTORS.Contains(model) ? PrimaryOf(port) : port;
}

bool DeviceWalk::StoreUnderChannel(const SDOConfig* object) const {
    if (const SDOConfig* channel = Channel(PortOf(object))) return StoreUnder(object, channel);
    DebugPrint("SASMOK:pdDiscover: FAIL - ConnectedAdaptPort invalid");
    return false;
}

// Picks one of three sources, and the order of the tests matters. With device id 32, listed index
// 1 and own index 2, a model in MODELS_ENCLINDEX_FROM_PDINFO gets 2. Otherwise a controller that
// enumerates its enclosures gets 32, unless its model is in MODELS_ENCLINDEX_FROM_LIST; what
// remains gets 1.
u32 DeviceWalk::EnclosureIndex(u16 deviceId, u8 listedIndex, u8 ownIndex) const {
    if (MODELS_ENCLINDEX_FROM_PDINFO.Contains(model)) return ownIndex;
    const bool enumerates = attributes & ATTRIB_CTRL_ENCLOSURE_ENUMERATION;
    return enumerates && !MODELS_ENCLINDEX_FROM_LIST.Contains(model) ? deviceId : listedIndex;
}

}  // namespace sasmok
