#pragma once

#include "standin/controllers/description/parts.h"

namespace standin {

// Reads a virtual disk's level, members and size into its parameters and spans. Makes the arrays
// and takes their members online, or puts the disk behind the others on arrays that exist.
void ReadLayout(JsonObject& object, Controller& controller, MR_LD_CONFIG& config);

// A disk that is neither member nor spare. Complains at `place` about any other.
Drive& FreeDrive(const JsonValue& place, Controller& controller, u16 deviceId);

}  // namespace standin
