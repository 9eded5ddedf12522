// Virtual-disk events: a rediscovery first, then the alerts on the drive, then its progress.
#include <algorithm>
#include <optional>
#include <string>

#include "platform/storelib/progress.h"
#include "sasmok/core/bounds.h"
#include "sasmok/core/log.h"
#include "sasmok/core/progress.h"
#include "sasmok/core/sasutil.h"
#include "sasmok/discovery/device_walk.h"
#include "sasmok/discovery/sasdiscover.h"
#include "sasmok/discovery/senders.h"
#include "sasmok/discovery/virtual_disk_cleanup.h"
#include "sasmok/discovery/virtual_disk_walk.h"
#include "sasmok/events/sasaen.h"
#include "sasmok/sasmok.h"

namespace sasmok {
namespace {

// What the drive's progress indicator does after the alerts.
enum class Progress : u8 { None, Start, End, FromEvent };

// The rediscoveries of a row. The object ones refresh the controller object first, and run in
// the order of the bits.
enum Rediscovery : u8 {
    NO_REDISCOVERY = 0,
    REDISCOVER_CONTROLLER = 0x01,  // the whole controller
    REDISCOVER_OBJECT = 0x02,      // the controller object alone
    REDISCOVER_THIS_VD = 0x04,
    REDISCOVER_ALL_VDS = 0x08,
    REDISCOVER_ALL_DISKS = 0x10,
};

// The bits are 0x02 and 0x08, so the controller object is refreshed before its virtual disks are
// walked. With the disks added below, the value is 0x1A.
constexpr u8 kObjectAndVds = REDISCOVER_OBJECT | REDISCOVER_ALL_VDS;
constexpr u8 kObjectVdsAndDisks = kObjectAndVds | REDISCOVER_ALL_DISKS;

// Rows whose alerts are not fixed.
enum class Choice : u8 {
    Fixed,
    Description,  // the firmware's text as a controller event
    StateTable,
    Created,
    Deleted,
    LogDump,
    CacheResized,
};

// One row drives the whole of Translate: the rediscovery runs first, then the choice yields the
// alerts, and the progress is reported last.
struct LdRow {
    u32 code;
    // Read only for Choice::Fixed. In rows with another choice the alerts come from Choose, and
    // changing this column there has no effect. Entries that a row leaves out are 0, and Add drops
    // any that equals SS_ALERT_NONE.
    std::array<u32, 2> alerts;
    // End reports the operation as complete whatever its outcome, so rows for failed and cancelled
    // operations use it too.
    Progress progress;
    u8 rediscovery;
    Choice choice = Choice::Fixed;
};

using enum Progress;

// clang-format off
constexpr LdRow kLdRows[] = {
    {MR_EVT_LD_BGI_ABORTED, {SS_ALERT_BACKGROUND_INIT_CANCELLED}, End, kObjectAndVds},
    {MR_EVT_LD_BGI_CORRECTED_MEDIUM_ERROR, {SS_ALERT_MEDIUM_ERROR_CORRECTED}, End, REDISCOVER_CONTROLLER},
    {MR_EVT_LD_CC_CORRECTED_MEDIUM_ERROR, {SS_ALERT_MEDIUM_ERROR_CORRECTED}, End, REDISCOVER_CONTROLLER},
    {MR_EVT_LD_BGI_DONE, {SS_ALERT_BACKGROUND_INIT_COMPLETED}, End, kObjectVdsAndDisks},
    {MR_EVT_LD_BGI_DONE_ERRORS, {SS_ALERT_BACKGROUND_INIT_COMPLETED_WITH_ERRORS}, End, REDISCOVER_CONTROLLER},
    {MR_EVT_LD_BGI_DOUBLE_MEDIUM_ERRORS, {SS_ALERT_BACKGROUND_INIT_FAILED}, End, REDISCOVER_CONTROLLER},
    {MR_EVT_LD_BGI_FAILED, {SS_ALERT_BACKGROUND_INIT_FAILED}, End, REDISCOVER_CONTROLLER},
    {MR_EVT_LD_BGI_PROGRESS, {}, FromEvent, NO_REDISCOVERY},
    {MR_EVT_LD_CC_PROGRESS, {}, FromEvent, NO_REDISCOVERY},
    {MR_EVT_LD_INIT_PROGRESS, {}, FromEvent, NO_REDISCOVERY},
    {MR_EVT_LD_RECON_PROGRESS, {}, FromEvent, NO_REDISCOVERY},
    {MR_EVT_LD_BGI_START, {SS_ALERT_BACKGROUND_INIT_STARTED}, Start, kObjectVdsAndDisks},
    {MR_EVT_LD_CACHE_POLICY_CHANGE, {SS_ALERT_VIRTUAL_DISK_POLICY_CHANGED}, None, kObjectVdsAndDisks},
    {MR_EVT_LD_CC_ABORTED, {SS_ALERT_CONSISTENCY_CHECK_CANCELLED}, End, kObjectVdsAndDisks},
    {MR_EVT_LD_CC_DONE, {SS_ALERT_CONSISTENCY_CHECK_COMPLETED}, End, kObjectVdsAndDisks},
    {MR_EVT_LD_CC_DONE_INCON, {SS_ALERT_CONSISTENCY_CHECK_FOUND_INCONSISTENCIES}, End, kObjectVdsAndDisks},
    {MR_EVT_LD_CC_DOUBLE_MEDIUM_ERRORS, {SS_ALERT_CONSISTENCY_CHECK_DOUBLE_MEDIUM_ERRORS}, End, REDISCOVER_CONTROLLER},
    {MR_EVT_LD_CC_FAILED, {SS_ALERT_CONSISTENCY_CHECK_FAILED}, End, REDISCOVER_CONTROLLER},
    {MR_EVT_LD_CC_FAILED_UNCOR, {SS_ALERT_CONSISTENCY_CHECK_UNCORRECTABLE}, End, REDISCOVER_CONTROLLER},
    {MR_EVT_LD_CC_INCONSISTENT_PARITY, {SS_ALERT_INCONSISTENT_PARITY}, End, NO_REDISCOVERY},
    {MR_EVT_LD_CC_INCONSISTENT_PARITY_LOGGING_DISABLED, {SS_ALERT_INCONSISTENT_PARITY_LOGGING_DISABLED}, End, NO_REDISCOVERY},
    {MR_EVT_LD_CC_START, {SS_ALERT_CONSISTENCY_CHECK_STARTED}, Start, kObjectVdsAndDisks},
    {MR_EVT_LD_INIT_ABORTED, {SS_ALERT_VIRTUAL_DISK_INIT_CANCELLED}, End, kObjectVdsAndDisks},
    {MR_EVT_LD_INIT_FAILED, {SS_ALERT_VIRTUAL_DISK_INIT_FAILED}, End, REDISCOVER_OBJECT | REDISCOVER_THIS_VD},
    {MR_EVT_LD_INIT_START_FAST, {SS_ALERT_VIRTUAL_DISK_INIT_STARTED}, Start, NO_REDISCOVERY},
    {MR_EVT_LD_INIT_START_FULL, {SS_ALERT_VIRTUAL_DISK_INIT_STARTED}, Start, NO_REDISCOVERY},
    {MR_EVT_LD_INIT_SUCCESSFUL, {SS_ALERT_VIRTUAL_DISK_INIT_COMPLETED}, End, NO_REDISCOVERY},
    {MR_EVT_LD_PROP_CHANGE, {SS_ALERT_CONTROLLER_EVENT}, None, kObjectVdsAndDisks, Choice::Description},
    {MR_EVT_LD_RECON_DONE, {SS_ALERT_RECONSTRUCTION_COMPLETED, SS_ALERT_VIRTUAL_DISK_CONFIGURATION_CHANGED}, End, kObjectVdsAndDisks},
    {MR_EVT_LD_RECON_DONE_ERRORS, {SS_ALERT_RECONSTRUCTION_FAILED}, End, NO_REDISCOVERY},
    {MR_EVT_LD_RECON_DOUBLE_MEDIUM_ERRORS, {SS_ALERT_RECONSTRUCTION_FAILED}, End, NO_REDISCOVERY},
    {MR_EVT_LD_RECON_RESUME_FAILED, {SS_ALERT_RECONSTRUCTION_FAILED}, End, NO_REDISCOVERY},
    {MR_EVT_LD_RECON_RESUME, {SS_ALERT_RECONSTRUCTION_RESUMED}, Start, REDISCOVER_CONTROLLER},
    {MR_EVT_LD_RECON_START, {SS_ALERT_RECONSTRUCTION_STARTED}, Start, NO_REDISCOVERY},
    {MR_EVT_LD_STATE_CHANGE, {}, End, REDISCOVER_CONTROLLER, Choice::StateTable},
    {MR_EVT_LD_CREATED, {SS_ALERT_VIRTUAL_DISK_CREATED}, None, REDISCOVER_CONTROLLER, Choice::Created},
    {MR_EVT_LD_DELETED, {SS_ALERT_VIRTUAL_DISK_DELETED}, None, NO_REDISCOVERY, Choice::Deleted},
    {MR_EVT_LD_INCONSISTENT_DUE_AT_STARTUP, {SS_ALERT_VIRTUAL_DISK_INCONSISTENT_AT_STARTUP}, End, NO_REDISCOVERY},
    {MR_EVT_LD_CC_OWNERSHIP_LOSS_ABORT, {SS_ALERT_CONSISTENCY_CHECK_STOPPED_OWNERSHIP_LOSS}, End, REDISCOVER_CONTROLLER},
    {MR_EVT_LD_BGI_OWNERSHIP_LOSS_ABORT, {SS_ALERT_BACKGROUND_INIT_STOPPED_OWNERSHIP_LOSS}, End, REDISCOVER_CONTROLLER},
    {MR_EVT_LD_OPTIMAL, {}, End, REDISCOVER_CONTROLLER},
    {MR_EVT_LD_PARTIALLY_DEGRADED, {}, None, NO_REDISCOVERY, Choice::LogDump},
    {MR_EVT_LD_DEGRADED, {}, None, NO_REDISCOVERY, Choice::LogDump},
    {MR_EVT_LD_OFFLINE, {}, None, NO_REDISCOVERY, Choice::LogDump},
    {MR_EVT_LD_LOG_MEDIUM_ERROR, {SS_ALERT_VIRTUAL_DISK_BAD_BLOCKS}, End, NO_REDISCOVERY},
    {MR_EVT_LD_CACHE_DISCARDED, {SS_ALERT_PINNED_CACHE_DISCARDED}, End, REDISCOVER_CONTROLLER},
    {MR_EVT_LD_SECURED, {SS_ALERT_VIRTUAL_DISK_SECURED}, None, NO_REDISCOVERY},
    {MR_EVT_LD_CACHE_PINNED, {SS_ALERT_CACHE_PINNED}, None, REDISCOVER_CONTROLLER},
    {MR_EVT_LD_CACHE_DESTAGED, {SS_ALERT_CACHE_DESTAGED}, None, REDISCOVER_CONTROLLER},
    {MR_EVT_LD_BBM_LOG_CLEARED, {SS_ALERT_VIRTUAL_DISK_BAD_BLOCKS_CLEARED}, None, kObjectAndVds},
    {MR_EVT_LD_SECURE_FAILED, {SS_ALERT_VIRTUAL_DISK_SECURE_FAILED}, End, NO_REDISCOVERY},
    {MR_EVT_LD_NOT_READY, {SS_ALERT_VIRTUAL_DISK_NOT_READY}, End, NO_REDISCOVERY},
    {MR_EVT_LD_IS_READY, {SS_ALERT_VIRTUAL_DISK_READY}, End, kObjectAndVds},
    {MR_EVT_LD_SSC_SIZE_CHANGED, {SS_ALERT_CACHE_VIRTUAL_DISK_RECONFIGURED}, End, NO_REDISCOVERY, Choice::CacheResized},
};
// clang-format on

constexpr LdRow kOtherEvent{
    0, {SS_ALERT_CONTROLLER_EVENT}, None, NO_REDISCOVERY, Choice::Description};

// A code without a row falls back to kOtherEvent: the firmware's description as a controller
// event, with no rediscovery and no progress. Both results have static storage, so the reference
// stays valid.
const LdRow& RowOf(u32 code) {
    const auto* row = std::ranges::find(kLdRows, code, &LdRow::code);
    return row == std::end(kLdRows) ? kOtherEvent : *row;
}

// Each mask joins the two bits that make up one policy, so a change in either bit, or in both,
// raises a single alert for that policy.
constexpr u8 kReadPolicyBits = MR_LD_CACHE_READ_AHEAD | MR_LD_CACHE_READ_ADAPTIVE;
constexpr u8 kWritePolicyBits = MR_LD_CACHE_WRITE_BACK | MR_LD_CACHE_WRITE_BACK_WITHOUT_BATTERY;

// ---- The drive that the event names

struct Target {
    // The defaults hold for most argument types: only MR_EVT_ARGS_LD can mark a pass-through
    // drive, and only MR_EVT_ARGS_LD_PROG fills the progress.
    u32 targetId = 0;
    bool passThrough = false;
    std::optional<u32> progress;  // of a progress argument
};

// Finds the drive number in whichever member the argument type selects. The count, state and
// property arguments are read through args.ld, which relies on each of them beginning with the
// same drive reference. No value means that the event names no drive, and Translate then sends
// neither alert nor progress.
std::optional<Target> TargetOf(const MR_EVT_DETAIL& event) {
    const MR_EVT_ARGUMENTS& args = event.args;
    switch (event.argType) {
        case MR_EVT_ARGS_LD:
            return Target{.targetId = args.ld.targetId, .passThrough = args.ld.isEPD != 0};
        case MR_EVT_ARGS_LD_COUNT:
        case MR_EVT_ARGS_LD_STATE:
        case MR_EVT_ARGS_LD_PROP: return Target{.targetId = args.ld.targetId};
        case MR_EVT_ARGS_LD_PROG:
            return Target{.targetId = args.ldProg.ld.targetId,
                          .progress = args.ldProg.prog.progress};
        case MR_EVT_ARGS_NONE:
        case MR_EVT_ARGS_LD_LBA: return Target{.targetId = args.ldLba.ld.targetId};
        case MR_EVT_ARGS_LD_STRIP: return Target{.targetId = args.ldStrip.ld.targetId};
        case MR_EVT_ARGS_LD_LBA_PD_LBA: return Target{.targetId = args.ldLbaPdLba.ld.targetId};
        case MR_EVT_ARGS_PD_LBA_LD: return Target{.targetId = args.pdLbaLd.ld.targetId};
        default: return std::nullopt;
    }
}

// ---- Rediscovery. A failure is only logged: the alert goes out all the same.

void LogFailure(const char* walk, u32 status) {
    if (status != SS_STATUS_SUCCESS) {
        DebugPrint("SASMOK:ProcessSlEventLocaleLd: %s failed, status %u", walk, status);
    }
}

void RediscoverVirtualDisks(u32 ctrlId) { LogFailure("vdDiscoverAll", vdDiscoverAll(ctrlId)); }

void RediscoverDisks(u32 ctrlId) { LogFailure("pdDiscoverAll", pdDiscoverAll(ctrlId)); }

// Runs the walks that the bits ask for, from the controller down to the disks. Each failure is
// logged by itself and the later walks still run. For example, MR_EVT_LD_INIT_FAILED carries 0x02
// and 0x04, so the controller object is refreshed and then the one drive.
void Rediscover(const SL_EVENT_DETAIL_T& event, u8 rediscovery) {
    if (rediscovery == NO_REDISCOVERY) return;
    const u32 ctrlId = event.ctrlId;
    u32 number = 0;
    // An unknown controller is rediscovered under no other's number.
    if (const u32 status = GetGlobalControllerNumber(ctrlId, &number)) {
        LogFailure("GetGlobalControllerNumber", status);
        return;
    }
    // sasDiscover takes the global controller number, whereas the drive and disk walks take the
    // controller id. The two must not be exchanged.
    if (rediscovery & REDISCOVER_CONTROLLER) LogFailure("sasDiscover", sasDiscover(number));
    if (rediscovery & REDISCOVER_OBJECT) {
        LogFailure("discoverController", discoverController(ctrlId, number));
    }
    // If the event names no drive, the single-drive walk is skipped without a log line and the
    // other walks go on.
    if (const std::optional<Target> target = TargetOf(event.evtDetail);
        target && (rediscovery & REDISCOVER_THIS_VD)) {
        LogFailure("vdDiscoverSingle", vdDiscoverSingle(ctrlId, target->targetId));
    }
    if (rediscovery & REDISCOVER_ALL_VDS) RediscoverVirtualDisks(ctrlId);
    if (rediscovery & REDISCOVER_ALL_DISKS) RediscoverDisks(ctrlId);
}

// ---- The alerts of the row

// A changed drive property raises up to three.
struct Alerts {
    // Only the first `count` entries are meaningful. Add fills them without gaps, so entry 0 is
    // the first alert whenever the list is not empty.
    std::array<u32, 3> numbers{};
    u32 count = 0;
    std::optional<std::string> text;  // for every alert of the list
    // Besides marking the first alert, this makes Send walk the controller's virtual disks again
    // after the last one.
    bool destroy = false;             // with the first alert only
};

// SS_ALERT_NONE and anything beyond the third alert are dropped silently. A row that would need a
// fourth alert needs a larger array first.
void Add(Alerts& alerts, u32 alert) {
    if (alert != SS_ALERT_NONE && alerts.count < alerts.numbers.size()) {
        alerts.numbers[alerts.count++] = alert;
    }
}

Alerts Fixed(const std::array<u32, 2>& numbers) {
    Alerts alerts;
    for (const u32 alert : numbers) Add(alerts, alert);
    return alerts;
}

// One(SS_ALERT_NONE) gives an empty list, which Choose uses to suppress the alert of a resized
// cache.
Alerts One(u32 alert) { return Fixed({alert}); }

Alerts FromStateTable(const SL_EVENT_DETAIL_T& event) {
    StateAlerts translated;
    // A failed translation only means no alerts. The state-change row still has Progress::End, so
    // the drive's progress is reported as complete.
    if (sasVdiskStateTranslate(event, &translated) != SS_STATUS_SUCCESS) return {};
    Alerts alerts;
    // The count is limited to the size of the array, so a larger one cannot lead the loop past its
    // end.
    for (u32 i = 0; i < std::min<u32>(translated.count, translated.alerts.size()); ++i) {
        Add(alerts, translated.alerts[i]);
    }
    return alerts;
}

// The command that created or deleted an SSD cache left a note, which this event consumes.
bool TakeCacheNote() { return cache->isSSC.exchange(0) != 0; }

// Reading the note also clears it, so one note turns one deletion into a cache deletion. The next
// deletion without a new note is an ordinary virtual disk again.
Alerts Deleted() {
    Alerts alerts = One(SS_ALERT_VIRTUAL_DISK_DELETED);
    if (TakeCacheNote()) {
        alerts = One(SS_ALERT_CACHE_VIRTUAL_DISK_DELETED);
        // Remembered for the size change that may follow: Choose takes the flag there and sends no
        // reconfiguration alert for a cache that was just deleted.
        cache->deleteSSCEvent = true;
    }
    // Set last, because the cache branch replaces the whole list and would lose a flag set
    // earlier.
    alerts.destroy = true;
    return alerts;
}

// Does nothing while the mask entry for TTY_LOG is 0. The rows that lead here have no alerts and
// no progress, so the dump is all that their event causes.
void WriteLogDump(u32 ctrlId) {
    if (cache->autologmask[TTY_LOG] == 0) return;
    LogFailure("ControllerDumpLogWrite", ControllerDumpLogWrite(ctrlId, 1));
}

// Called before the event's drive is known. Its side effects, taking the cache notes and writing
// the log dump, therefore happen even if the event turns out to name no drive.
Alerts Choose(const LdRow& row, const SL_EVENT_DETAIL_T& event) {
    switch (row.choice) {
        case Choice::Fixed: return Fixed(row.alerts);
        case Choice::Description: {
            Alerts alerts = One(SS_ALERT_CONTROLLER_EVENT);
            alerts.text = EventDescription(event.evtDetail);
            return alerts;
        }
        case Choice::StateTable: return FromStateTable(event);
        case Choice::Created:
            return One(TakeCacheNote() ? SS_ALERT_CACHE_VIRTUAL_DISK_CREATED
                                       : SS_ALERT_VIRTUAL_DISK_CREATED);
        case Choice::Deleted: return Deleted();
        case Choice::LogDump: WriteLogDump(event.ctrlId); return {};
        case Choice::CacheResized:
            // The flag is read and cleared in one step. After a cache deletion the first size
            // change is silent and a second one raises the alert. The silent one still reports its
            // progress.
            return One(std::exchange(cache->deleteSSCEvent, false)
                           ? SS_ALERT_NONE
                           : SS_ALERT_CACHE_VIRTUAL_DISK_RECONFIGURED);
    }
    return {};
}

// ---- A changed drive property

// After the row's rediscovery. A changed policy also changes what the drives and disks show.
Alerts PropertyChange(const SL_EVENT_DETAIL_T& event) {
    // Valid only when the argument type is MR_EVT_ARGS_LD_PROP, which Translate checks before the
    // call.
    const auto& change = event.evtDetail.args.ldProp;
    Alerts alerts;
    // A new name is reported alone, as one controller event. Policy differences in the same event
    // are not looked at.
    if (FixedText(change.prevProp.name) != FixedText(change.newProp.name)) {
        Add(alerts, SS_ALERT_CONTROLLER_EVENT);
        return alerts;
    }
    // The exclusive or keeps just the bits that differ: 0101 against 0001 leaves 0100. A policy
    // that is set on both sides therefore raises nothing.
    const u8 changed = change.prevProp.defaultCachePolicy ^ change.newProp.defaultCachePolicy;
    if (changed & kReadPolicyBits) Add(alerts, SS_ALERT_VIRTUAL_DISK_READ_POLICY_CHANGED);
    if (changed & kWritePolicyBits) Add(alerts, SS_ALERT_VIRTUAL_DISK_WRITE_POLICY_CHANGED);
    // The row's own rediscovery has already run by now. This second walk is made only for a read
    // or write policy change, and it comes before the alerts are sent.
    if (alerts.count != 0) {
        RediscoverVirtualDisks(event.ctrlId);
        RediscoverDisks(event.ctrlId);
    }
    // The second condition ensures that the list is never empty: if neither name nor policies
    // differ, the general policy alert is sent. If read, write and disk policy all changed, the
    // three alerts fill the array exactly.
    if (change.prevProp.diskCachePolicy != change.newProp.diskCachePolicy || alerts.count == 0) {
        Add(alerts, SS_ALERT_VIRTUAL_DISK_POLICY_CHANGED);
    }
    return alerts;
}

// ---- Sending

const char* TextOf(const Alerts& alerts, u32 alert, const Target& target) {
    // The pointer belongs to `alerts`, which must stay alive until the alert is sent. The row's
    // own text takes precedence over the fixed one for bad blocks.
    if (alerts.text) return alerts.text->c_str();
    if (alert == SS_ALERT_VIRTUAL_DISK_BAD_BLOCKS && !target.passThrough) return "(Unknown)";
    return nullptr;
}

void RemovePassThroughObject(u32 ctrlId, u32 targetId) {
    if (const u32 status = DeleteEPD_Object(ctrlId, targetId)) {
        DebugPrint("SASMOK:ProcessSlEventLocaleLd: DeleteEPD_Object failed, status %u", status);
    }
}

// The alerts go out in list order. Destruction and the pass-through mark go with the first one
// only, so a second alert does not repeat them.
void Send(const SL_EVENT_DETAIL_T& event, const Alerts& alerts, const Target& target) {
    for (u32 i = 0; i < alerts.count; ++i) {
        const u32 alert = alerts.numbers[i];
        const bool first = i == 0;
        const bool passThrough = first && target.passThrough;
        // The pass-through object is deleted before its alert is sent, and a failure there is only
        // logged. A cache deletion has another alert number and does not come this way.
        if (passThrough && alert == SS_ALERT_VIRTUAL_DISK_DELETED) {
            RemovePassThroughObject(event.ctrlId, target.targetId);
        }
        SendSasVDUpdates(event.ctrlId, target.targetId, alert, TextOf(alerts, alert, target),
                         first && alerts.destroy, passThrough);
    }
    // The event may come late, after a new drive took the number: the controller's drives as
    // they are now return to the store whatever the destruction took.
    if (alerts.destroy && alerts.count != 0) RediscoverVirtualDisks(event.ctrlId);
}

// No value and 0 are different answers: 0 is reported as the start of an operation, while no value
// means that nothing is reported. FromEvent also gives no value when the argument was not a
// progress one.
std::optional<u32> RawProgress(Progress progress, const Target& target) {
    switch (progress) {
        case Progress::None: return std::nullopt;
        case Progress::Start: return 0;
        case Progress::End: return MR_PROGRESS_COMPLETE;
        case Progress::FromEvent: return target.progress;
    }
    return std::nullopt;
}

void ReportProgress(u32 ctrlId, const Target& target, std::optional<u32> raw) {
    if (!raw) return;
    if (const u32 status = ReportVDProgress(ctrlId, target.targetId, *raw)) {
        DebugPrint("SASMOK:ProcessSlEventLocaleLd: ReportVDProgress failed, status %u", status);
    }
}

// The rediscovery comes first, so that the alerts are sent against a refreshed store. The progress
// is reported after them.
void Translate(const SL_EVENT_DETAIL_T& event) {
    const MR_EVT_DETAIL& detail = event.evtDetail;
    const LdRow& row = RowOf(detail.code);
    Rediscover(event, row.rediscovery);
    Alerts alerts = Choose(row, event);
    // Ends rows with nothing left to do, such as the log dumps. Progress rows have no alerts
    // either, but they must go on to ReportProgress.
    if (alerts.count == 0 && row.progress == Progress::None) return;

    const std::optional<Target> target = TargetOf(detail);
    if (!target) {
        DebugPrint("SASMOK:ProcessSlEventLocaleLd: event %u, argument type %u names no drive",
                   detail.code, detail.argType);
        return;
    }
    // The alerts worked out from the old and new properties replace the description chosen above.
    // That description is sent only if this code arrives with another argument type that still
    // names a drive.
    if (detail.code == MR_EVT_LD_PROP_CHANGE && detail.argType == MR_EVT_ARGS_LD_PROP) {
        Send(event, PropertyChange(event), *target);
        return;
    }
    Send(event, alerts, *target);
    ReportProgress(event.ctrlId, *target, RawProgress(row.progress, *target));
}

}  // namespace

void ProcessSlEventLocaleLd(const SL_EVENT_DETAIL_T& event) {
    DebugPrint("SASMOK:ProcessSlEventLocaleLd: controller %u, event %u", event.ctrlId,
               event.evtDetail.code);
    Translate(event);
}

}  // namespace sasmok
