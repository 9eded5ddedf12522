// Single requests about a controller as a whole. They keep no state, and any thread may make them.
#pragma once

#include "platform/host/property_set.h"
#include "platform/storelib/configuration.h"
#include "platform/storelib/controller.h"

namespace sasmok {

// The library's status, for each.
u32 getCtrlAutoConfigParams(u32 cid, MR_AUTO_CFG_PARAMETER* parameters);
u32 getCtrlConfigAllowedOperations(u32 cid, MR_CONFIG_ALLOWED_OPS* allowed);
u32 getMRBiosContinueOnError(const SDOConfig* controller, u32* continueOnError);

// Asks the controller that `object` names, or `cid` for NULL. 0 or SS_STATUS_FAILED.
u32 getMFCDefaults(const SDOConfig* object, u32 cid, MR_MFC_DEFAULTS* defaults);

// The controller's settings: read them, change some, write them back. 0 or SS_STATUS_ERROR.
u32 sasGetCtrlProps(u32 cid, MR_CTRL_PROP& properties);
u32 sasSetCtrlProps(u32 cid, const MR_CTRL_PROP& properties);

// Publishes the write-cache policy of non-RAID disks on `controller`, and adds its NONRAID_CACHE_
// bits to `mask`. It changes nothing on the controller. 0 or SS_STATUS_ERROR.
u32 setDiskWriteCachePolicy(u32* mask, SDOConfig* controller);

}  // namespace sasmok
