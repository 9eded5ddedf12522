// The results of a preview: foreign virtual disks, their spans, and orphan disks.
#pragma once

#include <optional>
#include <vector>

#include "sasmok/capabilities/foreign_rules.h"
#include "sasmok/capabilities/foreign_views.h"
#include "sasmok/core/property_sets.h"

namespace sasmok {

struct ForeignSpan {
    u32 number;
    std::optional<u32> arrayIndex;  // in the view; none for a missing span
};

struct ForeignVirtualDisk {
    const MR_LD_CONFIG& config;
    u32 number;
    ImportObstacles obstacles;
    bool hasDedicatedSpare = false;
    std::vector<ForeignSpan> children;  // a single span is not listed
};

OwnedSet VirtualDiskRecord(const ForeignViews& foreign, const ForeignVirtualDisk& drive);
std::vector<OwnedSet> SpanRecords(const ForeignVirtualDisk& drive);

// `ordinal` counts the orphans from 0.
OwnedSet OrphanRecord(const ForeignViews& foreign, u32 number, u32 ordinal);

}  // namespace sasmok
