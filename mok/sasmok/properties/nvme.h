// NVMe drives behind a controller: two admin commands, and what the health log means for the disk.
// Any thread may ask. What is added to a disk's set is the caller's to store.
#pragma once

#include <span>

#include "platform/drives/nvme.h"
#include "platform/host/property_set.h"

namespace sasmok {

// Each gives 0 or SS_STATUS_FAILED. A log page is read in whole dwords, at least one.
u32 GetNvmeIdentifyBuffer(u32 cntrlID, u16 pdID, NVME_IDENTIFY_CONTROLLER* identifyBuffer);
u32 GetNvmeLogPage(u32 cntrlID, u16 pdID, u8 pageID, std::span<u8> logPageBuffer);
u32 getNVMeSmartInfo(u32 cntrlID, u16 deviceID, NVME_HEALTH_LOG* log);

// Adds the life remaining and the available spare.
void updateRRWEAndAvailableSpare(SDOConfig* pArrayDisk, const NVME_HEALTH_LOG& log);

// Once in each interval, counted from the time in the set: raises the alerts that the log calls
// for, and changes the disk's state, status and predictive-failure flag to match.
void deduceNVMeSmartEvents(SDOConfig* pArrayDisk, const NVME_HEALTH_LOG& log);

// Reads the health log and does both. A drive that does not answer leaves the set as it was.
void CheckNvmeHealth(SDOConfig* disk, u32 ctrlId, u16 deviceId);

}  // namespace sasmok
