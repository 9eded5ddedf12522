/*
 * Answers which RAID levels suit a number of disks and how much data they then hold. The functions
 * are plain arithmetic on counts, so the caller still has to apply the controller's own limits. An
 * empty list means that no move is offered.
 */
#include "sasmok/capabilities/migrations.h"

#include <algorithm>

namespace sasmok {
namespace {

constexpr u32 kFewestForRaid5 = 3;
constexpr u32 kFewestForRaid6 = 4;

// 1 member plus 1 new disk gives RAID0 and RAID1; 2 plus 2 gives RAID0, RAID5 and RAID6; 3 plus 1
// stops at RAID5.
std::vector<u32> LevelsFromRaid0(u32 members, u32 added) {
    const u32 disks = members + added;
    std::vector<u32> levels{SS_RAID0};
    if (members == 1 && added == 1) levels.push_back(SS_RAID1);
    if (disks >= kFewestForRaid5) levels.push_back(SS_RAID5);
    // With one new disk, two disks' worth of parity would leave too little room for the data.
    if (disks >= kFewestForRaid6 && added > 1) levels.push_back(SS_RAID6);
    return levels;
}

}  // namespace

std::vector<u32> LevelsWithAddedDisks(u32 level, u32 members, u32 added) {
    const u32 disks = members + added;
    switch (level) {
        case SS_RAID0: return LevelsFromRaid0(members, added);
        case SS_RAID1:
        case SS_RAID5:
        case SS_RAID6:
            if (disks < kFewestForRaid6) return {SS_RAID0, SS_RAID5};
            return {SS_RAID0, SS_RAID5, SS_RAID6};
        case SS_RAID10:
            // RAID10 is built of pairs, so an odd total cannot be laid out.
            if (disks % 2 != 0) return {};
            return {SS_RAID10};
        default: return {};
    }
}

std::vector<u32> LevelsWithSameDisks(u32 level, bool canExpand) {
    switch (level) {
        case SS_RAID1:
        case SS_RAID5: return {SS_RAID0};
        case SS_RAID6: return {SS_RAID0, SS_RAID5};
        case SS_RAID10:
            if (!canExpand) return {};
            return {SS_RAID10};
        default: return {};
    }
}

u32 DataDisksAfterMigration(u32 level, u32 disks) {
    // Capped at the number of disks, because the unsigned subtraction would wrap: RAID6 on 1 disk
    // gives 0.
    const auto less = [disks](u32 redundant) { return disks - std::min(disks, redundant); };
    switch (level) {
        case SS_RAID1:
        case SS_RAID5: return less(1);
        case SS_RAID6: return less(2);
        case SS_RAID10: return disks / 2;
        default: return disks;
    }
}

}  // namespace sasmok
