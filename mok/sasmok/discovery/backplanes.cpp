// A backplane may have no services processor, or one processor for the slots of both connectors.
// The host still wants an enclosure above the disks of each connector.

#include "platform/host/controller_masks.h"
#include "sasmok/discovery/enclosure_walk.h"
#include "sasmok/models/discovery.h"
#include "sasmok/properties/connectors.h"

namespace sasmok {
namespace {

bool IsEnclosedDevice(const MR_PD_ADDRESS& address) {
    return !IsDirectlyAttached(address) && address.enclDeviceId != address.deviceId &&
           address.scsiDevType != SCSI_DEVICE_NONE;
}

u8 PhysInUse(const DeviceWalk& walk) {
    u8 phys = 0;
    for (const auto& [address, info] : walk.devices) {
        if (info && IsEnclosedDevice(address)) phys |= PortBitmapOf(walk.cid, *info, *walk.reading);
    }
    return phys;
}

// NULL when the walk holds all the enclosures it can.
SDOConfig* Append(DeviceWalk& walk, OwnedSet enclosure) {
    if (!HasRoomForEnclosure(walk)) return nullptr;
    return walk.enclosures.emplace_back(std::move(enclosure)).get();
}

// Its first disk will tell its device id and its index.
OwnedSet SyntheticBackplane(const DeviceWalk& walk, u32 port) {
    OwnedSet backplane = NewEnclosure(walk, 0, 0);
    PlaceEnclosure(backplane.get(), 0, port);
    PutU32(backplane.get(), SSPROP_ENCLOSURE_TYPE_U32, ENCLOSURE_TYPE_BACKPLANE);
    return backplane;
}

u32 BackplanePort(const DeviceWalk& walk, u32 port, bool bothInUse) {
    const u32 settings = U32OrZero(walk.controller.get(), SSPROP_CTRL_METHOD_MASK_U32);
    const bool onFirst = bothInUse ? (settings & CTRL_CHANGE_MULTIPATH_VIEW_ON) != 0
                                   : MODELS_REAR_BACKPLANE_PORT0.Contains(walk.model);
    return onFirst ? 0 : port;
}

// The connector's own enclosure; else the other connector's, copied when that needs it too; else
// one made up.
SDOConfig* BackplaneFor(DeviceWalk& walk, u32 port, bool bothInUse) {
    if (SDOConfig* own = walk.FirstEnclosureOn(port)) return own;
    SDOConfig* other = walk.FirstEnclosureOn(port == 0 ? 1 : 0);
    if (!other) return Append(walk, SyntheticBackplane(walk, port));
    SDOConfig* backplane = bothInUse ? Append(walk, Clone(other)) : other;
    if (backplane) PutU32(backplane, SSPROP_CHANNEL_U32, BackplanePort(walk, port, bothInUse));
    return backplane;
}

void Publish(const DeviceWalk& walk, SDOConfig* backplane, u32 port) {
    if (!backplane) return;
    if (FindU32(backplane, SSPROP_STATUS_U32) != SS_HEALTH_CRITICAL) {
        PutMask64(backplane, SSPROP_STATE_U64, SS_STATE_READY);
        PutU32(backplane, SSPROP_STATUS_U32, SS_HEALTH_NORMAL);
    }
    PutKeyList(backplane, ENCLOSURE_KEYS);
    if (Retrieve(backplane)) return;

    // It hangs below the connector that it is cabled to, even when it is shown on the first.
    if (const SDOConfig* channel = walk.Channel(port)) {
        StoreUnder(backplane, channel);
    } else {
        walk.StoreUnderChannel(backplane);
    }
}

}  // namespace

void makeBackPlanes(DeviceWalk& walk) {
    if (MODELS_WITHOUT_BACKPLANES.Contains(walk.model)) return;
    const u8 phys = PhysInUse(walk);
    const bool first = phys & PHYS_OF_PORT_0;
    const bool second = phys & PHYS_OF_PORT_1;
    if (first) Publish(walk, BackplaneFor(walk, 0, second), 0);
    if (second) Publish(walk, BackplaneFor(walk, 1, first), 1);
}

}  // namespace sasmok
