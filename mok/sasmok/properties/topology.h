// The graph of expanders and devices behind a controller. It comes from the devices themselves, so
// it may hold cycles and point anywhere.
#pragma once

#include <span>
#include <vector>

#include "platform/types.h"

namespace sasmok {

// The addresses of the enclosures' expander parts, in the order in which they are cabled. Empty
// when the topology cannot be read, or holds more expanders or enclosures than can be kept.
std::vector<u64> GetTarrockWiringOrder(u32 cid);

// The same from the bytes of a reply.
std::vector<u64> WiringOrder(std::span<const u8> topology);

}  // namespace sasmok
