// The way from the controller reader to the key-getter, which lives among the controller commands.
#pragma once

#include "platform/types.h"

namespace sasmok {

// Hands over a controller that is bound to the key server and failed to obtain its key. The
// key-getter fetches the key of `keyId` (a terminated text, which is copied) and applies it on a
// thread of its own, started by the first request. Takes the cache mutex; nothing is sent under it.
void QueueKeyRequest(u32 ctrlId, const char* keyId);

}  // namespace sasmok
