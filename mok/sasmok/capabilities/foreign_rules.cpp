/*
 * Turns the firmware's facts about a foreign virtual disk and its disks into the host's reason,
 * state, health, level and name. Fixed tables and switches do the mapping, and a value they do not
 * know gets a fallback instead of an error. ForeignHealthOf takes the code that ImportReasonOf
 * returns, so the reason has to be worked out first. No state is kept between calls.
 */
#include "sasmok/capabilities/foreign_rules.h"

#include <algorithm>

#include "platform/host/codes.h"
#include "platform/storelib/physical_disk.h"
#include "sasmok/core/bounds.h"

namespace sasmok {
namespace {

struct LevelRow {
    u8 primary;
    bool spanned;
    u32 level;
};

constexpr LevelRow kLevels[] = {
    {MR_PRL_RAID0, false, SS_RAID0},   {MR_PRL_RAID1, false, SS_RAID1},
    {MR_PRL_RAID5, false, SS_RAID5},   {MR_PRL_RAID6, false, SS_RAID6},
    {MR_PRL_RAID1E, false, SS_RAID1E}, {MR_PRL_RAID1, true, SS_RAID10},
    {MR_PRL_RAID1E, true, SS_RAID10},  {MR_PRL_RAID5, true, SS_RAID50},
    {MR_PRL_RAID6, true, SS_RAID60},
};

VirtualDiskHealth HealthIn(u8 firmwareState) {
    switch (firmwareState) {
        case MR_LD_STATE_OPTIMAL: return {SS_STATE_READY, SS_HEALTH_NORMAL};
        case MR_LD_STATE_DEGRADED: return {SS_STATE_DEGRADED, SS_HEALTH_NON_CRITICAL};
        case MR_LD_STATE_PARTIALLY_DEGRADED:
            return {SS_STATE_PARTIALLY_DEGRADED, SS_HEALTH_NON_CRITICAL};
        default: return {SS_STATE_FAILED, SS_HEALTH_CRITICAL};
    }
}

// Not std::isalnum, which follows the host's locale.
bool IsNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == ' ';
}

}  // namespace

// The first match wins, so the order is the ranking. The first three are reported even when
// notImportable is false, while missingDisk and staleDisk count only once it is true. If neither
// of those accounts for the verdict, the RAID level is given as the reason.
u32 ImportReasonOf(const ImportObstacles& obstacles) {
    if (obstacles.partiallyForeign) return SS_FOREIGN_REASON_PARTIALLY_FOREIGN;
    if (obstacles.tooManyVirtualDisks) return SS_FOREIGN_REASON_TOO_MANY_VIRTUAL_DISKS;
    if (obstacles.missingSpan) return SS_FOREIGN_REASON_MISSING_SPAN;
    if (!obstacles.notImportable) return 0;
    if (obstacles.missingDisk) return SS_FOREIGN_REASON_MISSING_DISK;
    if (obstacles.staleDisk) return SS_FOREIGN_REASON_STALE_DISK;
    return SS_FOREIGN_REASON_UNSUPPORTED_RAID_LEVEL;
}

VirtualDiskHealth ForeignHealthOf(u8 firmwareState, u32 importReason) {
    VirtualDiskHealth health = HealthIn(firmwareState);
    // Only the status is raised: an optimal virtual disk with a missing span comes out as
    // SS_STATE_READY with SS_HEALTH_CRITICAL.
    if (importReason != 0 && importReason != SS_FOREIGN_REASON_PARTIALLY_FOREIGN) {
        health.status = SS_HEALTH_CRITICAL;
    }
    return health;
}

u32 ForeignLevelOf(const MR_LD_PARAMETERS& params) {
    if (params.spanDepth == 0) return params.PRL;
    // MR_PRL_RAID1 gives SS_RAID1 at depth 1 and SS_RAID10 at depth 2. A spanned RAID0 has no row
    // and falls through to the primary level.
    for (const LevelRow& row : kLevels) {
        if (row.primary == params.PRL && row.spanned == (params.spanDepth > 1)) return row.level;
    }
    return params.PRL;
}

bool isVDnameContainsUnsupportedChar(std::string_view name) {
    return !std::ranges::all_of(name, IsNameCharacter);
}

std::string_view ForeignNameOf(const MR_LD_PROPERTIES& properties) {
    const std::string_view name = FixedText(properties.name);
    // An empty name passes the character test, so it needs a check of its own.
    return name.empty() || isVDnameContainsUnsupportedChar(name) ? "IR Virtual Disk" : name;
}

u64 MemberStateAfterImport(u16 firmwareState) {
    switch (firmwareState) {
        case MR_PD_STATE_REBUILD: return SS_STATE_REBUILDING;
        case MR_PD_STATE_OFFLINE: return SS_STATE_OFFLINE;
        case MR_PD_STATE_ONLINE: return SS_STATE_ONLINE;
        case MR_PD_STATE_COPYBACK: return SS_STATE_COPYBACK;
        default: return SS_STATE_FOREIGN;
    }
}

// An idle spare becomes ready here, whereas MemberStateAfterImport leaves MR_PD_STATE_HOT_SPARE at
// SS_STATE_FOREIGN.
u64 SpareStateAfterImport(u16 firmwareState) {
    switch (firmwareState) {
        case MR_PD_STATE_UNCONFIGURED_GOOD:
        case MR_PD_STATE_HOT_SPARE: return SS_STATE_READY;
        case MR_PD_STATE_UNCONFIGURED_BAD: return SS_STATE_FAILED;
        case MR_PD_STATE_REBUILD: return SS_STATE_REBUILDING;
        case MR_PD_STATE_ONLINE: return SS_STATE_ONLINE;
        case MR_PD_STATE_COPYBACK: return SS_STATE_COPYBACK;
        default: return SS_STATE_FOREIGN;
    }
}

}  // namespace sasmok
