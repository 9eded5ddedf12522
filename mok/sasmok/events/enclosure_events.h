// The enclosure translator's own parts. Event thread only.
#pragma once

#include "platform/host/property_set.h"
#include "platform/storelib/events.h"

namespace sasmok {

// Deletes, with their children, the controller's enclosure objects whose
// SSPROP_ENCLOSURE_INDEX_U32 is `key`. 0, or SS_STATUS_FAILED when the controller is not stored.
u32 RemoveEnclosureObject(u32 ctrlId, u16 key);

// What the controller files as SSPROP_ENCLOSURE_INDEX_U32 of the enclosure that an event names:
// that of the stored enclosure with the event's device id; failing that, the device id where
// the controller enumerates its enclosures by device id, else the event's index.
u16 EnclosureIndexKey(const SDOConfig* controller, const MR_EVT_ARG_PD& enclosure);

}  // namespace sasmok
