// The commands that change a controller's general settings: one background-task rate, or a whole
// set of switches and rates compared with the firmware's property block. They run on the host's
// thread and end the command by posting its outcome.
#pragma once

#include "platform/host/mokdefs.h"

namespace sasmok {

// `param0` the controller's set, `param1` the request, `param8` the command set. Only the first
// rate of the request that the command knows is changed. 0, SS_STATUS_FAILED or
// SS_STATUS_SEQUENCE_OUT_OF_SYNC.
u32 sasSetControllerRates(_mokmulti* inp);

// The same slots. A request with any power-saving setting goes the power-saving way
// (power_saving.h). Otherwise the block is written once and one alert is posted for each kind of
// change; a request that changes nothing posts nothing. 0, SS_STATUS_FAILED, or
// SS_STATUS_UNSUPPORTED when it would only switch a view that the model keeps fixed.
u32 sasSetChangeControllerProperties(_mokmulti* inp);

// Leaves in `aen_new` the alert for a firmware-reported property change: `change` holds one bit for
// each setting that changed (PROPERTY_CHANGE_ below). 0 for a combination that has no alert.
void sasSetChangeControllerPropertiesAEN(u32 change);

inline constexpr u32 PROPERTY_CHANGE_ABORT_CC = 0x1;
inline constexpr u32 PROPERTY_CHANGE_COPYBACK = 0x2;
inline constexpr u32 PROPERTY_CHANGE_SMART_COPYBACK = 0x4;
inline constexpr u32 PROPERTY_CHANGE_LOAD_BALANCE = 0x8;
inline constexpr u32 PROPERTY_CHANGE_MULTIPATH_VIEW = 0x10;
inline constexpr u32 PROPERTY_CHANGE_DISK_WRITE_CACHE = 0x20;

}  // namespace sasmok
