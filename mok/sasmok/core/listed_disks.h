// The disk lists in the results of a capability answer.
//
// They hold handles under a type that the host's free does not follow. The host frees those of an
// answer that reaches it; whoever drops an answer before that must free them itself.
#pragma once

#include <vector>

#include "sasmok/core/property_sets.h"

namespace sasmok {

// The list names the disks, which stay the caller's until it hands them over.
void PutDiskList(SDOConfig* result, PropertyId id, const std::vector<OwnedSet>& disks);

// Frees the disks that the results of `answer` list. Any other set, and NULL, is left as it is.
void FreeListedDisks(const SDOConfig* answer) noexcept;

inline void FreeAnswer(SDOConfig* answer) {
    FreeListedDisks(answer);
    SMSDOConfigFree(answer);
}

using OwnedAnswer = std::unique_ptr<SDOConfig, ReleaseWith<FreeAnswer>>;

}  // namespace sasmok
