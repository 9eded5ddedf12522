// The report of the disks whose firmware is older than the catalogue's.
#pragma once

#include "platform/host/mokdefs.h"

namespace sasmok {

// `param0` is the controller's set; without a controller id, all controllers are reported. Every
// disk's identity is read afresh first, under the discovery mutex.
//
// Returns SS_STATUS_ERROR without an answer when the host names no settings directory, and after
// the answer when none of the four adapter libraries could list its controllers.
u32 sasGetHDDFWUpgradeReport(_mokmulti* inp);

}  // namespace sasmok
