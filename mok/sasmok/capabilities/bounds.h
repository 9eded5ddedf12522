// The sizes and disk counts within which a virtual disk of one level must stay.
#pragma once

#include "platform/host/objects.h"
#include "platform/host/property_set.h"

namespace sasmok {

// SSPROP_RULES_U32 of a create query. Without one, disks are sorted and offer their free space.
inline constexpr u32 RULES_WHOLE_DISKS = 1;
inline constexpr u32 RULES_GIVEN_ORDER = 2;
inline constexpr u32 RULES_WHOLE_DISKS_IN_GIVEN_ORDER = 3;
inline constexpr u32 RULES_INTELLIGENT_MIRRORING = 6;

constexpr bool CountsWholeDisks(u32 rules) {
    return rules == RULES_WHOLE_DISKS || rules == RULES_WHOLE_DISKS_IN_GIVEN_ORDER;
}

// Sizes are bytes.
struct _BOUNDS {
    u64 minsize = 0;
    u64 maxsize = 0;
    u64 userlength = 0;  // 0: as large as possible
    u32 mindrives = 0;
    u32 maxdrives = 0;
    u32 rules = 0;
    PropertyId sizefield = SSPROP_LARGESTCONTIGUOUSFREESPACE_U64;  // a disk's usable size
    u32 raidmask = 0;                                              // the levels supported
    u32 fulldiskmask = 0;                                          // those that take whole disks
    u32 maxspans = 0;
    u32 maxdrivesinspan = 0;
    u32 spansize = 0;
    bool spansizespecified = false;
    bool spanordering = false;  // the disks are in span order, and must not be sorted
};

// What the controller allows.
struct Limits {
    u64 minsize = 0;
    u64 maxsize = 0;
    u32 mindrives = 0;
    u32 maxdrives = 0;
};

Limits LimitsOf(const SDOConfig* controller, u32 raidlevel);

// Fills the sizes, disk counts, rules and level masks. The request may narrow the limits, and a
// window for an operating system's drive replaces their sizes. 0 or SS_STATUS_BAD_BOUNDS.
u32 NarrowToRequest(Limits limits, const SDOConfig* parameters, const SDOConfig* controller,
                    _BOUNDS* bounds);

// All of the bounds, for a virtual disk of one level. 0 or SS_STATUS_BAD_BOUNDS.
u32 GetBounds(const SDOConfig* parameters, _BOUNDS* bounds, const SDOConfig* controller,
              u32 raidlevel, u32 arraydiskcount);

}  // namespace sasmok
