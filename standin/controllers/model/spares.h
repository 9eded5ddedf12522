// Making and releasing hot spares.
#pragma once

#include "standin/controllers/model/controller.h"

namespace standin {

// Each returns the firmware's status, and changes nothing when it refuses.

// A dedicated spare must be able to serve each of its arrays. A global one must be able to serve
// at least one, if there are any.
u32 MakeSpare(Controller& controller, Drive& drive, const Spare& spare);

u32 ReleaseSpare(Controller& controller, Drive& drive);

}  // namespace standin
