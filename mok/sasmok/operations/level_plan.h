// From a RAID level and a number of disks to the firmware's level parameters and the spans. Plain
// arithmetic.
#pragma once

#include <optional>
#include <vector>

#include "platform/host/objects.h"
#include "platform/storelib/logical_drive.h"

namespace sasmok {

inline constexpr u32 CREATABLE_LEVELS[] = {SS_RAID0,  SS_RAID1,  SS_RAID5,  SS_RAID6,
                                           SS_RAID10, SS_RAID50, SS_RAID60, SS_RAID1E};

struct LevelRequest {
    u32 level = 0;  // an SS_RAID bit
    u32 diskCount = 0;
    u64 size = 0;                                 // of the virtual disk, in bytes
    u32 spanLength = 0;                           // 0 leaves the choice to us
    std::optional<std::vector<u32>> unevenSpans;  // a RAID10's disks in each span

    // The controller.
    u32 minimumDisks = 0;         // for this level
    bool sizeModel = false;       // one of MODELS_CREATE_SIZE_FROM_DISK_INFO
    bool enhancedRaid10 = false;  // a span of a RAID10 can be more than a pair
};

struct LevelPlan {
    u32 level = 0;  // a RAID10 may have become a RAID1E
    u8 PRL = MR_PRL_RAID0;
    u8 RLQ = MR_RLQ_SIMPLE;
    u8 SRL = MR_SRL_STRIPED;
    std::vector<u32> spanLengths;  // disks, which the spans take in order; some may be left over
    u64 partsize = 0;              // the bytes that each disk contributes
    bool uneven = false;
};

bool HasEnoughDisks(const LevelRequest& request);

// A plan has 1 to MR_MAX_SPAN_DEPTH spans of at most MR_MAX_ROW_SIZE disks, each with room for
// data, and needs no more disks than there are. Any other request has none.
std::optional<LevelPlan> PlanLevel(const LevelRequest& request);

// What each disk of one span contributes to an uneven layout that was planned for `request`.
u64 UnevenPartSize(const LevelRequest& request, u32 spanLength);

}  // namespace sasmok
