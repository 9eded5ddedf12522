// SSPROP_PROGRESS_U32: how far, in per cent, the operation on a disk or virtual disk has come.
#pragma once

#include "platform/host/property_set.h"
#include "platform/storelib/logical_drive.h"
#include "platform/storelib/physical_disk.h"

namespace sasmok {

// For a reader: adds the property to the set it is filling when exactly one operation runs, and
// that is not a patrol read. Always 0.
u32 DetermineADProgress(SDOConfig* disk, const MR_PD_PROGRESS* progress);
u32 DetermineVDProgress(SDOConfig* vd, const MR_LD_PROGRESS* progress);

// For a progress event: updates the stored object, if there is one. A `raw` value of
// MR_PROGRESS_COMPLETE removes the property. 0, or SS_STATUS_FAILED when memory runs out.
u32 ReportADProgress(u32 ctrlId, u32 channel, u32 deviceId, u32 slot, u32 raw);
u32 ReportVDProgress(u32 ctrlId, u32 targetId, u32 raw);

}  // namespace sasmok
