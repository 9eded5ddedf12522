#pragma once

#include <vector>

#include "standin/controllers/model/controller.h"

namespace standin {

// The controller's configuration as firmware reports it: MR_CONFIG_DATA and its records.
std::vector<u8> ConfigurationReply(const Controller& controller);

}  // namespace standin
