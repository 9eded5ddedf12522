/*
 * Erases one disk by one of two routes, chosen from its property set, and returns the alert and
 * status for the caller to post. Both routes first read the disk from its controller to get the
 * current sequence number, then translate the firmware's answer into a host status. A set that
 * lacks the disk's address or its attributes mask ends the operation before either route starts.
 */
#include "sasmok/operations/disk_erase.h"

#include "platform/host/disk_masks.h"
#include "sasmok/core/outcome.h"

namespace sasmok {
namespace {

constexpr char kFunction[] = "sasSecureEraseDisk";
constexpr DiskOutcome kNotAttempted{SS_EVENT_COMMAND_FAILED, SS_STATUS_FAILED};

struct ExplainedRefusal {
    u32 firmware;
    u32 host;
    const char* reason;
};

// The rows with SS_STATUS_FAILED are there for their reason text alone, since an answer that is
// not listed gets the same status.
constexpr ExplainedRefusal kInstantEraseRefusals[] = {
    {MFI_STAT_DEVICE_NOT_FOUND, SS_STATUS_DEVICE_NOT_FOUND, "device not found error"},
    {MFI_STAT_UNSUPPORTED_HW, SS_STATUS_UNSUPPORTED, "unsupported hardware"},
    {MFI_STAT_PD_CLEAR_IN_PROGRESS, SS_STATUS_UNSUPPORTED, "PD clear already in progress"},
    {MFI_STAT_PD_ERASE_TYPE_WRONG, SS_STATUS_FAILED,
     "mismatch between the drive type and the erase option"},
    {MFI_STAT_INVALID_PARAMETER, SS_STATUS_FAILED, "passed invalid command parameter"},
    {MFI_STAT_INVALID_SEQUENCE_NUMBER, SS_STATUS_FAILED, "sequence number out of sync"},
};

u32 StatusOfInstantErase(u32 answer) {
    if (answer == MFI_STAT_OK) return SS_STATUS_SUCCESS;
    for (const ExplainedRefusal& refusal : kInstantEraseRefusals) {
        if (refusal.firmware != answer) continue;
        DebugPrint("SASMOK:sasSecureEraseDisk: exit,  %s\n", refusal.reason);
        return refusal.host;
    }
    DebugPrint("SASMOK:sasSecureEraseDisk: exit,  FW in wrong state CallStorelib returns %u",
               answer);
    return SS_STATUS_FAILED;
}

u32 EraseInstantly(DiskTarget target, u32 media) {
    const std::optional<CurrentDisk> disk = ReadCurrentDisk(kFunction, target);
    if (!disk) return SS_STATUS_FAILED;
    SL_DCMD_MAILBOX mailbox = disk->Mailbox();
    // The disk's reference, two 16-bit halves, fills bytes 0 to 3 of the mailbox, so the erase
    // type goes into byte 4. Every media type other than SS_MEDIA_HDD takes the SSD variant.
    mailbox.bytes[sizeof(MR_PD_REF)] =
        media == SS_MEDIA_HDD ? MR_PD_ERASE_INSTANT_HDD : MR_PD_ERASE_INSTANT_SSD;
    return StatusOfInstantErase(
        SendDcmdOnOwnFrame(target.ctrlId, MR_DCMD_PD_SECURE_ERASE_START, mailbox));
}

u32 DiscardKey(DiskTarget target) {
    const std::optional<CurrentDisk> disk = ReadCurrentDisk(kFunction, target);
    if (!disk) return SS_STATUS_FAILED;
    // Locked and unlocked disks need different commands. The lock state comes from the read just
    // made, not from the host's set, which may be older.
    const u32 opcode =
        disk->info.security.locked ? MR_DCMD_PD_RECOVER_LOCKED : MR_DCMD_PD_REPROVISION;
    const u32 answer = SendDcmd(target.ctrlId, opcode, SL_DIR_NONE, {}, disk->Mailbox());
    DebugPrint("SASMOK:sasSecureEraseDisk: exit, CallStorelib returns %u", answer);
    return HostStatusOf(answer, STALE_SEQUENCE_ONLY, SS_STATUS_FAILED);
}

}  // namespace

DiskOutcome sasSecureEraseDisk(const SDOConfig* disk) {
    const std::optional<DiskTarget> target = NamedDisk(kFunction, disk);
    if (!target) return kNotAttempted;
    const std::optional<u32> attributes = FindU32(disk, SSPROP_ATTRIBUTES_MASK_U32);
    if (!attributes) {
        DebugPrint("SASMOK:sasSecureEraseDisk: Failed to get attributes mask");
        return kNotAttempted;
    }

    const bool selfEncrypting = (*attributes & ATTRIB_DISK_SELF_ENCRYPTING) != 0;
    // Self-encryption takes precedence, even if the disk is also capable of the instant erase. A
    // set without the capability property counts as not capable.
    if (selfEncrypting || U32OrZero(disk, SSPROP_ISE_CAPABLE_U32) == 0) {
        return OutcomeOf(SS_ALERT_ARRAY_DISK_ERASED, DiscardKey(*target));
    }
    // This method only completes the command, so a failure under it announces no erase.
    return {SS_ALERT_ARRAY_DISK_ERASED,
            EraseInstantly(*target, U32OrZero(disk, SSPROP_MEDIA_TYPE_U32))};
}

}  // namespace sasmok
