// Holds the stored virtual disks to the hot-spare protection policy.
//
// The outcome is kept on each virtual disk, so that an unchanged shortfall is alerted only once.
// Any thread may evaluate; an evaluation takes the discovery mutex.
#pragma once

#include "platform/host/property_set.h"

namespace sasmok {

inline constexpr u32 POLICY_NOT_EVALUATED = 0xFFFFFFFF;

// Every virtual disk of every controller of ours. Always 0.
u32 CheckProtectionPolicyforALLVDs();

// The stored virtual disk with the keys of `vd`. 0, or POLICY_NOT_EVALUATED when it is not stored,
// cannot be read or has a RAID level that the policy does not know.
u32 getHSProtectionPolicyProps(const SDOConfig* vd);

// Its dedicated spares, and a controller's global ones. The status is that of the store's listing.
u32 GetVirtualDiskDHSCount(const SDOConfig* vd, u32* count);
u32 GetGHSCount(u32 cid, u32* count);

// The alert of the shortfall that `vd` records, or 0.
u32 GetVirtualDiskProtectionAlert(const SDOConfig* vd);

}  // namespace sasmok
