// The notification that ends a host command, or carries one chunk of its answer.
#pragma once

#include "sasmok/core/listed_disks.h"

namespace sasmok {

// The host waits for it, so an allocation that the host refuses is tried again, for a fraction of
// a second: the caller must hold no lock. `payload` may be none. If it cannot be attached, a
// success is reported as SS_STATUS_NO_MEMORY.
void SendCompletion(u32 type, u32 status, OwnedSet command, OwnedAnswer payload);

}  // namespace sasmok
