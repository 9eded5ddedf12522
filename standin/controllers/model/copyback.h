// The copying of a member onto the drive that is to replace it. Until it is complete the source
// stays the member, and the destination belongs to no array.
#pragma once

#include "standin/controllers/model/controller.h"

namespace standin {

void StartCopyback(Drive& source, Drive& destination);

// Ends the copyback that `drive` takes part in, on either side, and leaves the destination
// unconfigured. Without one it does nothing.
void AbandonCopyback(Controller& controller, Drive& drive);

}  // namespace standin
