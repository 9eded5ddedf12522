// The host's validation library (libqmb_sm_val).
#pragma once

#include "platform/host/property_set.h"
#include "platform/types.h"

// Operations of ValEnclosureSimpleOperation.
inline constexpr u32 VAL_REFRESH_ENCLOSURE = 56;
inline constexpr u32 VAL_REFRESH_CONTROLLER_ENCLOSURES = 57;

extern "C" {

// Checks a controller's firmware and driver against the host's minimum revisions, and leaves a
// warning text in the set for each that falls short.
u32 ValCheckRevRequirements(SDOConfig* controller);

u32 ValEnclosureSimpleOperation(const SDOConfig* object, u32 operation, SDOConfig* command);

}  // extern "C"
