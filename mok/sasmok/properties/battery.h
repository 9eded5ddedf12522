// The battery reader.
#pragma once

#include "platform/host/property_set.h"

namespace sasmok {

// Fills `battery`, which holds its controller's id, global number and model, and raises an alert
// for a fault that the first discovery finds. Always 0: a failure shows in the published state.
u32 GetBatteryProps(SDOConfig* battery);

}  // namespace sasmok
