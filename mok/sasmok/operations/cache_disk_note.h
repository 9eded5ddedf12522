// The controller's event for a created or deleted drive does not say whether it is an SSD cache, so
// the command leaves a note for the event thread.
#pragma once

#include "sasmok/sasmok.h"

namespace sasmok {

// Calls `send`, which creates or deletes a drive, and returns the library's status. The event may
// overtake the answer, so the note is left first; a refusal causes no event, so it is taken back.
u32 SendNotingCacheDisk(bool isCacheDisk, auto&& send) {
    if (!isCacheDisk) return send();
    cache->isSSC = 1;
    const u32 status = send();
    if (status != MFI_STAT_OK) cache->isSSC = 0;
    return status;
}

}  // namespace sasmok
