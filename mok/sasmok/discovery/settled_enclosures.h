// An enclosure's connector and id are among the keys of all its disks. Many controllers only count
// their enclosures, so one failed read would shift the ids and file disks under the keys of others.
#pragma once

#include <optional>
#include <vector>

#include "sasmok/discovery/walk_state.h"

namespace sasmok {

// The stored enclosures that keep their places in a walk: all that are still listed, except when
// the cabling is new and every enclosure answers, which is the time to number them afresh.
class SettledEnclosures {
  public:
    SettledEnclosures(const DeviceWalk& walk, bool cablingIsNew);

    // The first with that device id, or NULL.
    const SDOConfig* Find(u32 deviceId) const;

    std::optional<u32> IdOf(u32 deviceId, u32 port) const;
    bool AnotherHasPlaceOf(const SDOConfig* enclosure) const;

  private:
    std::vector<OwnedSet> stored_;
};

bool InSamePlace(const SDOConfig* enclosure, const SDOConfig* other);

}  // namespace sasmok
