// The requests that many parts of the plug-in send. Each returns the library's status unless it
// says otherwise, and zeroes a fixed-size record before it asks. Any thread may call them.
//
// The counts in what they return are the firmware's word: go through core/replies.h.
#pragma once

#include "platform/storelib/configuration.h"
#include "platform/storelib/logical_drive.h"
#include "platform/storelib/physical_disk.h"
#include "sasmok/core/requests.h"
#include "sasmok/core/targets.h"

namespace sasmok {

// The list is empty after a failure.
u32 GetControllerList(Library library, SL_CTRL_LIST_T* list);

u32 ReadConfig(u32 ctrlId, Reply<MR_CONFIG_DATA>* config);

// `index` is that of a foreign configuration, or MR_ALL_FOREIGN_CONFIGS.
u32 ReadConfigAfterImport(u32 ctrlId, u8 index, Reply<MR_CONFIG_DATA>* view);

// 0, SS_STATUS_EVENT_LOG_CLEAR_FAILED when the controller is gone, or SS_STATUS_FAILED.
u32 ClearEventLog(u32 ctrlId);

// Physical devices.
u32 GetPDList(u32 ctrlId, Reply<MR_PD_LIST>* list);
u32 GetPDInfo(u16 deviceId, u32 ctrlId, MR_PD_INFO* info);

// Logical drives.
u32 GetLDList(u32 ctrlId, Reply<MR_LD_LIST>* list);
u32 GetLDInfo(u32 ctrlId, u8 targetId, MR_LD_INFO* info);
u32 GetLDProperties(u32 ctrlId, u8 targetId, MR_LD_PROPERTIES* properties);
u32 GetPDsInLD(u32 ctrlId, u8 targetId, SL_PD_IN_LD_T* members);

// `seq` is 0 after a failure. The ids are cut to 16 and 8 bits, so a command that changes its
// target checks their range first.
u32 GetPDSequenceNumber(u32 deviceId, u32 ctrlId, u32* seq);
u32 GetLDSequenceNumber(u32 targetId, u32 ctrlId, u32* seq);

// The same for a caller that needs no reason for a failure.
std::optional<u16> CurrentSequenceNumber(DriveTarget drive);

// What may be done with one logical drive.
u32 GetLdAllowedOperation(u32 ctrlId, u32 targetId, MR_LD_ALLOWED_OPS* ops);
u32 GetLdAllowedOperationExt(u32 ctrlId, u32 targetId, MR_LD_ALLOWED_OPS_EXT* ops);

// The same for all of them; true on success. Without drives the extended `list` stays untouched.
bool GetVDAllowedOps(u32 ctrlId, SL_ALL_LDS_ALLOWED_OPER_T* all);
bool GetVDAllowedOpsExt(u32 ctrlId, Reply<MR_LD_ALLOWED_OPS_LIST_EXT>* list);

// The operating system's names for the virtual disks, and for the pass-through disks.
u32 GetVdidOsnameMap(u32 ctrlId, SL_DRIVE_DISTRIBUTION_T* layout);
u32 GetepdptidOsnameMap(u32 ctrlId, SL_DRIVE_DISTRIBUTION_T* layout);

}  // namespace sasmok
