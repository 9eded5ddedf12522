/*
 * Answers questions about a Configuration by searching its vectors from front to back. Spans gives
 * the used part of a logical drive's span table, and LiesOn, MembersOf and DataBlocks all go
 * through it. The last two follow a span's arrayRef to its array with FindArray and skip a
 * reference that no array has.
 */
#include "standin/controllers/model/configuration.h"

#include <algorithm>

#include "standin/controllers/model/find.h"

namespace standin {

// Clamps spanDepth to MR_MAX_SPAN_DEPTH, so that a record with a larger depth is not read past its
// span table.
std::vector<MR_SPAN> LogicalDrive::Spans() const {
    return {config.span, config.span + std::min<u32>(config.params.spanDepth, MR_MAX_SPAN_DEPTH)};
}

const Array* FindArray(const Configuration& configuration, u16 ref) {
    return FindBy(configuration.arrays, &Array::ref, ref);
}

const Array* ArrayOf(const Configuration& configuration, u16 deviceId) {
    for (const Array& array : configuration.arrays) {
        if (std::ranges::count(array.members, deviceId) != 0) return &array;
    }
    return nullptr;
}

const Spare* FindSpare(const Configuration& configuration, u16 deviceId) {
    return FindBy(configuration.spares, &Spare::deviceId, deviceId);
}

const LogicalDrive* FindLogicalDrive(const Configuration& configuration, u32 targetId) {
    return FindBy(configuration.logicalDrives, &LogicalDrive::TargetId, targetId);
}

LogicalDrive* FindLogicalDrive(Configuration& configuration, u32 targetId) {
    return FindBy(configuration.logicalDrives, &LogicalDrive::TargetId, targetId);
}

bool LiesOn(const LogicalDrive& drive, u16 arrayRef) {
    return std::ranges::count(drive.Spans(), arrayRef, &MR_SPAN::arrayRef) != 0;
}

std::vector<u16> MembersOf(const Configuration& configuration, const LogicalDrive& drive) {
    std::vector<u16> members;
    for (const MR_SPAN& span : drive.Spans()) {
        if (const Array* array = FindArray(configuration, span.arrayRef)) {
            members.insert(members.end(), array->members.begin(), array->members.end());
        }
    }
    return members;
}

// Four members of 100 blocks hold 200 blocks in RAID 1, 300 in RAID 5 and 200 in RAID 6. Halving
// comes after the product, so an odd count works too: 3 members give 150.
u64 DataBlocks(u8 primaryLevel, u64 members, u64 blocksEach) {
    switch (primaryLevel) {
        case MR_PRL_RAID1:
        case MR_PRL_RAID1E: return members * blocksEach / 2;
        case MR_PRL_RAID5: return (members - 1) * blocksEach;
        case MR_PRL_RAID6: return (members - 2) * blocksEach;
        default: return members * blocksEach;
    }
}

u64 DataBlocks(const Configuration& configuration, const LogicalDrive& drive) {
    u64 blocks = 0;
    for (const MR_SPAN& span : drive.Spans()) {
        if (const Array* array = FindArray(configuration, span.arrayRef)) {
            // A missing member still counts, because MR_PD_INVALID keeps its place in `members`.
            blocks += DataBlocks(drive.config.params.PRL, array->members.size(), span.numBlocks);
        }
    }
    return blocks;
}

}  // namespace standin
