// What the removal mode of a disk's alert does to the store.
#pragma once

#include "sasmok/discovery/senders.h"

namespace sasmok {

// Acts on the stored device that `keys` names, under the discovery mutex. A new state is written
// into `keys` as well, and so reaches the host with the alert.
void ApplyRemovalMode(const DeviceAlert& request, SDOConfig* keys);

}  // namespace sasmok
