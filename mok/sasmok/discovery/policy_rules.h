// What the hot-spare protection policy makes of one virtual disk, as a function of plain values.
#pragma once

#include <optional>

#include "sasmok/sasmok.h"

namespace sasmok {

struct ProtectionFacts {
    u32 model = 0;
    u32 raidLevel = 0;
    u64 state = 0;
    u32 dedicatedSpares = 0;
    u32 globalSpares = 0;
    u32 ownStatus = 0;      // as the reader found it, before any policy
    u32 previousAlert = 0;  // of the shortfall on record, or 0
};

// What to write on the virtual disk; the rest stays as it is.
struct ProtectionVerdict {
    std::optional<u32> policyState;
    std::optional<u32> alert;   // unless it is 0, it is also to be raised
    std::optional<u32> status;  // never better than the virtual disk's own

    friend bool operator==(const ProtectionVerdict&, const ProtectionVerdict&) = default;
};

// None for a RAID level that the policy does not know.
std::optional<ProtectionVerdict> JudgeProtection(const ProtectionPolicy& policy,
                                                 const ProtectionFacts& drive);

}  // namespace sasmok
