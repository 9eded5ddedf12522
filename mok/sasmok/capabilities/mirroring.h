// Enclosure-aware mirroring: a RAID10 whose pairs survive the loss of an enclosure where possible.
#pragma once

#include <vector>

#include "platform/host/property_set.h"
#include "sasmok/capabilities/mirror_rules.h"

namespace sasmok {

// Keeps the disks that have a partner of similar size, pair after pair. Pairing across enclosures
// stops at `expected` disks; of a single enclosure, all that qualify are kept.
//
// After a success the list is not empty. SS_STATUS_ERROR when no mirror can be formed, and
// SS_STATUS_NO_MEMORY, leave it as it was.
u32 getOrderedSpanForIM(std::vector<const SDOConfig*>* disks, u32 expected);

}  // namespace sasmok
