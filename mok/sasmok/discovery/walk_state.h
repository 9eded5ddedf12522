// What the steps of a device walk share. It lives for one walk, under the discovery mutex.
#pragma once

#include <vector>

#include "sasmok/core/sasutil.h"
#include "sasmok/properties/device_values.h"
#include "sasmok/properties/enclosures.h"
#include "sasmok/properties/walk_reading.h"

namespace sasmok {

struct DeviceWalk {
    // Fills in the controller and what is stored below it; the status of the lookup that failed.
    // `reading` is of that controller, and outlives the walk.
    u32 Begin(u32 controllerId, WalkReading& reading);

    // The channel object of a connector, or NULL. Never hand NULL to the store as a parent or as
    // the root of a listing: there it stands for the whole store.
    const SDOConfig* Channel(u32 port) const;

    // The primary of the multipath pair in which `port` is the secondary, else `port`.
    u32 PrimaryOf(u32 port) const;

    // The same on the models whose devices are shown on the primary; `port` on all others.
    u32 ShownPort(u32 port) const;

    // Stores `object` under the channel that it names. False, and logged, when that fails.
    bool StoreUnderChannel(const SDOConfig* object) const;

    // SSPROP_ENCLOSURE_INDEX_U32 of a device. `deviceId` is the index where the controller
    // enumerates its enclosures.
    u32 EnclosureIndex(u16 deviceId, u8 listedIndex, u8 ownIndex) const;

    // The first of `enclosures` on that connector, or NULL.
    SDOConfig* FirstEnclosureOn(u32 port) const;

    u32 cid = 0;
    u32 number = 0;  // the global one
    u32 model = 0;
    u32 attributes = 0;
    WalkReading* reading = nullptr;  // shared by the disks that the walk reads
    OwnedSet controller;
    ChannelObjects channels;
    std::vector<OwnedSet> virtualDisks;

    // Only the walk over all devices has these. The enclosures are the disks' parents.
    CTRL_PD_INFO devices;
    std::vector<OwnedSet> enclosures;
};

// The connector that an object names, or NO_PORT.
u32 PortOf(const SDOConfig* object);

// Stores `object` under `parent`, which is not NULL. False, and logged, when that fails.
bool StoreUnder(const SDOConfig* object, const SDOConfig* parent);

inline bool IsDirectlyAttached(const MR_PD_ADDRESS& address) {
    return !NamesEnclosure(address.enclDeviceId);
}

}  // namespace sasmok
