// The command that copies a member onto another drive.
#include "standin/controllers/firmware/requests.h"
#include "standin/controllers/model/copyback.h"
#include "standin/controllers/model/logical_drive_changes.h"

namespace standin {
namespace {

struct CopybackMailbox {
    MR_PD_REF destination;
    MR_PD_REF source;
};

u32 RefusalOfArray(const Controller& controller, const Array& array) {
    for (const LogicalDrive& drive : controller.configuration.logicalDrives) {
        if (!LiesOn(drive, array.ref)) continue;
        if (drive.config.params.state == MR_LD_STATE_OFFLINE) return MFI_STAT_LD_OFFLINE;
        if (const u32 busy = BusyStatusOf(drive)) return busy;
    }
    for (const u16 deviceId : array.members) {
        const Drive* member = FindDrive(controller, deviceId);
        if (!member) continue;
        if (member->state == MR_PD_STATE_REBUILD) return MFI_STAT_LD_RBLD_IN_PROGRESS;
        if (member->copybackPartner != MR_PD_INVALID) return MFI_STAT_COPYBACK_IN_PROGRESS;
    }
    return MFI_STAT_OK;
}

bool CanStandInFor(const Drive& destination, const Drive& source) {
    return destination.scsiType == source.scsiType && destination.interface == source.interface &&
           destination.media == source.media && destination.blockSize == source.blockSize &&
           (destination.security.fdeCapable || !source.security.secured);
}

u32 RefusalOfPair(const Controller& controller, const Drive& source, const Drive& destination) {
    const Array* array = ArrayOf(controller.configuration, source.deviceId);
    if (!array) return MFI_STAT_WRONG_STATE;
    if (const u32 refusal = RefusalOfArray(controller, *array)) return refusal;
    const bool ready = destination.state == MR_PD_STATE_UNCONFIGURED_GOOD && !destination.foreign;
    if (source.state != MR_PD_STATE_ONLINE || !ready) return MFI_STAT_WRONG_STATE;
    if (destination.progress.active.clear) return MFI_STAT_PD_CLEAR_IN_PROGRESS;
    if (!CanStandInFor(destination, source)) return MFI_STAT_WRONG_DRIVE_TYPE;
    return destination.Blocks() < array->blocks ? MFI_STAT_DRIVE_TOO_SMALL : MFI_STAT_OK;
}

u32 ReplaceMember(Exchange& x) {
    if (x.controller.kind != ControllerKind::Raid ||
        x.controller.info.properties.copyBackDisabled) {
        return MFI_STAT_INVALID_CMD;
    }
    const auto refs = Received<CopybackMailbox>(x.mailbox.bytes);
    Drive* source = FindDrive(x.controller, refs.source.deviceId);
    Drive* destination = FindDrive(x.controller, refs.destination.deviceId);
    if (!source || !destination) return MFI_STAT_DEVICE_NOT_FOUND;
    if (source->seqNum != refs.source.seqNum || destination->seqNum != refs.destination.seqNum) {
        return MFI_STAT_INVALID_SEQUENCE_NUMBER;
    }
    if (const u32 refusal = RefusalOfPair(x.controller, *source, *destination)) return refusal;
    StartCopyback(*source, *destination);
    return MFI_STAT_OK;
}

constexpr RequestRow kRows[] = {{MR_DCMD_PD_COPYBACK_START, NO_DATA, ReplaceMember}};

}  // namespace

RequestRows MemberReplacementCommands() { return kRows; }

}  // namespace standin
