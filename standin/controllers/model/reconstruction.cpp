/*
 * Resizes arrays and carries out reconstructions in two steps. StartReconstruction checks the
 * request, changes the states of the disks it names and stores it in the logical drive.
 * CompleteReconstruction reads it back from there, reshapes the arrays and spans, expands them and
 * then clears it. In between, the arrays and spans keep their old shape. For a cache both steps
 * happen within one call.
 */
#include "standin/controllers/model/reconstruction.h"

#include <algorithm>
#include <span>
#include <stdexcept>

#include "platform/storelib/request.h"
#include "standin/controllers/model/find.h"
#include "standin/controllers/model/reconstruction_checks.h"

namespace standin {
namespace {

// Two drives at blocks 0 to 999 and 1000 to 1499 give 1500, the least size to which the array can
// shrink. An array that holds nothing gives 0.
u64 EndOfLastSpan(const Configuration& configuration, u16 arrayRef) {
    u64 end = 0;
    for (const LogicalDrive& drive : configuration.logicalDrives) {
        for (const MR_SPAN& span : drive.Spans()) {
            if (span.arrayRef == arrayRef) end = std::max(end, span.startBlock + span.numBlocks);
        }
    }
    return end;
}

// The span's array must exist, as the result of the search is used without a test.
Array& ArrayUnder(Configuration& configuration, const MR_SPAN& span) {
    return *FindBy(configuration.arrays, &Array::ref, span.arrayRef);
}

// A disk that was pulled in the meantime leaves a gap.
void Join(const Controller& controller, u16 deviceId, Array& array) {
    const Drive* disk = FindDrive(controller, deviceId);
    // The gap counts as a lost member when the state is calculated at the end.
    array.members.push_back(disk ? deviceId : MR_PD_INVALID);
    // The smallest disk sets the size: one of 900 blocks brings an array of 1000 down to 900.
    if (disk) array.blocks = std::min(array.blocks, disk->Blocks());
}

void AddSpan(Controller& controller, MR_LD_CONFIG& config, std::span<const MR_PD_REF> disks) {
    // Starts at the size of the first span's array, which Join can only lower.
    Array array{.blocks = ArrayUnder(controller.configuration, config.span[0]).blocks};
    while (FindArray(controller.configuration, array.ref)) ++array.ref;
    for (const MR_PD_REF& disk : disks) Join(controller, disk.deviceId, array);
    // The old depth is the index of the first unused entry: with two spans, entry 2 is filled and
    // the depth becomes 3. The caller makes sure that there is room.
    MR_SPAN& span = config.span[config.params.spanDepth++];
    // The new span has the same start and length as the first; only its array differs.
    span = config.span[0];
    span.arrayRef = array.ref;
    controller.configuration.arrays.push_back(array);
}

void ReshapeSpanned(Controller& controller, LogicalDrive& drive) {
    const u32 length = drive.config.params.numDrives;
    // Takes the disks in groups as long as a span, so four disks for spans of two make two new
    // spans.
    for (auto disks = DisksOf(drive.reconstruction);
         disks.size() >= length && drive.config.params.spanDepth < MR_MAX_SPAN_DEPTH;
         disks = disks.subspan(length)) {
        AddSpan(controller, drive.config, disks.first(length));
    }
}

void ReshapeOneSpan(Controller& controller, LogicalDrive& drive) {
    const MR_RECON& request = drive.reconstruction;
    Array& array = ArrayUnder(controller.configuration, drive.config.span[0]);
    for (const MR_PD_REF& disk : DisksOf(request)) {
        // A request that only changes the level or the size names no disks, and the loop does
        // nothing.
        if (request.operation == MR_RECON_OP_DELETE) {
            std::erase(array.members, disk.deviceId);
        } else {
            Join(controller, disk.deviceId, array);
        }
    }
    MR_LD_PARAMETERS& params = drive.config.params;
    const bool parity =
        request.newRaidLevel == MR_PRL_RAID5 || request.newRaidLevel == MR_PRL_RAID6;
    params.PRL = request.newRaidLevel;
    params.RLQ = parity ? MR_RLQ_ROTATING_PARITY : MR_RLQ_SIMPLE;
    // Counted after the disks have joined or left, gaps included: three members and two more give
    // five.
    params.numDrives = array.members.size();
}

// The percentage is of the room that is left.
void Expand(const Configuration& configuration, LogicalDrive& drive) {
    // Multiplying before dividing keeps the precision, and the rest is rounded down. RoomBehind
    // gives the least room of all spans, so the same gain fits each of them.
    const u64 gain =
        RoomBehind(configuration, drive) * drive.reconstruction.expansionPercent / WHOLE_PERCENT;
    for (MR_SPAN& span : std::span(drive.config.span, drive.config.params.spanDepth)) {
        span.numBlocks += gain;
    }
}

}  // namespace

u32 ResizeArray(Controller& controller, u16 arrayRef, u64 blocks) {
    Array* array = FindBy(controller.configuration.arrays, &Array::ref, arrayRef);
    if (!array) return MFI_STAT_DEVICE_NOT_FOUND;
    if (blocks < EndOfLastSpan(controller.configuration, arrayRef)) {
        return MFI_STAT_INVALID_PARAMETER;
    }
    for (const u16 deviceId : array->members) {
        const Drive* member = FindDrive(controller, deviceId);
        // The size of a missing member cannot be checked, so an array with a gap is refused.
        if (!member) return MFI_STAT_WRONG_STATE;
        if (member->Blocks() < blocks) return MFI_STAT_DRIVE_TOO_SMALL;
    }
    array->blocks = blocks;
    return MFI_STAT_OK;
}

u32 StartReconstruction(Controller& controller, const MR_RECON& request) {
    LogicalDrive* drive = FindLogicalDrive(controller.configuration, request.ldRef.targetId);
    if (!drive) return MFI_STAT_DEVICE_NOT_FOUND;
    // Must come before any change. It also proves that the disks exist, which the loop below
    // relies on.
    if (const u32 status = CheckReconstruction(controller, *drive, request)) return status;

    const bool leaving = request.operation == MR_RECON_OP_DELETE;
    for (const MR_PD_REF& ref : DisksOf(request)) {
        Drive& disk = *FindDrive(controller, ref.deviceId);
        // Disks that join are no longer unconfigured and so cannot be chosen for anything else
        // that needs such a disk. Disks leave only a cache, whose arrays are brought up to date in
        // this same call.
        disk.state = leaving ? MR_PD_STATE_UNCONFIGURED_GOOD : MR_PD_STATE_ONLINE;
        ++disk.seqNum;
    }
    drive->reconstruction = request;
    drive->progress.active.recon = 1;
    drive->progress.recon = {};
    // The raised number makes a repeat of the same request out of date.
    ++drive->config.properties.ldRef.seqNum;
    if (drive->config.params.isSSCD) CompleteReconstruction(controller, drive->TargetId());
    return MFI_STAT_OK;
}

void CompleteReconstruction(Controller& controller, u8 targetId) {
    LogicalDrive* drive = FindLogicalDrive(controller.configuration, targetId);
    if (!drive || !drive->progress.active.recon) {
        throw std::invalid_argument("no reconstruction of drive " + std::to_string(targetId));
    }
    if (drive->config.params.spanDepth > 1) {
        ReshapeSpanned(controller, *drive);
    } else {
        ReshapeOneSpan(controller, *drive);
    }
    Expand(controller.configuration, *drive);
    // Cleared after Expand, which still reads the percentage from it.
    drive->reconstruction = {};
    drive->progress.active.recon = 0;
    drive->progress.recon = {};
    // Calculated from the new shape, so a disk that was pulled on the way shows as a loss.
    drive->config.params.state = StateFromMembers(controller, *drive);
    ++drive->config.properties.ldRef.seqNum;
}

}  // namespace standin
