// Firmware commands that change the controller as a whole: its alarm, its patrol read, its
// personality, and the cache that it keeps for drives that it cannot write to.
#include <algorithm>

#include "standin/controllers/events/records.h"
#include "standin/controllers/firmware/requests.h"

namespace standin {
namespace {

// Events about the controller itself share this locale and the informational class. SetPersonality
// builds its event by hand instead, because it must also fill in the event's arguments.
void LogControllerEvent(Controller& controller, u32 code, const std::string& description) {
    LogEvent(controller, MakeEvent(code, MR_EVT_LOCALE_CTRL, MR_EVT_CLASS_INFO, description));
}

// ---- Alarm

u32 SetAlarm(Exchange& x, bool enabled) {
    if (!x.controller.info.hwPresent.alarm) return MFI_STAT_NO_HW_PRESENT;
    // Setting the alarm to the state it already has succeeds but logs nothing, so the event log
    // records changes and not requests.
    if (x.controller.alarmEnabled == enabled) return MFI_STAT_OK;
    x.controller.alarmEnabled = enabled;
    LogControllerEvent(x.controller,
                       enabled ? MR_EVT_CTRL_ALARM_ENABLED : MR_EVT_CTRL_ALARM_DISABLED,
                       enabled ? "Alarm enabled" : "Alarm disabled");
    return MFI_STAT_OK;
}

u32 EnableAlarm(Exchange& x) { return SetAlarm(x, true); }
u32 DisableAlarm(Exchange& x) { return SetAlarm(x, false); }

// A disabled alarm can neither sound nor be silenced.
u32 SoundOrSilenceAlarm(Exchange& x) {
    if (!x.controller.info.hwPresent.alarm) return MFI_STAT_NO_HW_PRESENT;
    return x.controller.alarmEnabled ? MFI_STAT_OK : MFI_STAT_WRONG_STATE;
}

// ---- Patrol read

// The controller takes the form that its configuration records have.
bool TakesExtendedForm(const Controller& controller) {
    return controller.info.adapterOperations2.supportMaxExtLDs;
}

// Both the read and the write handler compare against this one size, which keeps them agreed on
// the form in use.
u32 PatrolReadSize(const Controller& controller) {
    return TakesExtendedForm(controller) ? sizeof(MR_PR_PROPERTIES_EXT) : sizeof(MR_PR_PROPERTIES);
}

u32 GetPatrolReadProperties(Exchange& x) {
    if (x.data.size() != PatrolReadSize(x.controller)) return SL_ERR_INVALID_DATA_SIZE;
    // Only the mode is filled in below, so the whole buffer is cleared first. Without this, bytes
    // that the caller left in it would come back as if they were properties.
    std::ranges::fill(x.data, 0);
    x.data[0] = x.controller.patrolRead.mode;  // opMode leads both forms
    return MFI_STAT_OK;
}

// Only the leading mode byte is taken from the caller. The remaining bytes of the record must be
// present for the size to match, but their contents are ignored.
u32 SetPatrolReadProperties(Exchange& x) {
    if (x.data.size() != PatrolReadSize(x.controller)) return SL_ERR_INVALID_DATA_SIZE;
    const u8 mode = x.data[0];
    // This relies on MR_PR_OPMODE_DISABLED being the highest valid mode. A mode numbered above it
    // would be refused here until the bound is moved.
    if (mode > MR_PR_OPMODE_DISABLED) return MFI_STAT_INVALID_PARAMETER;
    x.controller.patrolRead.mode = mode;
    return MFI_STAT_OK;
}

// A start is refused both when patrol read is disabled and when one is already active. The
// iteration count and the event therefore stand for runs that really began: a second start in a
// row changes neither.
u32 StartPatrolRead(Exchange& x) {
    PatrolRead& patrol = x.controller.patrolRead;
    if (patrol.mode == MR_PR_OPMODE_DISABLED) return MFI_STAT_WRONG_STATE;
    if (patrol.status.state == MR_PR_STATE_ACTIVE) return MFI_STAT_WRONG_STATE;
    patrol.status.state = MR_PR_STATE_ACTIVE;
    ++patrol.status.numIteration;
    LogControllerEvent(x.controller, MR_EVT_CTRL_PR_START, "Patrol Read started");
    return MFI_STAT_OK;
}

// Each disk that was being read says that its read was cut short.
u32 StopPatrolRead(Exchange& x) {
    PatrolRead& patrol = x.controller.patrolRead;
    if (patrol.status.state != MR_PR_STATE_ACTIVE) return MFI_STAT_WRONG_STATE;
    patrol.status.state = MR_PR_STATE_STOPPED;
    for (const Drive& drive : x.controller.drives) {
        // Only online drives take part in a patrol read here, so spares and unconfigured drives
        // get no abort event.
        if (drive.state != MR_PD_STATE_ONLINE) continue;
        const DiskView disk = ViewOf(x.controller, drive);
        LogDiskEvent(x.controller, MR_EVT_PD_PR_ABORTED, MR_EVT_CLASS_INFO, disk,
                     "Patrol Read aborted on " + NameOf(disk));
    }
    return MFI_STAT_OK;
}

// ---- Personality

bool Offers(const MR_CTRL_PERSONALITY_INFO& info, u32 personality) {
    // Zero is turned down before the search, since a supported entry whose bitmap is 0 would
    // otherwise match it. The comparison is for equality, so a request that combines two
    // personalities fits no single entry.
    return personality != 0 &&
           std::ranges::any_of(info.supportedPersonalities, [&](const auto& supported) {
               return supported.personalityBitmap == personality;
           });
}

// The firmware boots into the new personality, and says so.
u32 SetPersonality(Exchange& x) {
    std::optional<MR_CTRL_PERSONALITY_INFO>& info = x.controller.personality;
    if (!info) return MFI_STAT_INVALID_DCMD;
    const u32 wanted = x.mailbox.words[0];
    if (!info->supportPersonalityChange || !Offers(*info, wanted)) {
        return MFI_STAT_INVALID_PARAMETER;
    }
    // Asking for the current personality is a no-op only while no other change is pending. With 1
    // current and 2 pending, a request for 1 goes on: it replaces the pending value, logs an event
    // and asks for a reboot. With nothing pending, the same request returns MFI_STAT_OK and logs
    // nothing.
    if (wanted == info->personalityBitmap && !x.controller.nextPersonality) return MFI_STAT_OK;
    // The choice is only recorded as the next personality. The current bitmap stays as it is,
    // which is why the status asks for a reboot.
    x.controller.nextPersonality = static_cast<u8>(wanted);
    MR_EVT_DETAIL event = MakeEvent(MR_EVT_CTRL_PERSONALITY_CHANGE, MR_EVT_LOCALE_CTRL,
                                    MR_EVT_CLASS_INFO, "Controller personality changed");
    // The first argument byte carries the new personality, so a reader of the event need not parse
    // the description.
    event.args.bytes[0] = static_cast<u8>(wanted);
    LogEvent(x.controller, event);
    return MFI_STAT_OK_REBOOT_REQUIRED;
}

// ---- Pinned cache

constexpr u8 kEveryDrive = 0xFF;
// The second mailbox byte must hold this value. Any other is refused before a drive is touched.
constexpr u8 kDiscard = 1;

// Mailbox byte 0 names one target or, as 0xFF, every drive. A named target must exist, but it need
// not have pinned cache: the loop then skips it and the command still succeeds without an event.
u32 DiscardPinnedCache(Exchange& x) {
    const u8 target = x.mailbox.bytes[0];
    if (x.mailbox.bytes[1] != kDiscard) return MFI_STAT_INVALID_PARAMETER;
    if (target != kEveryDrive && !FindLogicalDrive(x.controller.configuration, target)) {
        return MFI_STAT_DEVICE_NOT_FOUND;
    }
    // The loop runs over references, so clearing the mark changes the configuration itself. Each
    // drive whose mark is cleared gets its own event, and a drive that was not pinned gets none.
    for (LogicalDrive& drive : x.controller.configuration.logicalDrives) {
        if (!drive.config.params.isCachePinned) continue;
        if (target != kEveryDrive && drive.TargetId() != target) continue;
        drive.config.params.isCachePinned = 0;
        const DriveView view = ViewOf(x.controller, drive);
        LogDriveEvent(x.controller, MR_EVT_LD_CACHE_DISCARDED, MR_EVT_CLASS_INFO, view,
                      "Cache discarded for " + NameOf(view));
    }
    // The controller's own mark goes only with a discard for every drive.
    if (target == kEveryDrive && x.controller.info.adapterStatus.cacheIsPinned) {
        x.controller.info.adapterStatus.cacheIsPinned = 0;
        LogControllerEvent(x.controller, MR_EVT_CTRL_LDS_CACHE_DISCARDED_BY_USER,
                           "Pinned cache discarded by user");
    }
    return MFI_STAT_OK;
}

// The table lists the sizes of both forms, while PatrolReadSize narrows them to the one that this
// controller takes. The handlers need that second check, as the wrong form can pass the table.
constexpr DataSize kPatrolReadSizes{sizeof(MR_PR_PROPERTIES_EXT), sizeof(MR_PR_PROPERTIES)};

// Setting the patrol read properties is the one command here that takes a data buffer from the
// caller, hence its SL_DIR_WRITE. The personality and the discard target arrive in the mailbox, so
// their rows have no data.
constexpr RequestRow kRows[] = {
    {MR_DCMD_CTRL_ALARM_ENABLE, NO_DATA, EnableAlarm},
    {MR_DCMD_CTRL_ALARM_DISABLE, NO_DATA, DisableAlarm},
    {MR_DCMD_CTRL_ALARM_SILENCE, NO_DATA, SoundOrSilenceAlarm},
    {MR_DCMD_CTRL_ALARM_TEST, NO_DATA, SoundOrSilenceAlarm},
    {MR_DCMD_CTRL_PR_GET_PROPERTIES, kPatrolReadSizes, GetPatrolReadProperties},
    {MR_DCMD_CTRL_PR_SET_PROPERTIES, kPatrolReadSizes, SetPatrolReadProperties, SL_DIR_WRITE},
    {MR_DCMD_CTRL_PR_START, NO_DATA, StartPatrolRead},
    {MR_DCMD_CTRL_PR_STOP, NO_DATA, StopPatrolRead},
    {MR_DCMD_CTRL_PERSONALITY_SET, NO_DATA, SetPersonality},
    {MR_DCMD_LD_DISCARD_PINNED, NO_DATA, DiscardPinnedCache},
};

}  // namespace

RequestRows ControllerOperations() { return kRows; }

}  // namespace standin
