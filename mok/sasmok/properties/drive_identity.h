// What a drive says of itself: vendor, model, serial number, revision, date of manufacture and the
// maker's piece-part identifier (TRID). Any thread may ask.
#pragma once

#include <string>

#include "platform/host/property_set.h"

namespace sasmok {

// Reads the identity in the way of the disk's bus protocol and adds it to the set, which must hold
// the controller id and the device id; for SATA also the controller's model, and for PCIe the
// enclosure id. SS_STATUS_NOT_FOUND when it does not.
//
// After SS_STATUS_FAILED the set still has the fields that could be read.
u32 sasGetAdiskFRUInfo(SDOConfig* pArrayDisk);

u32 Get_SASdisk_FRUInfo(SDOConfig* pArrayDisk);
u32 Get_SATAdisk_FRUInfo(SDOConfig* pArrayDisk);
u32 Get_NVMEdisk_FRUInfo(SDOConfig* pArrayDisk);

// 0 for a solid-state drive; SS_STATUS_ERROR for any other, and when it cannot be asked.
u32 IsSATASSDDisk(u16 targetId, u32 ControllerNum);

// 0 for a drive with one of the maker's signatures; otherwise SS_STATUS_FAILED.
u32 IsZarnSataDrive(u32 ControllerNum, u16 targetId);

// The TRID of a PCIe drive, from the platform's FRU store. 0 or SS_STATUS_FAILED.
u32 GetPCIPartNumber(u32 enclosureid, u32 slotid, std::string* trid);

}  // namespace sasmok
