// The hot-spare protection policy: how many dedicated spares a virtual disk of each RAID level and
// how many global spares the system should have, and how loudly a shortfall is reported. The
// command keeps the policy in the global state and in the settings, where the next Initialize
// reads it, and the event thread checks every virtual disk against it on the alert.
#pragma once

#include "platform/host/mokdefs.h"

namespace sasmok {

// Keys of the settings section, by index.
enum PolicyKey : u8 {
    POLICY_KEY_RAID1 = 1,
    POLICY_KEY_RAID5,
    POLICY_KEY_RAID6,
    POLICY_KEY_RAID10,
    POLICY_KEY_RAID50,
    POLICY_KEY_RAID60,
    POLICY_KEY_RAIDALL,
    POLICY_KEY_GHS,
    POLICY_KEY_INCLUDE_GHS_IN_VD_STATE,
};

// `param0` the request, `param8` the command set. A missing partner of a given value, or a failed
// write of the settings, returns SS_STATUS_FAILED at once and posts nothing; what was stored and
// written before that point stays.
u32 sassetProtectionPolicies(_mokmulti* inp);

// Writes one key: "count,warnlevel", or for POLICY_KEY_INCLUDE_GHS_IN_VD_STATE "1" or "0" by
// `count`. The settings function's status; SS_STATUS_FAILED for an unknown key.
u32 ProtectionPoliciesWriteInZaverFile(u32 count, u32 warnlevel, u32 keyIndex);

}  // namespace sasmok
