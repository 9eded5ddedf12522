// What the translators of enclosure, battery, SAS, configuration and cluster events share.
// Event thread only.
#pragma once

#include <chrono>

#include "platform/types.h"

namespace sasmok {

// The model of the stored controller; 0 when it is not stored.
u32 StoredModel(u32 ctrlId);

// Walks the controller again. One that is not stored is left alone rather than taken for another.
void RediscoverController(u32 ctrlId);

// The firmware reports some changes before they settle; the event queue waits meanwhile.
void HoldUpEvents(std::chrono::seconds delay);

}  // namespace sasmok
