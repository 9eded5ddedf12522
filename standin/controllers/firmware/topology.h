#pragma once

#include <vector>

#include "standin/controllers/model/controller.h"

namespace standin {

// The reply to SL_GET_TOPOLOGY_INFO: the chain of expanders on each connector, each with the
// services processor of its enclosure. Drives are left out.
std::vector<u8> TopologyOf(const Controller& controller);

}  // namespace standin
