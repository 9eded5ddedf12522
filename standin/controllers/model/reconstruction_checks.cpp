/*
 * Decides whether a reconstruction may start, and changes nothing. CheckReconstruction runs the
 * checks in a fixed order and returns the first refusal. The order matters, as later checks build
 * on earlier ones: members and arrays are used without a null test once CheckIdle has found the
 * drive optimal. DisksOf and RoomBehind also serve the code that carries the reconstruction out,
 * so both sides read a request alike.
 */
#include "standin/controllers/model/reconstruction_checks.h"

#include <algorithm>
#include <limits>

#include "standin/controllers/model/logical_drive_changes.h"

namespace standin {
namespace {

bool IsMirrored(u8 level) { return level == MR_PRL_RAID1 || level == MR_PRL_RAID1E; }

// A controller runs one reconstruction at a time.
u32 CheckIdle(const Controller& controller, const LogicalDrive& drive) {
    for (const LogicalDrive& any : controller.configuration.logicalDrives) {
        if (any.progress.active.recon) return MFI_STAT_LD_RECON_IN_PROGRESS;
    }
    if (const u32 status = BusyStatusOf(drive)) return status;
    // Looked at before the state, since a rebuilding member also makes the drive less than optimal
    // and would otherwise be reported in that vaguer way.
    for (const u16 deviceId : MembersOf(controller.configuration, drive)) {
        const Drive* member = FindDrive(controller, deviceId);
        if (member && member->state == MR_PD_STATE_REBUILD) return MFI_STAT_LD_RBLD_IN_PROGRESS;
    }
    // Both the stored state and the one the members give now have to be optimal.
    const bool optimal = StateFromMembers(controller, drive) == MR_LD_STATE_OPTIMAL &&
                         drive.config.params.state == MR_LD_STATE_OPTIMAL;
    return optimal ? MFI_STAT_OK : MFI_STAT_LD_NOT_OPTIMAL;
}

bool SharesAnArray(const Configuration& configuration, const LogicalDrive& drive) {
    for (const MR_SPAN& span : drive.Spans()) {
        for (const LogicalDrive& other : configuration.logicalDrives) {
            // Compares addresses, so `drive` must be the element of this configuration itself. A
            // copy would find its original and seem to share with it.
            if (&other != &drive && LiesOn(other, span.arrayRef)) return true;
        }
    }
    return false;
}

bool IsWellFormed(const MR_RECON& request) {
    const std::span<const MR_PD_REF> disks = DisksOf(request);
    const auto namedOnce = [&](const MR_PD_REF& disk) {
        return std::ranges::count(disks, disk.deviceId, &MR_PD_REF::deviceId) == 1;
    };
    // Without disks to add or remove, a request may change the level, the size or both.
    if (request.operation == MR_RECON_OP_NONE) {
        return request.newPdCount == 0 && request.expansionPercent <= WHOLE_PERCENT;
    }
    // DisksOf cuts the list at MR_MAX_ROW_SIZE, so a larger count no longer matches its size and
    // is refused. Adding or removing disks cannot be combined with an expansion.
    return request.operation <= MR_RECON_OP_DELETE && request.expansionPercent == 0 &&
           !disks.empty() && disks.size() == request.newPdCount &&
           std::ranges::all_of(disks, namedOnce);
}

u32 CheckNewMember(const Controller& controller, const LogicalDrive& drive, const Drive& disk) {
    // Comes first to give the more telling status for a disk that is being cleared.
    if (disk.progress.active.clear) return MFI_STAT_PD_CLEAR_IN_PROGRESS;
    if (disk.scsiType != SCSI_DEVICE_DISK || disk.state != MR_PD_STATE_UNCONFIGURED_GOOD ||
        disk.foreign || disk.notSupported || disk.disabledForRemoval) {
        return MFI_STAT_WRONG_STATE;
    }
    // An optimal drive has its members present, so the first one can be used without a test.
    const Drive* member = FindDrive(controller, MembersOf(controller.configuration, drive).front());
    if (disk.blockSize != member->blockSize) return MFI_STAT_INVALID_PARAMETER;
    if (drive.config.params.encryptionType == MR_LD_ENCRYPTION_FDE && !disk.security.fdeCapable) {
        return MFI_STAT_CONFIG_FDE_NON_FDE_MIX_NOT_ALLOWED;
    }
    const MR_SPAN& span = drive.config.span[0];
    // The disk has to reach the end of the span, not just hold its length: a span of 900 blocks
    // that starts at 100 needs 1000.
    const bool fits = disk.Blocks() >= span.startBlock + span.numBlocks;
    return fits ? MFI_STAT_OK : MFI_STAT_DRIVE_TOO_SMALL;
}

u32 CheckDisks(const Controller& controller, const LogicalDrive& drive, const MR_RECON& request) {
    const std::vector<u16> members = MembersOf(controller.configuration, drive);
    for (const MR_PD_REF& ref : DisksOf(request)) {
        const Drive* disk = FindDrive(controller, ref.deviceId);
        if (!disk) return MFI_STAT_DEVICE_NOT_FOUND;
        // The number shows whether the caller has seen the disk as it is now.
        if (disk->seqNum != ref.seqNum) return MFI_STAT_INVALID_SEQUENCE_NUMBER;
        if (request.operation == MR_RECON_OP_DELETE) {
            if (std::ranges::count(members, ref.deviceId) == 0) return MFI_STAT_WRONG_STATE;
        } else if (const u32 status = CheckNewMember(controller, drive, *disk)) {
            return status;
        }
    }
    return MFI_STAT_OK;
}

// Three disks make a RAID1E but not a RAID1, which needs pairs.
bool MakesASpan(u8 level, u32 disks) {
    switch (level) {
        case MR_PRL_RAID0: return disks >= 1;
        case MR_PRL_RAID1: return disks >= 2 && disks % 2 == 0;
        case MR_PRL_RAID5:
        case MR_PRL_RAID6:
        case MR_PRL_RAID1E: return disks >= 3;
        default: return false;
    }
}

// Of the spanned drives only mirrors can be reconstructed, and they gain whole spans.
bool SpannedShapeIsPossible(const MR_LD_PARAMETERS& params, const MR_RECON& request) {
    // With spans of two disks and a depth of 3, four new disks give a depth of 5, while three are
    // refused because they do not fill whole spans.
    return IsMirrored(params.PRL) && request.newRaidLevel == MR_PRL_RAID1E &&
           request.operation != MR_RECON_OP_DELETE && request.newPdCount % params.numDrives == 0 &&
           params.spanDepth + u32{request.newPdCount} / params.numDrives <= MR_MAX_SPAN_DEPTH;
}

// Only a cache may shrink: what it holds is a copy.
bool ShapeIsPossible(const MR_LD_PARAMETERS& params, const MR_RECON& request) {
    if (params.spanDepth > 1) return SpannedShapeIsPossible(params, request);
    if (params.isSSCD && request.newRaidLevel != MR_PRL_RAID0) return false;
    if (request.operation == MR_RECON_OP_DELETE) {
        // Strictly fewer, so at least one disk remains.
        return params.isSSCD && request.newPdCount < params.numDrives;
    }
    // The new shape must hold at least as much as the old. A RAID0 of three disks needs a fourth
    // to become RAID5, which gives up one disk's worth to parity.
    const u32 disks = params.numDrives + request.newPdCount;
    // Counted in pairs of blocks, since a RAID1E can hold half a drive's worth.
    return disks <= MR_MAX_ROW_SIZE && MakesASpan(request.newRaidLevel, disks) &&
           DataBlocks(request.newRaidLevel, disks, 2) >=
               DataBlocks(params.PRL, params.numDrives, 2);
}

bool ChangesAnything(const Controller& controller, const LogicalDrive& drive,
                     const MR_RECON& request) {
    if (request.expansionPercent != 0) {
        return controller.info.adapterOperations2.supportOCEwithNoDriveAddition &&
               RoomBehind(controller.configuration, drive) != 0;
    }
    const MR_LD_PARAMETERS& params = drive.config.params;
    // A new level counts for a drive with one span only, because ReshapeSpanned adds spans and
    // leaves the level alone.
    return request.newPdCount != 0 || (params.spanDepth == 1 && request.newRaidLevel != params.PRL);
}

}  // namespace

std::span<const MR_PD_REF> DisksOf(const MR_RECON& request) {
    // The limit keeps the view within bounds even for a request that has not been checked yet. It
    // points into the request and must not outlive it.
    return {request.newPd, std::min<u32>(request.newPdCount, MR_MAX_ROW_SIZE)};
}

// Measures from the end of each span to the end of its array and returns the least. Spans that end
// at 800 in arrays of 1000 and 1200 blocks give 200. Other logical drives behind the span are not
// considered, which is why shared arrays are refused beforehand.
u64 RoomBehind(const Configuration& configuration, const LogicalDrive& drive) {
    u64 room = std::numeric_limits<u64>::max();
    for (const MR_SPAN& span : drive.Spans()) {
        const u64 blocks = FindArray(configuration, span.arrayRef)->blocks;
        room = std::min(room, blocks - (span.startBlock + span.numBlocks));
    }
    return room;
}

u32 CheckReconstruction(const Controller& controller, const LogicalDrive& drive,
                        const MR_RECON& request) {
    const MR_LD_PARAMETERS& params = drive.config.params;
    if (controller.kind != ControllerKind::Raid) return MFI_STAT_INVALID_CMD;
    if (request.ldRef.seqNum != drive.config.properties.ldRef.seqNum) {
        return MFI_STAT_INVALID_SEQUENCE_NUMBER;
    }
    if (!IsWellFormed(request)) return MFI_STAT_INVALID_PARAMETER;
    if (const u32 status = CheckIdle(controller, drive)) return status;
    // Pass-through drives, which MakePassThrough marks with isEPD, keep their shape.
    if (params.characteristics.isEPD || SharesAnArray(controller.configuration, drive)) {
        return MFI_STAT_WRONG_STATE;
    }
    if (const u32 status = CheckDisks(controller, drive, request)) return status;
    return ShapeIsPossible(params, request) && ChangesAnything(controller, drive, request)
               ? MFI_STAT_OK
               : MFI_STAT_INVALID_PARAMETER;
}

}  // namespace standin
