// The commands of a controller's cache battery: a learn cycle, the automatic learn mode, and a
// delay of the next automatic cycle. They run on the host's thread, and end the command by posting
// its outcome.
#pragma once

#include "platform/host/mokdefs.h"
#include "platform/host/property_set.h"

namespace sasmok {

// `param0` the battery's set, `param1` points to the operation's code, `param8` the command set.
// An operation that it does not know gives SS_STATUS_UNSUPPORTED, and posts nothing.
u32 sasBatterySimpleOperation(_mokmulti* inp);

// `param0` the battery's set, `param1` the request with SSPROP_LEARN_DELAY_HOURS_U32.
u32 sasDelayBatteryLearn(_mokmulti* inp);

// Each gives 0 or SS_STATUS_FAILED.
u32 StartBatteryLearn(const SDOConfig* battery);
u32 SetBatteryLearnMode(const SDOConfig* battery, u32 operation);
u32 DelayBatteryLearn(const SDOConfig* battery, const SDOConfig* request);

}  // namespace sasmok
