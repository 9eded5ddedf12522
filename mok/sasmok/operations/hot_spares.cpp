/*
 * Assigns global hot spares and releases spares of either kind. An assignment is split by the
 * command's kind: a dedicated one goes whole to SetDedicatedSpares, which also completes it, while
 * a global one takes a single disk and is completed here. A release takes a list, checks that each
 * disk is named before the first request goes out, and then works through it. Global assignment
 * and release both read the disk first, for its current sequence number.
 */
#include "sasmok/operations/hot_spares.h"

#include "platform/host/disk_masks.h"
#include "sasmok/core/attributes.h"
#include "sasmok/core/outcome.h"
#include "sasmok/core/slots.h"
#include "sasmok/core/text_forms.h"
#include "sasmok/discovery/senders.h"
#include "sasmok/operations/dedicated_spares.h"
#include "sasmok/operations/disk_requests.h"

namespace sasmok {
namespace {

constexpr Refusal kGlobalRefusals[] = {
    {MFI_STAT_INVALID_SEQUENCE_NUMBER, SS_STATUS_SEQUENCE_OUT_OF_SYNC},
    {MFI_STAT_DRIVE_TOO_SMALL, SS_STATUS_HOT_SPARE_TOO_SMALL},
    {MFI_STAT_PD_SECURITY_TYPE_WRONG, SS_STATUS_DISK_SECURITY_TYPE_WRONG},
};

constexpr u32 kUnknownPlace = 0xFFFFFFFF;  // an address shows it as -1

// Assigning a global spare.

bool IsFitAsGlobal(const SDOConfig* disk) {
    // The predictive-failure attribute bars a disk only when its health is not normal, so in
    // effect it sorts out the uncertified disks that IsFitAsDedicated lets through.
    return IsFitAsDedicated(disk) && (FindU32(disk, SSPROP_STATUS_U32) == SS_HEALTH_NORMAL ||
                                      !HasAttribute(disk, ATTRIB_DISK_PREDICTIVE_FAILURE));
}

u32 SendGlobal(const CurrentDisk& disk) {
    // Other libraries take a plain command without a record. For Storelib the record makes the
    // spare global by what it leaves at zero: the dedicated bit and the array count, both of which
    // DedicatedRecord fills in.
    if (LibraryOf(disk.target.ctrlId) != Library::Storelib) {
        return disk.NewRequest(SL_MAKE_GLOBAL_HOTSPARE).Send();
    }
    MR_SPARE record{};
    record.spareType.isEnclAffinity = 1;
    return disk.NewRequest(SL_MAKE_HOTSPARE).Write(record);
}

u32 AssignGlobal(const SDOConfig* set) {
    const std::optional<CurrentDisk> disk = ReadCurrentDisk("sasSetHotSpare", set);
    // Fitness is judged by the host's set, while the sequence number comes from the disk just
    // read.
    if (!disk || !IsFitAsGlobal(set)) return SS_STATUS_HOT_SPARE_FAILED;
    return HostStatusOf(SendGlobal(*disk), kGlobalRefusals, SS_STATUS_HOT_SPARE_FAILED);
}

// Releasing.

bool IsGlobalSpare(const SDOConfig* disk) { return HasAttribute(disk, ATTRIB_DISK_GLOBAL_SPARE); }

// The spare is released by now, so a lost alert must not fail the command.
void AlertServedDisks(const SDOConfig* spare, DiskTarget target) {
    Contained("sasUnSetHotSpare", [&] {
        const std::string address =
            AddressText(FindU32(spare, SSPROP_CHANNEL_U32).value_or(kUnknownPlace),
                        FindU32(spare, SSPROP_ENCLOSUREID_U32),
                        FindU32(spare, SSPROP_SLOT_U32).value_or(kUnknownPlace));
        DebugPrint("SASMOK:sasUnSetHotSpare: Sending hotspare alert");
        sendHSAlerts(target.ctrlId, target.deviceId, address.c_str(),
                     SS_ALERT_DEDICATED_HOT_SPARE_UNASSIGNED);
    });
}

// The firmware's status; none when the disk could not be read, and so nothing was sent.
std::optional<u32> Release(const SDOConfig* spare) {
    const std::optional<CurrentDisk> disk = ReadCurrentDisk("sasUnSetHotSpare", spare);
    if (!disk) return std::nullopt;
    const u32 status = disk->NewRequest(SL_REMOVE_HOTSPARE).Send();
    // The host's set still describes the disk as it was before the release, so it can tell which
    // kind of spare this was. A global spare belongs to no particular virtual disk and raises no
    // such alert.
    if (status == MFI_STAT_OK && !IsGlobalSpare(spare)) AlertServedDisks(spare, disk->target);
    return status;
}

// The first refusal is the status, unless a disk cannot be read.
u32 ReleaseAll(SetList spares) {
    const auto named = [](const SDOConfig* disk) { return DiskTargetOf(disk).has_value(); };
    // Checked for the whole list up front, so that one unnamed disk leaves every spare assigned
    // instead of stopping halfway.
    if (!std::ranges::all_of(spares, named)) return SS_STATUS_UNASSIGN_HOT_SPARE_FAILED;

    u32 status = SS_STATUS_SUCCESS;
    for (const SDOConfig* spare : spares) {
        const std::optional<u32> answer = Release(spare);
        if (!answer) {
            // Replaces even an earlier refusal, and later answers no longer change it. A refusal,
            // an unreadable disk and another refusal end as SS_STATUS_UNASSIGN_HOT_SPARE_FAILED.
            status = SS_STATUS_UNASSIGN_HOT_SPARE_FAILED;
        } else if (status == SS_STATUS_SUCCESS) {
            status =
                HostStatusOf(*answer, STALE_SEQUENCE_ONLY, SS_STATUS_UNASSIGN_HOT_SPARE_FAILED);
        }
    }
    return status;
}

}  // namespace

u32 sasSetHotSpare(_mokmulti* inp) {
    const u64 kind = U64OrZero(CommandSetOf(inp), SSPROP_COMMAND_U64);
    DebugPrint("SASMOK:sasSetHotSpare: cmd64 variable is %u", static_cast<u32>(kind));
    // Must return at once: SetDedicatedSpares completes the command, and going on would complete
    // it a second time.
    if (kind == SS_CMD_ASSIGN_DEDICATED_HOT_SPARE) return SetDedicatedSpares(inp);

    const SDOConfig* disk = FirstSetIn(inp->param0);
    return RunAndComplete(__func__, SS_ALERT_GLOBAL_HOT_SPARE_ASSIGNED, disk, inp, [&] {
        if (kind == SS_CMD_ASSIGN_GLOBAL_HOT_SPARE) return AssignGlobal(disk);
        // An unknown kind is turned down inside RunAndComplete, so the host still gets its
        // completion.
        DebugPrint("SASMOK:sasSetHotSpare: Unsupported command");
        return SS_STATUS_UNSUPPORTED;
    });
}

u32 sasUnSetHotSpare(_mokmulti* inp) {
    DebugPrint("SASMOK:sasUnSetHotSpare: noIds is %u", NumberIn(inp->param2).value_or(0));
    const std::optional<SetList> spares = SetsIn(inp->param0, inp->param2);
    // An empty list is a success with nothing to do, an unreadable one a failure. Both must end
    // here, because back() and front() below need at least one disk.
    if (!spares || spares->empty()) {
        const u32 status = spares ? SS_STATUS_SUCCESS : SS_STATUS_UNASSIGN_HOT_SPARE_FAILED;
        return PostOutcome(__func__, SS_ALERT_NONE, status, nullptr, inp);
    }
    // The last disk settles the alert for the whole list, and the first is the object posted with
    // it. Both are chosen before any release is sent.
    const u32 alert = IsGlobalSpare(spares->back()) ? SS_ALERT_GLOBAL_HOT_SPARE_UNASSIGNED
                                                    : SS_ALERT_DEDICATED_HOT_SPARE_UNASSIGNED;
    return RunAndComplete(__func__, alert, spares->front(), inp,
                          [&] { return ReleaseAll(*spares); });
}

}  // namespace sasmok
