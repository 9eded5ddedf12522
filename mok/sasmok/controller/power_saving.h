// The power-saving way of the change-controller-properties command: spin-down of unconfigured disks
// and hot spares, the spin-down delay, the default power-saving policy of virtual disks and the
// daily window in which configured disks stay spun up. It runs on the host's thread.
#pragma once

#include <ctime>
#include <string>

#include "platform/host/mokdefs.h"
#include "platform/host/property_set.h"
#include "platform/storelib/controller.h"

namespace sasmok {

// Any one of these in the request sends the command this way.
inline constexpr PropertyId POWER_SAVING_REQUESTS[] = {
    SSPROP_SPINDOWN_UNCONFIGURED_U32, SSPROP_SPINDOWN_HOTSPARES_U32,
    SSPROP_SPINDOWN_CONFIGURED_U32,   SSPROP_DEFAULTVDPSPOLICY_T10_U32,
    SSPROP_DISABLEVDPSINTERVAL_U32,   SSPROP_DISABLEVDPSTIME_STRING,
    SSPROP_SPINDOWN_DELAY_U32,        SSPROP_QOS_UI_ENABLE_U32,
};

// `inp` as for the command. Writes the block when a setting was applied, and leaves the names of
// the settings that changed for the controller's next alert. Posts its outcome, and returns 0,
// SS_STATUS_FAILED when the block cannot be read, or SS_STATUS_ERROR.
u32 sasSetChangeDSWControllerProperties(_mokmulti* inp, u32 cid);

// Applies the request of `inp` to `properties` in memory. `count` rises by one for each setting
// applied, and `changes` gets the display name of each whose value changed. 0, or SS_STATUS_ERROR
// when the window's start time is not a time of day.
u32 sasProcessDSWControllerProperties(_mokmulti* inp, int& count, std::string& changes,
                                      MR_CTRL_PROP& properties);

// Local time, seconds 0 and no daylight saving: month 1 to 12, the year in full. badTime() for a
// value out of its range or a time that cannot be represented.
std::time_t dateToTimeT(int month, int day, int year, int hour, int minute);
std::time_t badTime();

}  // namespace sasmok
