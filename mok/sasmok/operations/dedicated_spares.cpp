/*
 * Assigns dedicated hot spares to one virtual disk. A request is first reduced to an Assignment,
 * which settles the controller, the target and the device ids before any spare command is sent; a
 * request that cannot be reduced is refused with a completion. The assignment then runs inside
 * RunAndComplete, disk by disk, and each spare is tied to the arrays that the virtual disk
 * occupies. If the virtual disk's set carries the status of a create, that status is merged in at
 * the end.
 */
#include "sasmok/operations/dedicated_spares.h"

#include <algorithm>

#include "platform/host/disk_masks.h"
#include "sasmok/core/attributes.h"
#include "sasmok/core/common_requests.h"
#include "sasmok/core/outcome.h"
#include "sasmok/core/replies.h"
#include "sasmok/core/sasutil.h"
#include "sasmok/core/slots.h"
#include "sasmok/core/targets.h"

namespace sasmok {
namespace {

constexpr char kFunction[] = "sasSetHotSpare";
// Of a longer list only the first 16 are used: of 20 disks, the last four are neither checked for
// duplicates nor assigned.
constexpr size_t kMostDedicatedSpares = 16;

constexpr Refusal kDedicatedRefusals[] = {
    {MFI_STAT_DRIVE_TOO_SMALL, SS_STATUS_HOT_SPARE_TOO_SMALL},
};

// `disks` and `deviceIds` run in step: DistinctDeviceIds appends one id per disk in the order of
// the list, and Assign uses one index for both.
struct Assignment {
    DriveTarget drive;
    SetList disks;
    std::vector<u16> deviceIds;  // of `disks`
};

// The result of a create, which the host passes on as the virtual disk, knows its controller only
// by the global number.
bool MayBelongTo(u32 ctrlId, const SDOConfig* virtualDisk) {
    const std::optional<u32> named = FindU32(virtualDisk, SSPROP_GLOBAL_CONTROLLERNUM_U32);
    // True means only that nothing here speaks against the controller; AssignmentOf still has to
    // find the target on it.
    if (!named || Has(virtualDisk, SSPROP_CONTROLLERNUM_U32)) return true;
    u32 number = 0;
    // A failed lookup counts as a mismatch, so a virtual disk that cannot be placed is refused.
    return GetGlobalControllerNumber(ctrlId, &number) == SS_STATUS_SUCCESS && number == *named;
}

// None when a disk is not named in full, or is named twice.
std::optional<std::vector<u16>> DistinctDeviceIds(SetList disks) {
    std::vector<u16> ids;
    for (const SDOConfig* disk : disks) {
        const std::optional<DiskTarget> target = DiskTargetOf(disk);
        if (!target) return std::nullopt;
        DebugPrint("SASMOK:sasSetHotSpare: Device id obtained is %u", target->deviceId);
        // A repeat gives up the whole list, not just the second entry: ids 4, 7, 4 end at the
        // third disk. A linear search will do for the 16 disks at most that the caller passes.
        if (std::ranges::count(ids, target->deviceId) != 0) {
            DebugPrint(
                "SASMOK:sasSetHotSpare: exit, duplicate device ids found for physical disks");
            return std::nullopt;
        }
        ids.push_back(target->deviceId);
    }
    return ids;
}

// None unless the virtual disk and all the disks are named, and on one controller.
std::optional<Assignment> AssignmentOf(SetList disks, const SDOConfig* virtualDisk) {
    const std::optional<u32> ctrlId = CommonControllerOf(disks);
    if (!ctrlId || !MayBelongTo(*ctrlId, virtualDisk)) return std::nullopt;
    const std::optional<u8> targetId =
        TargetIdOn(*ctrlId, virtualDisk, SSPROP_LOGICAL_DRIVE_NUMBER_U32);
    std::optional<std::vector<u16>> deviceIds = DistinctDeviceIds(disks);
    if (!targetId || !deviceIds) return std::nullopt;
    return Assignment{{*ctrlId, *targetId}, disks, std::move(*deviceIds)};
}

MR_SPARE DedicatedRecord(const MR_LD_CONFIG& drive) {
    MR_SPARE record{};
    record.spareType.isDedicated = 1;
    record.spareType.isEnclAffinity = 1;
    // The spare is bound to arrays, one for each span, and not to the virtual disk's number. Two
    // spans on arrays 0 and 1 give arrayCount 2 and arrayRef 0, 1. The count starts at 0 only
    // because the record is zeroed above.
    for (const MR_SPAN& span : Spans(drive)) record.arrayRef[record.arrayCount++] = span.arrayRef;
    return record;
}

// Wording for the log alone; the host's status is derived separately in Dedicate.
const char* Verdict(u32 status) {
    switch (status) {
        case MFI_STAT_OK: return "Hot spare is assigned";
        case MFI_STAT_INVALID_SEQUENCE_NUMBER: return "Hot spare assigned has invalid seq number";
        case MFI_STAT_DRIVE_TOO_SMALL: return "Hot spare assigned is too small";
        default: return "Hot spare assigned command failed";
    }
}

u32 Dedicate(u32 ctrlId, u16 deviceId, const MR_LD_CONFIG& drive) {
    u32 seqNum = 0;
    // The number is read right before the write, because a stale one makes the firmware refuse the
    // record. Without a number nothing is written.
    if (const u32 status = GetPDSequenceNumber(deviceId, ctrlId, &seqNum)) {
        DebugPrint("SASMOK:sasSetHotSpare: exit, could not get PD seq number %u", status);
        return SS_STATUS_HOT_SPARE_FAILED;
    }
    const u32 status = Request(ctrlId, SL_MAKE_HOTSPARE)
                           .ForDisk(deviceId, static_cast<u16>(seqNum))
                           .Write(DedicatedRecord(drive));
    DebugPrint("SASMOK:sasSetHotSpare: %s", Verdict(status));
    return HostStatusOf(status, kDedicatedRefusals, SS_STATUS_HOT_SPARE_FAILED);
}

// Only this report tells the host that the disk was passed over, so without it the command fails.
u32 ReportUnfit(const SDOConfig* disk, const SDOConfig* command) {
    OwnedSet copy = TryClone(command);
    // PostMethod gets the copy as a bare pointer, so it stays owned here until the post has
    // succeeded. HandedOver must come after that check; on the failure path the copy is still ours
    // to free.
    if (!copy || !PostMethod(kFunction, SS_ALERT_HOT_SPARE_DISK_NOT_READY,
                             SS_STATUS_HOT_SPARE_FAILED, TryClone(disk), copy.get())) {
        return SS_STATUS_HOT_SPARE_FAILED;
    }
    HandedOver(copy);
    return SS_STATUS_SUCCESS;
}

// A disk that fails does not stop the others. The last failure is the status.
u32 Assign(const Assignment& assignment, const SDOConfig* command) {
    const auto [ctrlId, targetId] = assignment.drive;
    // A later success does not clear a failure. If the first disk is unfit but reported, the
    // second is refused as too small and the third is accepted, the result is
    // SS_STATUS_HOT_SPARE_TOO_SMALL.
    u32 status = SS_STATUS_SUCCESS;
    for (size_t i = 0; i < assignment.disks.size(); ++i) {
        if (!IsFitAsDedicated(assignment.disks[i])) {
            if (const u32 failure = ReportUnfit(assignment.disks[i], command)) status = failure;
            continue;
        }
        MR_LD_INFO info;
        // Without the virtual disk's spans no record can be built, so this failure ends the loop,
        // unlike the others. Spares assigned in earlier rounds are not taken back.
        if (const u32 failure = GetLDInfo(ctrlId, targetId, &info)) {
            DebugPrint("SASMOK:sasSetHotSpare: exit, CallStorelib returns %u", failure);
            return SS_STATUS_HOT_SPARE_FAILED;
        }
        if (const u32 failure = Dedicate(ctrlId, assignment.deviceIds[i], info.ldConfig)) {
            status = failure;
        }
    }
    return status;
}

// To the administrator, a create and the assignment of its spares are one task. What the create had
// to report comes out now, unless the assignment has failed too.
u32 WithStatusOfCreate(u32 status, const SDOConfig* virtualDisk) {
    const std::optional<u32> ofCreate = FindU32(virtualDisk, SSPROP_LAST_ERROR_STATUS_U32);
    if (!ofCreate) return status;
    DebugPrint("SASMOK:sasSetHotSpare: last error status  = %u", *ofCreate);
    if (status != SS_STATUS_SUCCESS) return status;
    DebugPrint("SASMOK:sasSetHotSpare: new smokret = %u", *ofCreate);
    // This can be a failure even though every spare was assigned.
    return *ofCreate;
}

// The completion's object says, by its global number, which controller is rediscovered.
const SDOConfig* ObjectToPost(const SDOConfig* virtualDisk, SetList disks) {
    // front() needs at least one disk; SetDedicatedSpares has dealt with an empty offer before it
    // calls this.
    return Has(virtualDisk, SSPROP_GLOBAL_CONTROLLERNUM_U32) ? virtualDisk : disks.front();
}

// Completes the command itself, so a caller just returns the result.
u32 Refuse(_mokmulti* inp) {
    return PostOutcome(kFunction, SS_ALERT_NONE, SS_STATUS_HOT_SPARE_FAILED, nullptr, inp);
}

}  // namespace

bool IsFitAsDedicated(const SDOConfig* disk) {
    // A missing property equals no value, so a set without a state is unfit, and one without a
    // status passes only as uncertified.
    return FindU64(disk, SSPROP_STATE_U64) == SS_STATE_READY &&
           (FindU32(disk, SSPROP_STATUS_U32) == SS_HEALTH_NORMAL ||
            HasAttribute(disk, ATTRIB_DISK_NOT_CERTIFIED));
}

u32 SetDedicatedSpares(_mokmulti* inp) {
    const SDOConfig* virtualDisk = SetIn(inp->param1);
    const std::optional<SetList> offered = SetsIn(inp->param0, inp->param2);
    if (!virtualDisk || !offered) return Refuse(inp);
    // With no spares offered there is nothing to assign, but the command must still be completed,
    // and a status left by the create still has to reach the host.
    if (offered->empty()) {
        return RunAndComplete(kFunction, SS_ALERT_NONE, virtualDisk, inp,
                              [&] { return WithStatusOfCreate(SS_STATUS_SUCCESS, virtualDisk); });
    }

    const SetList disks = offered->first(std::min(offered->size(), kMostDedicatedSpares));
    std::optional<Assignment> assignment;
    // If this is cut short, `assignment` stays empty and the request is refused like any other
    // that does not resolve.
    Contained(kFunction, [&] { assignment = AssignmentOf(disks, virtualDisk); });
    if (!assignment) return Refuse(inp);

    // The last disk decides. If it is unfit, ReportUnfit posts an alert of its own for it and the
    // completion carries none.
    const u32 alert =
        IsFitAsDedicated(disks.back()) ? SS_ALERT_DEDICATED_HOT_SPARE_ASSIGNED : SS_ALERT_NONE;
    return RunAndComplete(kFunction, alert, ObjectToPost(virtualDisk, disks), inp, [&] {
        return WithStatusOfCreate(Assign(*assignment, CommandSetOf(inp)), virtualDisk);
    });
}

}  // namespace sasmok
