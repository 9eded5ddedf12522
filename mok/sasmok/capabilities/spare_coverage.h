// The virtual disks that a hot spare would have to cover, and what each asks of it.
#pragma once

#include <vector>

#include "sasmok/properties/config_queries.h"

namespace sasmok {

struct CoveredDisk {
    MemberKinds kinds;
    u64 largestArray = 0;  // bytes on each member; 0 when the drive cannot be read
    bool secured = false;
    bool securable = false;  // asked only for a global spare
};

struct Coverage {
    std::vector<CoveredDisk> virtualDisks;
    PDMixCapability mix = MIX_NOTHING;
    bool protectionInformation = false;  // one of them has it
};

// For `virtualDisk`, or for NULL all those of the controller. Returns the status that is to end the
// query, or 0.
u32 ReadCoverage(u32 ctrlId, const SDOConfig* virtualDisk, bool global, Coverage* coverage);

}  // namespace sasmok
