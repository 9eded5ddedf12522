// Changing the shape of arrays and logical drives that exist.
#pragma once

#include "standin/controllers/model/controller.h"

namespace standin {

// Each returns the firmware's status, and changes nothing when it refuses.

// An array can be no larger than its smallest member, and no smaller than what lies on it.
u32 ResizeArray(Controller& controller, u16 arrayRef, u64 blocks);

}  // namespace standin
