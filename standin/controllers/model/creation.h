// A logical drive that joins a controller's configuration.
#pragma once

#include <vector>

#include "standin/controllers/machine.h"

namespace standin {

// `arrays` are those of its spans; the controller gains the ones it lacks, whose drives go online.
// Unless it is a cache, the drive gets the machine's next OS device. Nothing is checked here.
void AddLogicalDrive(const Machine& machine, Controller& controller, const MR_LD_CONFIG& config,
                     const std::vector<Array>& arrays);

}  // namespace standin
