// What follows a command, on the event thread: the store is refreshed, an alert may be raised, and
// the host's command is completed. Alerts that the plug-in finds by itself come the same way.
#pragma once

#include "sasmok/core/event_queue.h"

namespace sasmok {

// Takes from `method` the sets that it passes on. The completion reports the poster's status,
// whatever becomes of the rediscovery and the alert.
void ProcessMethodEvent(_AEN_METHOD* method);

// Raises the method's alert on its object, which it then frees. SS_STATUS_FAILED, with nothing
// sent or freed, when the object cannot be addressed.
u32 AenMethodSendAlert(_AEN_METHOD* method);

}  // namespace sasmok
