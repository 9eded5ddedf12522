// How a command finds the drive that it changes, whose sequence number it must know.
#pragma once

#include "standin/controllers/firmware/requests.h"

namespace standin {

using DriveCommand = u32 (*)(Exchange&, Drive&);

inline u32 CarryOut(Exchange& x, MR_PD_REF ref, DriveCommand command) {
    Drive* drive = FindDrive(x.controller, ref.deviceId);
    if (!drive) return MFI_STAT_DEVICE_NOT_FOUND;
    return drive->seqNum == ref.seqNum ? command(x, *drive) : MFI_STAT_INVALID_SEQUENCE_NUMBER;
}

// The drive is named by the request's reference, or by the first word of the mailbox.
template <DriveCommand command>
u32 ByReference(Exchange& x) {
    return CarryOut(x, x.request.pdRef, command);
}

template <DriveCommand command>
u32 ByMailbox(Exchange& x) {
    return CarryOut(x, Received<MR_PD_REF>(x.mailbox.bytes), command);
}

}  // namespace standin
