// A logical drive as the host sees it: the virtual disk, its span children and its mirror sets.
#pragma once

#include <span>
#include <vector>

#include "platform/storelib/logical_drive.h"
#include "sasmok/core/property_sets.h"
#include "sasmok/properties/walk_reading.h"

namespace sasmok {

// Fills a set that holds the controller's id, global number and model and the drive's target id.
// `ldops` are the drive's allowed operations and `ldrvdst` is the controller's map of operating
// system devices; either may be NULL. `isExtLDAllowedOps` says which form of the operations the
// controller speaks. Returns the library's status when the drive cannot be read, and the set then
// says that its health is unknown. Runs under the discovery mutex.
u32 GetVdiskProps(SDOConfig* virtualdisk, const MR_LD_ALLOWED_OPS* ldops,
                  const SL_DRIVE_DISTRIBUTION_T* ldrvdst, bool isExtLDAllowedOps);

// The same for one virtual disk of a walk, which reads once for all its virtual disks what they
// all need of their controller. `walk` is of the controller that the set names.
u32 GetVdiskProps(SDOConfig* virtualdisk, const MR_LD_ALLOWED_OPS* ldops,
                  const SL_DRIVE_DISTRIBUTION_T* ldrvdst, bool isExtLDAllowedOps,
                  WalkReading& walk);

// One child for each span of a RAID10, RAID50 or RAID60; none for another level. Returns the
// library's status.
u32 GetChildVdiskProps(const SDOConfig* virtualdisk, std::vector<OwnedSet>* children);

bool HasSpanChildren(u32 level);
bool IsSpanChild(const SDOConfig* virtualdisk);

// Whether the members of a RAID level form mirrored pairs that the host wants numbered.
bool HasMirrorSets(u32 level);

// Numbers the mirror sets of the stored members of the controller's RAID10 and RAID1E virtual
// disks; without `force`, only from the first that has an unnumbered member on. Returns the last
// status, or SS_STATUS_ERROR when there is no virtual disk. Takes the discovery mutex.
u32 sasGetRAID10vd(const SDOConfig* ctrlsdo, u32 controllerid, bool force);

// Gives each of `adiskarray`, the members of drive `deviceid`, its mirror-set number. Returns the
// library's status.
u32 sasAddPDMirrorInfo(u32 controllerid, u8 deviceid, std::span<SDOConfig* const> adiskarray);

}  // namespace sasmok
