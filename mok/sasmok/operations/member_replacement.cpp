/*
 * Starts the copying of a virtual disk's member onto another disk, and tells whether such a copy
 * is running. A start first turns the host's two disk sets into a controller and two device ids,
 * then reads the firmware's reference for both disks, and sends these in one command. Failures on
 * the way are logged in detail but reach the host as one general status. The query keeps no state
 * from earlier starts: it asks the firmware about the members afresh.
 */
#include "sasmok/operations/member_replacement.h"

#include <bit>

#include "sasmok/core/common_requests.h"
#include "sasmok/core/outcome.h"
#include "sasmok/core/replies.h"
#include "sasmok/core/slots.h"
#include "sasmok/core/targets.h"
#include "sasmok/operations/sasvdisk.h"

namespace sasmok {
namespace {

// Both ids are meaningful only on this one controller.
struct Replacement {
    u32 ctrlId;
    u16 source;
    u16 destination;
};

// The host has one status for all of these, so only the log tells them apart.
struct Reason {
    u32 firmware;
    const char* text;
};

constexpr Reason kReasons[] = {
    {MFI_STAT_INVALID_CMD, "Copyback feature is not enabled or no resources to start"},
    {MFI_STAT_INVALID_SEQUENCE_NUMBER, "invalid sequence no"},
    {MFI_STAT_DEVICE_NOT_FOUND, "device not found"},
    {MFI_STAT_DRIVE_TOO_SMALL, "Destination drive size too small"},
    {MFI_STAT_LD_INIT_IN_PROGRESS, "Init is in progress on this array"},
    {MFI_STAT_LD_RBLD_IN_PROGRESS, "Rebuild(s) is in progress on this array"},
    {MFI_STAT_LD_RECON_IN_PROGRESS, "Recon is in progress on this array"},
    {MFI_STAT_WRONG_DRIVE_TYPE, "Wrong drive type for destination"},
    {MFI_STAT_WRONG_STATE, "wrong state"},
    {MFI_STAT_LD_OFFLINE, "the LD/array is offline"},
    {MFI_STAT_COPYBACK_IN_PROGRESS, "already copyback is in progress"},
};

// A status that is not in the table logs nothing, and the caller reports the failure all the same.
void LogReason(u32 firmware) {
    const Reason* reason = std::ranges::find(kReasons, firmware, &Reason::firmware);
    if (reason == std::end(kReasons)) return;
    DebugPrint("SASMOK:sasSetMemberReplace:  dcmd command failed due to %s", reason->text);
}

// Returns the empty value itself, so that ReplacementIn can log and give up in one statement.
std::nullopt_t Unnamed(const char* what) {
    DebugPrint("SASMOK:sasSetMemberReplace: exit, failed to get %s id, rc=%u", what,
               SS_STATUS_NOT_FOUND);
    return std::nullopt;
}

// The controller comes from the source disk, and the destination is looked up on that same
// controller. The first thing that cannot be named ends the search.
std::optional<Replacement> ReplacementIn(const _mokmulti* inp) {
    const std::optional<u32> ctrlId = DriveControllerOf(SetIn(inp->param0));
    if (!ctrlId) return Unnamed("ControllerNum");
    const std::optional<u16> source = DeviceIdOn(*ctrlId, SetIn(inp->param1));
    if (!source) return Unnamed("src");
    const std::optional<u16> destination = DeviceIdOn(*ctrlId, SetIn(inp->param2));
    if (!destination) return Unnamed("dst");
    return Replacement{*ctrlId, *source, *destination};
}

// As a word of the mailbox.
std::optional<u32> ReadReference(u32 ctrlId, u16 deviceId, const char* role) {
    MR_PD_INFO info;
    if (GetPDInfo(deviceId, ctrlId, &info) == 0) return std::bit_cast<u32>(info.ref);
    DebugPrint("SASMOK:sasSetMemberReplace: CallStorelib failed in getting %s disk details", role);
    return std::nullopt;
}

u32 StartCopyback(const Replacement& disks) {
    // Both disks are read before either result is tested, so the log names both when neither can
    // be read.
    const std::optional<u32> source = ReadReference(disks.ctrlId, disks.source, "source");
    const std::optional<u32> destination =
        ReadReference(disks.ctrlId, disks.destination, "destination");
    if (!source || !destination) return SS_STATUS_FAILED;

    // Nothing but the order of the words tells the two disks apart: the destination comes first,
    // then the source.
    const u32 status = SendDcmd(disks.ctrlId, MR_DCMD_PD_COPYBACK_START, SL_DIR_NONE, {},
                                {.words = {*destination, *source}});
    if (status == MFI_STAT_OK) return SS_STATUS_SUCCESS;
    LogReason(status);
    return SS_STATUS_FAILED;
}

// Judges from both ends: the member must name a partner and not have failed, and the partner must
// itself be in the copyback state. A partner id alone is not enough. An invalid id is turned away
// before it is used in a read.
bool IsBeingCopied(u32 ctrlId, u16 deviceId) {
    MR_PD_INFO member;
    if (deviceId == MR_PD_INVALID || GetPDInfo(deviceId, ctrlId, &member) != 0) return false;
    if (member.fwState == MR_PD_STATE_FAILED || member.copyBackPartnerId == MR_PD_INVALID) {
        return false;
    }
    MR_PD_INFO partner;
    return GetPDInfo(member.copyBackPartnerId, ctrlId, &partner) == 0 &&
           partner.fwState == MR_PD_STATE_COPYBACK;
}

}  // namespace

u32 sasSetMemberReplace(_mokmulti* inp) {
    const std::optional<Replacement> disks = ReplacementIn(inp);
    if (!disks) {
        // Without both disks no command is sent, and the completion carries no object.
        return PostOutcome(__func__, SS_EVENT_COMMAND_FAILED, SS_STATUS_FAILED, nullptr, inp);
    }
    return RunAndComplete(__func__, SS_ALERT_COPYBACK_STARTED, SetIn(inp->param2), inp,
                          [&] { return StartCopyback(*disks); });
}

u32 IsReplaceMember(u8 vdid, u32 controllerid) {
    SL_PD_IN_LD_T drive;
    if (GetPDsInLD(controllerid, vdid, &drive) != 0) return SS_STATUS_SUCCESS;
    const auto beingCopied = [=](u16 deviceId) { return IsBeingCopied(controllerid, deviceId); };
    // Stops at the first member that is being copied. A member with a partner costs two reads from
    // the firmware, others at most one.
    if (std::ranges::none_of(Members(drive), beingCopied)) return SS_STATUS_SUCCESS;
    DebugPrint("SASMOK:IsReplaceMember: copyback is going on");
    return SS_STATUS_FAILED;
}

}  // namespace sasmok
