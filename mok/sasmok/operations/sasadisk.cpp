#include "sasmok/operations/sasadisk.h"

#include "sasmok/core/outcome.h"
#include "sasmok/core/slots.h"
#include "sasmok/operations/disk_conversion.h"
#include "sasmok/operations/disk_erase.h"
#include "sasmok/operations/disk_requests.h"
#include "sasmok/operations/reliability_log.h"

namespace sasmok {
namespace {

constexpr char kSimpleOperation[] = "sasDiskSimpleOperation";

// An operation that is one request with nothing in it but the disk's reference.
struct Action {
    SL_COMMAND request;
    u32 alert;
    u32 failure = SS_STATUS_FAILED;
};

constexpr Action kBlink{SL_START_LOCATE_PD, SS_ALERT_ARRAY_DISK_BLINKED};
constexpr Action kUnblink{SL_STOP_LOCATE_PD, SS_ALERT_ARRAY_DISK_UNBLINKED};
constexpr Action kOnline{SL_MAKE_ONLINE, SS_ALERT_ARRAY_DISK_ONLINE, SS_STATUS_MAKE_ONLINE_FAILED};
constexpr Action kOffline{SL_MAKE_OFFLINE, SS_ALERT_ARRAY_DISK_OFFLINE,
                          SS_STATUS_MAKE_OFFLINE_FAILED};
constexpr Action kPrepareRemoval{SL_PREPARE_PD_FOR_REMOVAL,
                                 SS_ALERT_ARRAY_DISK_PREPARED_FOR_REMOVAL};
constexpr Action kUndoRemoval{SL_UNDO_PREPARE_PD_FOR_REMOVAL, SS_ALERT_ARRAY_DISK_REMOVAL_UNDONE};
constexpr Action kClear{SL_FORMAT_PD, SS_ALERT_ARRAY_DISK_CLEAR_STARTED};
constexpr Action kCancelClear{SL_ABORT_FORMAT_PD, SS_ALERT_ARRAY_DISK_CLEAR_CANCELLED};
constexpr Action kRebuild{SL_START_REBUILD, SS_ALERT_REBUILD_STARTED, SS_STATUS_REBUILD_FAILED};
constexpr Action kCancelRebuild{SL_CANCEL_REBUILD, SS_ALERT_REBUILD_CANCELLED,
                                SS_STATUS_CANCEL_REBUILD_FAILED};

// Reads the disk and has `send` change it; the host's status.
u32 Change(const char* function, const SDOConfig* disk, u32 failure, auto&& send) {
    const std::optional<CurrentDisk> current = ReadCurrentDisk(function, disk);
    if (!current) return failure;
    const u32 answer = send(*current);
    DebugPrint("SASMOK:%s: exit, CallStorelib returns %u", function, answer);
    return HostStatusOf(answer, STALE_SEQUENCE_ONLY, failure);
}

DiskOutcome Perform(const char* function, const SDOConfig* disk, const Action& action) {
    const auto send = [&](const CurrentDisk& current) {
        return current.NewRequest(action.request).Send();
    };
    return OutcomeOf(action.alert, Change(function, disk, action.failure, send));
}

DiskOutcome sasLocateDisk(const SDOConfig* disk, s32 operation) {
    return Perform(__func__, disk, operation == SS_CMD_BLINK ? kBlink : kUnblink);
}

DiskOutcome sasOnOffDisk(const SDOConfig* disk, s32 operation) {
    return Perform(__func__, disk, operation == SS_CMD_MAKE_ONLINE ? kOnline : kOffline);
}

DiskOutcome sasPowerDisk(const SDOConfig* disk, s32 operation) {
    return Perform(__func__, disk,
                   operation == SS_CMD_PREPARE_FOR_REMOVAL ? kPrepareRemoval : kUndoRemoval);
}

DiskOutcome sasClearDisk(const SDOConfig* disk, s32 operation) {
    return Perform(__func__, disk, operation == SS_CMD_CLEAR_DISK ? kClear : kCancelClear);
}

DiskOutcome OperateOnOne(const SDOConfig* disk, s32 operation, OwnedSet options) {
    switch (operation) {
        case SS_CMD_BLINK:
        case SS_CMD_UNBLINK: return sasLocateDisk(disk, operation);
        case SS_CMD_MAKE_ONLINE:
        case SS_CMD_MAKE_OFFLINE: return sasOnOffDisk(disk, operation);
        case SS_CMD_PREPARE_FOR_REMOVAL:
        case SS_CMD_UNDO_PREPARE_FOR_REMOVAL: return sasPowerDisk(disk, operation);
        case SS_CMD_CLEAR_DISK:
        case SS_CMD_CANCEL_CLEAR_DISK: return sasClearDisk(disk, operation);
        case SS_CMD_SECURE_ERASE_DISK: return sasSecureEraseDisk(disk);
        case SS_CMD_EXPORT_RELIABILITY_LOG:
            return SasExportReliabilityLog(disk, std::move(options));
        default: return {SS_EVENT_COMMAND_FAILED, SS_STATUS_UNSUPPORTED};
    }
}

u32 Complete(const char* function, DiskOutcome outcome, const SDOConfig* disk, _mokmulti* block) {
    return PostCompletion(function, outcome.alert, outcome.status, TryClone(disk),
                          CommandSetOf(block));
}

u32 RefuseIncomplete(_mokmulti* in) {
    DebugPrint("SASMOK:sasDiskSimpleOperation: the operation or its disks are missing");
    return Complete(kSimpleOperation, {SS_EVENT_COMMAND_FAILED, SS_STATUS_FAILED}, nullptr, in);
}

// Each disk has had an alert of its own, so the command ends without one.
u32 ConvertAll(u32 (*convert)(SetList), _mokmulti* in) {
    const std::optional<SetList> disks = SetsIn(in->param0, in->param1);
    if (!disks) return RefuseIncomplete(in);
    const SDOConfig* first = disks->empty() ? nullptr : disks->front();
    return Complete(kSimpleOperation, {SS_ALERT_NONE, convert(*disks)}, first, in);
}

}  // namespace

u32 sasDiskSimpleOperation(_mokmulti* in) {
    const std::optional<u32> code = NumberIn(in->param2);
    if (!code) return RefuseIncomplete(in);
    const auto operation = static_cast<s32>(*code);
    if (operation == SS_CMD_CONVERT_TO_RAID) return ConvertAll(sasConvertNonRAIDtoRAID, in);
    if (operation == SS_CMD_CONVERT_TO_NON_RAID) return ConvertAll(sasConvertRAIDtoNonRAID, in);

    // The export's options are ours from here on, whatever becomes of the command.
    OwnedSet options(operation == SS_CMD_EXPORT_RELIABILITY_LOG ? SetIn(in->param3) : nullptr);
    const SDOConfig* disk = FirstSetIn(in->param0);
    return Complete(kSimpleOperation, OperateOnOne(disk, operation, std::move(options)), disk, in);
}

u32 sasAdiskRebuild(SDOConfig* disk, _mokmulti* out) {
    return Complete(__func__, Perform(__func__, disk, kRebuild), disk, out);
}

u32 sasCancelAdiskRebuild(SDOConfig* disk, _mokmulti* out) {
    return Complete(__func__, Perform(__func__, disk, kCancelRebuild), disk, out);
}

u32 sasCancelAdiskCopyback(SDOConfig* disk, _mokmulti* out) {
    const auto send = [](const CurrentDisk& current) {
        return SendDcmd(current.target.ctrlId, MR_DCMD_PD_COPYBACK_ABORT, SL_DIR_NONE, {},
                        current.Mailbox());
    };
    const u32 status = Change(__func__, disk, SS_STATUS_CANCEL_COPYBACK_FAILED, send);
    return Complete(__func__, OutcomeOf(SS_ALERT_COPYBACK_CANCELLED, status), disk, out);
}

}  // namespace sasmok
