// RAID10 on the models whose firmware cuts the disks into spans, which may differ in length.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "platform/host/property_set.h"
#include "platform/storelib/logical_drive.h"
#include "sasmok/core/sasutil.h"
#include "sasmok/models/capabilities.h"

namespace sasmok {

struct _DISKGROUP;

struct _SPANCONFIG {
    u32 spanCount = 0;
    std::array<u8, MR_MAX_SPAN_DEPTH> pdCountPerSpan{};

    // Span after span. The sets stay their owner's. Empty in a layout that the host sent back.
    std::vector<const SDOConfig*> ppArrayDiskList;

    // The entries of `pdCountPerSpan` that are in use.
    std::span<const u8> SpanLengths() const {
        return {pdCountPerSpan.data(), std::min<size_t>(spanCount, pdCountPerSpan.size())};
    }
};

// `set` is a controller or a disk, which carries its controller's model.
inline bool IsUnevenSpanRAID(u32 raidlevel, const SDOConfig* set) {
    return raidlevel == SS_RAID10 && MODELS_UNEVEN_SPAN_RAID10.Contains(ModelOf(set));
}

// Asks the firmware to lay out the first `mindrives` disks of a free group, or all members of an
// existing array. The group gets the layout as its `pSpanConfig`, and the disks of the layout move
// to its front in span order. After a refusal or an unsound reply it has no layout and keeps its
// order.
void LayOutSpans(_DISKGROUP* group, const SDOConfig* controller, u32 mindrives);

u32 getDiskCount(const _SPANCONFIG& layout);

// In bytes. Every mirror pair holds as much as the smallest disk of the whole layout.
u64 calcMaxFreeSizeFromSpanConfig(const _SPANCONFIG& layout, PropertyId sizefield);

// A number for each disk, in span order, which the two disks of a mirror pair share.
std::vector<u32> PrepareMirrorIdSet(const _SPANCONFIG& layout);

}  // namespace sasmok
