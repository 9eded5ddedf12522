// The health of SAS and SATA drives, read from the drives themselves. Any thread may ask. What is
// added to a disk's set is the caller's to store.
#pragma once

#include <optional>
#include <string>

#include "platform/host/disk_masks.h"
#include "platform/host/property_set.h"
#include "sasmok/properties/health_pages.h"
#include "sasmok/properties/passthrough.h"

namespace sasmok {

// Predicted failure

// When the drive predicts its failure, flags the disk and makes its status at least non-critical.
// 0, or SS_STATUS_FAILED when it cannot be asked.
u32 sasGetAdiskSMARTInfo(SDOConfig* pArrayDisk);

// Sets that flag, keeping the other attributes.
void FlagPredictedFailure(SDOConfig* disk);

// Life remaining

inline constexpr u32 NO_LIFE_PAGE = 1;

// The pass-through's status, or NO_LIFE_PAGE. `dlr` becomes a percentage, or LIFE_UNKNOWN.
u32 getDriveDLR(u16 targetId, u32 ControllerNum, u32* dlr, u32 bus_type);

// Whose check it is, and when the drive was last checked.
struct LifeSchedule {
    const char* caller;        // for the log
    u32 defaultDays;           // between two checks, unless the administrator has set a number
    const SDOConfig* history;  // the disk as the last check left it; NULL when it is new
};

// The time to record for a check that is due now, or none.
std::optional<u32> LifeCheckDue(const LifeSchedule& schedule);

// When a check is due, adds the life remaining and the time to `disk`, and raises the wear alert at
// or below the administrator's threshold. A drive without life page is marked, and not asked again.
void CheckDriveLife(SDOConfig* disk, DeviceAddress drive, u32 busProtocol,
                    const LifeSchedule& schedule);

// The periodic form: daily by default, with the set as its own history.
void sasCheckSMARTSSDAttributes(SDOConfig* pArrayDisk, u32 controllerNum);

// Write cache

// The write-cache bit of a SAS drive. 0, the status of a failed pass-through, or SS_STATUS_ERROR
// for a SATA drive. `dcp` is always written, with Unread when the drive did not show the bit.
u32 getDriveDCP(u16 targetId, u32 ControllerNum, WriteCacheBit* dcp, u32 bus_type);

// The WRITE_CACHE_ value to publish for it.
u32 PublishedWriteCache(WriteCacheBit dcp);

// Adds the write cache of a SATA drive, when the set has a state. 0 or SS_STATUS_FAILED.
u32 getSATAdiskCache(SDOConfig* arraydisk, u32 modelCntrl);

// Settings

// Strips what is not a digit from both ends; true when digits, and only digits, remain.
bool onlyNumeric(std::string* text);

// 0 for "yes", for "no" and for an absent setting, which leaves the text as it was;
// SS_STATUS_ERROR for any other value.
u32 getNonZarnCertifiedFlag(std::string* nonZarnCertified);

// The non-certified-drive setting as read, "" when it is absent.
std::string NonCertifiedDriveSetting();

}  // namespace sasmok
