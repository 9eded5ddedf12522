// Loading of the hardware-access libraries. They and each of their entries are optional.
#pragma once

#include "sasmok/sasmok.h"

namespace sasmok {

void loadKOBI(Globals* globals);
void UnloadHardwareAccess(Globals* globals);

}  // namespace sasmok
