/*
 * Gives the disk commands their common steps: finding a disk's address in its set, reading its
 * current state, and building requests from both. A CurrentDisk exists only after a successful
 * read, so its sequence number came from the controller.
 */
#include "sasmok/operations/disk_requests.h"

#include "sasmok/core/log.h"
#include "sasmok/core/property_sets.h"

namespace sasmok {

Request CurrentDisk::NewRequest(SL_COMMAND command) const {
    // The number dates from the read. After a change to the disk, read it again rather than reuse
    // this object.
    return Request(target.ctrlId, command).ForDisk(target.deviceId, info.ref.seqNum);
}

SL_DCMD_MAILBOX CurrentDisk::Mailbox() const {
    return {.halves = {target.deviceId, info.ref.seqNum}};
}

std::optional<DiskTarget> NamedDisk(const char* function, const SDOConfig* disk) {
    const std::optional<DiskTarget> target = DiskTargetOf(disk);
    if (target) return target;
    // With the controller number present, the device id must be the missing part.
    if (FindU32(disk, SSPROP_CONTROLLERNUM_U32)) {
        DebugPrint("SASMOK:%s: Failed to get device id", function);
    } else {
        DebugPrint("SASMOK:%s: Failed to get controller id", function);
    }
    return std::nullopt;
}

std::optional<CurrentDisk> ReadCurrentDisk(const char* function, DiskTarget target) {
    CurrentDisk disk{target};
    const u32 status = GetPDInfo(target.deviceId, target.ctrlId, &disk.info);
    if (status == MFI_STAT_OK) return disk;
    DebugPrint("SASMOK:%s: cannot read device %u, CallStorelib returns %u", function,
               target.deviceId, status);
    return std::nullopt;
}

std::optional<CurrentDisk> ReadCurrentDisk(const char* function, const SDOConfig* disk) {
    const std::optional<DiskTarget> target = NamedDisk(function, disk);
    return target ? ReadCurrentDisk(function, *target) : std::nullopt;
}

u32 SendDcmdOnOwnFrame(u32 ctrlId, u32 opcode, const SL_DCMD_MAILBOX& mailbox) {
    SL_DCMD_INPUT_T frame{.dataTransferLength = sizeof frame, .opCode = opcode, .mbox = mailbox};
    // The frame is its own data buffer, so it must stay where it is until the exchange ends; a
    // copy would still point here.
    frame.pData = &frame;
    return Request(ctrlId, SL_DCMD_PASSTHRU).Exchange(BytesOf(frame));
}

}  // namespace sasmok
