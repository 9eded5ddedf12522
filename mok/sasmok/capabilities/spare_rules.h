// What decides whether one disk can stand in for others.
#pragma once

#include <optional>

#include "sasmok/properties/config_queries.h"

namespace sasmok {

// What a disk's set says of it. A missing number is 0.
struct SpareCandidate {
    u64 state = 0;
    u32 health = 0;
    u32 attributes = 0;
    u64 size = 0;
    MemberKinds kinds;
    std::optional<u32> piCapable;

    bool Is(u32 anyOfAttributes) const { return (attributes & anyOfAttributes) != 0; }
};

SpareCandidate SpareCandidateOf(const SDOConfig* disk);

// Whether the spare is of a kind that the controller lets join a virtual disk that exists, or one
// that is only planned. They differ where SAS and SATA SSDs may mix: for the plan, the sector size
// of an SSD counts too.
bool SuitsVirtualDisk(PDMixCapability mix, const MemberKinds& members, const MemberKinds& spare);
bool SuitsLayout(PDMixCapability mix, const MemberKinds& members, const MemberKinds& spare);

}  // namespace sasmok
