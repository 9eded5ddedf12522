// The steps of a device walk that concern enclosures. All are published in the name of the host's
// enclosure provider.
#pragma once

#include "sasmok/discovery/walk_state.h"

namespace sasmok {

// Fills `walk.enclosures` from the device list. They are stored only in the first discovery and
// after an enclosure change; a sled always is. Fails when they cannot be numbered.
u32 PublishEnclosures(DeviceWalk& walk);

// Sees to it that each connector with enclosed devices has an enclosure to show them in.
void makeBackPlanes(DeviceWalk& walk);

// Publishes which slots of each sled are zoned to this controller, and deletes the sleds that have
// none. The status of the last step taken.
u32 UpdateKestrinSlotInfo(const DeviceWalk& walk);

// What every enclosure and backplane begins with.
OwnedSet NewEnclosure(const DeviceWalk& walk, u32 deviceId, u32 index);
void PlaceEnclosure(SDOConfig* enclosure, u32 enclosureId, u32 port);

inline bool HasRoomForEnclosure(const DeviceWalk& walk) {
    return walk.enclosures.size() < MR_MAX_ENCLOSURES;
}

bool IsSled(const SDOConfig* enclosure);

}  // namespace sasmok
