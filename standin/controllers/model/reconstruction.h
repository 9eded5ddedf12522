// Changing the shape of arrays and logical drives that exist. A function that returns the
// firmware's status has changed nothing when it refuses.
#pragma once

#include "standin/controllers/model/controller.h"

namespace standin {

// An array can be no larger than its smallest member, and no smaller than what lies on it.
u32 ResizeArray(Controller& controller, u16 arrayRef, u64 blocks);

// A cache takes its new shape at once. Any other drive keeps the old one, and shows the
// reconstruction as running, until it is completed. The disks to add are online from the start.
u32 StartReconstruction(Controller& controller, const MR_RECON& request);

// Throws std::invalid_argument unless that drive is being reconstructed.
void CompleteReconstruction(Controller& controller, u8 targetId);

}  // namespace standin
