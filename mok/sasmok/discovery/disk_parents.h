// Finds the enclosure of a device walk that a disk is to be published in.
#pragma once

#include <set>
#include <utility>

#include "sasmok/discovery/walk_state.h"

namespace sasmok {

// One serves a whole walk, since it remembers the slots that it has lent.
class DiskParents {
  public:
    explicit DiskParents(const DeviceWalk& walk) : walk_(walk) {}

    // The disk's own enclosure on `port`, failing that the first one there. NULL when there is
    // none, or when another disk has that slot in it. `disk` has been read.
    const SDOConfig* For(const ListedDevice& disk, u32 port);

  private:
    const SDOConfig* LastDitch(const ListedDevice& disk, u32 port);

    const DeviceWalk& walk_;
    std::set<std::pair<u32, u8>> lentSlots_;  // by connector
};

// The connector that a listed device is cabled to.
u32 ConnectorOf(const DeviceWalk& walk, const ListedDevice& device);

}  // namespace sasmok
