/*
 * Publishes a controller's connectors as channel objects in the store. connectorDiscoverAll loads
 * the controller and sets up one Walk that the other functions share. SettleMultipath has to run
 * first: it obtains the connector states and whether the multipath view is on, and PublishChannel
 * derives each channel's partner, attributes and health from them. Channels are inserted under the
 * controller one after another, and a failed insertion does not stop the next.
 */
#include "sasmok/discovery/connector_walk.h"

#include <algorithm>

#include "platform/host/controller_masks.h"
#include "sasmok/core/log.h"
#include "sasmok/core/sasutil.h"
#include "sasmok/models/discovery.h"
#include "sasmok/models/families.h"
#include "sasmok/properties/connectors.h"
#include "sasmok/sasmok.h"

namespace sasmok {
namespace {

constexpr u32 kPathFaults = ATTRIB_CHANNEL_FIRST_PATH_LOST | ATTRIB_CHANNEL_SECOND_PATH_LOST |
                            ATTRIB_CHANNEL_PRIMARY_PATH_SHORT | ATTRIB_CHANNEL_SECONDARY_PATH_SHORT;

// `controller` is borrowed from the caller's OwnedSet, which has to outlive the walk. `connectors`
// and `viewOn` keep their empty defaults on a model without multipath connectors.
struct Walk {
    u32 cid;
    SDOConfig* controller;
    u32 model;
    ConnectorStates connectors{};
    bool viewOn = false;

    // An index past the end yields an empty entry, so partner numbers and channel counts need no
    // range check at the call.
    CONNECTOR_INFO At(u32 index) const {
        return index < connectors.size() ? connectors[index] : CONNECTOR_INFO{};
    }
    bool IsEmpty(u32 index) const { return At(index).enclCount == 0; }
};

// ---- The controller's multipath view

u32 StoreView(const Walk& walk) {
    // The mask is read back from the controller, so both bits are cleared before one is set;
    // otherwise a change of view would leave the two set together.
    u32 mask = U32OrZero(walk.controller, SSPROP_CTRL_METHOD_MASK_U32);
    mask &= ~(CTRL_CHANGE_MULTIPATH_VIEW_ON | CTRL_CHANGE_MULTIPATH_VIEW_OFF);
    mask |= walk.viewOn ? CTRL_CHANGE_MULTIPATH_VIEW_ON : CTRL_CHANGE_MULTIPATH_VIEW_OFF;
    PutMask32(walk.controller, SSPROP_CTRL_METHOD_MASK_U32, mask);
    return RalInsertObject(walk.controller, nullptr);
}

u32 SettleMultipath(Walk& walk) {
    const u32 attributes = U32OrZero(walk.controller, SSPROP_ATTRIBUTES_MASK_U32);
    if (!MODELS_MULTIPATH_CONNECTORS.Contains(walk.model) ||
        !(attributes & ATTRIB_CTRL_MULTIPATH)) {
        return SS_STATUS_SUCCESS;
    }
    bool removeMultipath = false;
    GetSasConnectorMultipathState(walk.cid, walk.model,
                                  attributes & ATTRIB_CTRL_ENCLOSURE_ENUMERATION, &walk.connectors,
                                  &removeMultipath);
    // Pairing needs the connector states even on models without the view, hence this test comes
    // after they are read.
    if (!MODELS_MULTIPATH_VIEW.Contains(walk.model)) return SS_STATUS_SUCCESS;

    // The view is refused only when removal is asked for and both connectors are empty. With
    // removeMultipath set and enclosure counts of 0 and 1, `enable` stays true, so a pair with one
    // lost path can still be shown.
    const bool enable = !(removeMultipath && walk.IsEmpty(0) && walk.IsEmpty(1));
    setSasMultipathLogicalConnectorView(walk.controller, walk.At(0).isInMultipath, &walk.viewOn,
                                        enable);
    return StoreView(walk);
}

// ---- Pairs. Each function names the channel's partner and returns the attributes it adds.

void NamePartner(SDOConfig* channel, u32 index, u32 partner) {
    // The lower index is the primary. Of the pair 0 and 1, channel 0 gets secondary 1 and channel
    // 1 gets primary 0; a channel that names itself gets neither.
    if (index < partner) PutU32(channel, SSPROP_SECONDARY_CHANNEL_U32, partner);
    if (index > partner) PutU32(channel, SSPROP_PRIMARY_CHANNEL_U32, partner);
}

// Both paths should reach the same number of enclosures.
u32 PairInMultipath(const Walk& walk, SDOConfig* channel, u32 index) {
    const u32 partner = walk.At(index).multipathWithChannel;
    NamePartner(channel, index, partner);
    // Ordering by index makes both channels of a pair report the same fault. With two enclosures
    // on connector 0 and one on connector 1, each gets ATTRIB_CHANNEL_SECONDARY_PATH_SHORT.
    const u32 onPrimary = walk.At(std::min(index, partner)).enclCount;
    const u32 onSecondary = walk.At(std::max(index, partner)).enclCount;

    u32 attributes = ATTRIB_CHANNEL_MULTIPATH;
    if (onPrimary < onSecondary) attributes |= ATTRIB_CHANNEL_PRIMARY_PATH_SHORT;
    if (onPrimary > onSecondary) attributes |= ATTRIB_CHANNEL_SECONDARY_PATH_SHORT;
    return attributes;
}

// The view remembers a pair that the cabling no longer shows.
u32 PairWithBrokenPath(const Walk& walk, SDOConfig* channel, u32 index) {
    // The pair is taken to be connectors 0 and 1 here, not read from multipathWithChannel as in
    // PairInMultipath.
    if (index == 0) NamePartner(channel, 0, 1);
    if (index == 1) NamePartner(channel, 1, 0);

    u32 attributes = ATTRIB_CHANNEL_MULTIPATH;
    if (walk.IsEmpty(0)) attributes |= ATTRIB_CHANNEL_FIRST_PATH_LOST;
    if (walk.IsEmpty(1)) attributes |= ATTRIB_CHANNEL_SECOND_PATH_LOST;
    return attributes;
}

// Insertions merge, so a former partner has to be taken out.
void ForgetPartner(const SDOConfig* channel) {
    const OwnedSet stored = Retrieve(channel);
    for (const PropertyId id : {SSPROP_SECONDARY_CHANNEL_U32, SSPROP_PRIMARY_CHANNEL_U32}) {
        if (Has(stored.get(), id)) removePropertyFromRAL(stored.get(), id);
    }
}

// A pair seen in the cabling wins over the remembered view, and only a channel with neither loses
// its stored partner.
u32 Pair(const Walk& walk, SDOConfig* channel, u32 index) {
    if (walk.At(index).isInMultipath) return PairInMultipath(walk, channel, index);
    DebugPrint("SASMOK:connectorDiscoverAll: connector %u either in singlepath or path broken",
               index);
    if (walk.viewOn) return PairWithBrokenPath(walk, channel, index);
    ForgetPartner(channel);
    return 0;
}

// ---- Channels

OwnedSet NewChannel(const Walk& walk, u32 index) {
    const u32 globalNumber = U32OrZero(walk.controller, SSPROP_GLOBAL_CONTROLLERNUM_U32);
    OwnedSet channel = NewSet({{SSPROP_GLOBAL_CONTROLLERNUM_U32, globalNumber},
                               {SSPROP_CONTROLLERNUM_U32, walk.cid},
                               {SSPROP_OBJECT_TYPE_U32, SS_OBJ_CHANNEL},
                               {SSPROP_OWNER_PLUGIN_U32, SS_OWNER_SAS_PLUGIN},
                               {SSPROP_CHANNEL_U32, index},
                               {SSPROP_BUS_PROTOCOL_U32, SS_BUS_SAS}});
    PutMask64(channel.get(), SSPROP_STATE_U64, SS_STATE_READY);
    // Each walk starts from normal health, so a channel that was critical recovers once
    // PublishChannel finds no fault.
    PutU32(channel.get(), SSPROP_STATUS_U32, SS_HEALTH_NORMAL);
    PutKeyList(channel.get(), CHANNEL_KEYS);
    PutMask32(channel.get(), SSPROP_METHOD_MASK_U32, 0);
    PutMask32(channel.get(), SSPROP_CURRENT_METHOD_MASK_U32, 0);
    return channel;
}

u32 AttributesOfModel(u32 model) {
    u32 attributes = 0;
    if (MODELS_CHANNEL_BASE_200.Contains(model)) attributes |= ATTRIB_CHANNEL_HBA;
    if (MODELS_CHANNEL_BASE_600.Contains(model)) {
        attributes |= ATTRIB_CHANNEL_HBA | ATTRIB_CHANNEL_INTERNAL_HBA;
    }
    if (MODELS_CHANNEL_FLAG_8.Contains(model)) attributes |= ATTRIB_CHANNEL_SINGLE_CONNECTOR;
    if (model == MODEL_SLED_RAID) attributes |= ATTRIB_CHANNEL_MODULAR;
    return attributes;
}

u32 PublishChannel(const Walk& walk, u32 index) {
    const OwnedSet channel = NewChannel(walk, index);
    const bool pairs =
        MODELS_MULTIPATH_CONNECTORS.Contains(walk.model) && walk.model != MODEL_SLED_RAID;
    u32 attributes = AttributesOfModel(walk.model);
    if (walk.viewOn) attributes |= ATTRIB_CHANNEL_MULTIPATH;
    if (pairs) attributes |= Pair(walk, channel.get(), index);
    PutMask32(channel.get(), SSPROP_ATTRIBUTES_MASK_U32, attributes);

    // On a RAID controller, a faulty path counts only while the pair is shown as one connector.
    if ((attributes & kPathFaults) &&
        (walk.viewOn || MODELS_CHANNEL_BASE_200.Contains(walk.model))) {
        PutU32(channel.get(), SSPROP_STATUS_U32, SS_HEALTH_CRITICAL);
    }
    // The attribute alone does not decide: a view that is on sets it regardless of pairing, and
    // MODEL_SLED_RAID is never paired. The zero is written out because insertions merge, and an
    // omitted value would leave an old 1.
    const bool multipath = pairs && (attributes & ATTRIB_CHANNEL_MULTIPATH);
    PutU16(channel.get(), SSPROP_CHANNEL_MULTIPATH_U16, multipath ? 1 : 0);

    DumpSet(channel.get());
    const u32 status = RalInsertObject(channel.get(), walk.controller);
    if (status != 0) DebugPrint("SASMOK:connectorDiscoverAll: RalInsertObject returns %u", status);
    return status;
}

}  // namespace

u32 connectorDiscoverAll(u32 cid) {
    const std::lock_guard lock(cache->discoveryMutex);
    OwnedSet controller;
    if (const u32 status = GetControllerObject(nullptr, cid, &controller)) return status;

    Walk walk{.cid = cid, .controller = controller.get(), .model = ModelOf(controller.get())};
    // With a channel count of zero, this is the status returned.
    u32 status = SettleMultipath(walk);
    const u32 count = U32OrZero(walk.controller, SSPROP_CHANNEL_COUNT_U32);
    for (u32 index = 0; index < count; ++index) status = PublishChannel(walk, index);
    return LogExit("connectorDiscoverAll", status);
}

}  // namespace sasmok
