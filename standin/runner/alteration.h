// The step that makes a controller answer what a scenario tells it to, on the simulator's hook for
// altering replies.
#pragma once

#include "standin/runner/steps.h"

namespace standin {

// Reads `set`, `bytes`, `delay`, `times` and `skip`; the match and any status are read already.
Step ReadAlteration(const RequestMatch& match, std::optional<u32> status, JsonObject& options);

}  // namespace standin
