// The walk that publishes a controller's connectors.
#pragma once

#include "platform/types.h"

namespace sasmok {

// Publishes one channel for each connector of the stored controller, with its multipath partner and
// the health of the pair, and settles the controller's multipath view. The status of the failed
// controller lookup, else of the last insertion. Takes the discovery mutex.
u32 connectorDiscoverAll(u32 cid);

}  // namespace sasmok
