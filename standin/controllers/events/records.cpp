#include "standin/controllers/events/records.h"

#include <algorithm>
#include <cstring>

namespace standin {
namespace {

struct StateName {
    u16 state;
    const char* name;
};

constexpr StateName kDiskStates[] = {
    {MR_PD_STATE_UNCONFIGURED_GOOD, "unconfigured good"},
    {MR_PD_STATE_UNCONFIGURED_BAD, "unconfigured bad"},
    {MR_PD_STATE_HOT_SPARE, "hot spare"},
    {MR_PD_STATE_SANITIZE, "sanitize"},
    {MR_PD_STATE_OFFLINE, "offline"},
    {MR_PD_STATE_FAILED, "failed"},
    {MR_PD_STATE_REBUILD, "rebuild"},
    {MR_PD_STATE_ONLINE, "online"},
    {MR_PD_STATE_COPYBACK, "copyback"},
    {MR_PD_STATE_SYSTEM, "system"},
};

struct DriveState {
    u8 state;
    const char* name;
    MR_EVT event;  // that follows the change to this state
    s8 eventClass;
};

constexpr DriveState kDriveStates[] = {
    {MR_LD_STATE_OFFLINE, "offline", MR_EVT_LD_OFFLINE, MR_EVT_CLASS_CRITICAL},
    {MR_LD_STATE_PARTIALLY_DEGRADED, "partially degraded", MR_EVT_LD_PARTIALLY_DEGRADED,
     MR_EVT_CLASS_WARNING},
    {MR_LD_STATE_DEGRADED, "degraded", MR_EVT_LD_DEGRADED, MR_EVT_CLASS_CRITICAL},
    {MR_LD_STATE_OPTIMAL, "optimal", MR_EVT_LD_OPTIMAL, MR_EVT_CLASS_INFO},
};

std::string DiskStateName(u16 state) {
    const auto* found = std::ranges::find(kDiskStates, state, &StateName::state);
    return found == std::end(kDiskStates) ? "state " + std::to_string(state) : found->name;
}

const DriveState& DriveStateOf(u8 state) {
    const auto* found = std::ranges::find(kDriveStates, state, &DriveState::state);
    return found == std::end(kDriveStates) ? kDriveStates[0] : *found;
}

MR_EVT_DETAIL DiskRecord(MR_EVT code, s8 eventClass, u16 locale, const DiskView& disk,
                         const std::string& what) {
    MR_EVT_DETAIL event = MakeEvent(code, locale, eventClass, what);
    event.argType = MR_EVT_ARGS_PD;
    event.args.pdAddr.pd = disk.pd;
    event.args.pdAddr.scsiDevType = disk.scsiType;
    event.args.pdAddr.connectedPortBitmap = disk.paths.portBitmap;
    std::ranges::copy(disk.paths.sasAddresses, event.args.pdAddr.sasAddress);
    return event;
}

MR_EVT_DETAIL DriveRecord(MR_EVT code, s8 eventClass, u16 locale, const DriveView& drive,
                          const std::string& what) {
    MR_EVT_DETAIL event = MakeEvent(code, locale, eventClass, what);
    event.argType = MR_EVT_ARGS_LD;
    event.args.ld = drive.ld;
    return event;
}

s8 ClassOfDiskState(u16 state) {
    const bool bad = state == MR_PD_STATE_FAILED || state == MR_PD_STATE_UNCONFIGURED_BAD;
    return bad ? MR_EVT_CLASS_CRITICAL : MR_EVT_CLASS_INFO;
}

std::string ProgressText(const std::string& name, u16 progress) {
    return "Progress on " + name + " is " + std::to_string(progress * 100U / MR_PROGRESS_COMPLETE) +
           "%";
}

}  // namespace

DiskView ViewOf(const Controller& controller, const Drive& drive) {
    DiskView view{.deviceId = drive.deviceId,
                  .state = drive.state,
                  .scsiType = drive.scsiType,
                  .paths = PathsOf(controller, drive),
                  .rebuilding = drive.progress.active.rbld != 0,
                  .clearing = drive.progress.active.clear != 0,
                  .copybackPartner = drive.copybackPartner};
    // A direct disk has no enclosure, which the byte's MR_ENCL_NONE says.
    view.pd = {.deviceId = drive.deviceId,
               .enclIndex = static_cast<u8>(drive.enclosure),
               .slotNumber = drive.slot};
    if (const Spare* spare = FindSpare(controller.configuration, drive.deviceId)) {
        view.spare = *spare;
    }
    return view;
}

DriveView ViewOf(const Controller& controller, const LogicalDrive& drive) {
    const auto& drives = controller.configuration.logicalDrives;
    const auto index = std::ranges::find(drives, drive.TargetId(), &LogicalDrive::TargetId);
    return ViewOf(drive, index - drives.begin());
}

DriveView ViewOf(const LogicalDrive& drive, std::size_t index) {
    DriveView view{.state = drive.config.params.state,
                   .initState = drive.config.params.initState,
                   .progress = drive.progress,
                   .properties = drive.config.properties};
    view.ld = {.targetId = drive.TargetId(),
               .ldIndex = static_cast<u8>(index),
               .isEPD = drive.config.params.characteristics.isEPD};
    return view;
}

u32 LogDiskEvent(Controller& controller, MR_EVT code, s8 eventClass, const DiskView& disk,
                 const std::string& what, u16 locale) {
    return LogEvent(controller, DiskRecord(code, eventClass, locale, disk, what));
}

u32 LogDiskState(Controller& controller, const DiskView& disk, u16 previous) {
    MR_EVT_DETAIL event =
        DiskRecord(MR_EVT_PD_STATE_CHANGE, ClassOfDiskState(disk.state), MR_EVT_LOCALE_PD, disk,
                   "State change on " + NameOf(disk) + " from " + DiskStateName(previous) + " to " +
                       DiskStateName(disk.state));
    event.argType = MR_EVT_ARGS_PD_STATE;
    event.args.pdState = {.pd = disk.pd, .prevState = previous, .newState = disk.state};
    return LogEvent(controller, event);
}

u32 LogSpare(Controller& controller, MR_EVT code, const DiskView& disk, const Spare& spare) {
    const bool created =
        code == MR_EVT_PD_SPARE_DEDICATED_CREATED || code == MR_EVT_PD_SPARE_GLOBAL_CREATED;
    const std::string kind = spare.arrays.empty() ? "Global" : "Dedicated";
    MR_EVT_DETAIL event =
        DiskRecord(code, MR_EVT_CLASS_INFO, MR_EVT_LOCALE_PD | MR_EVT_LOCALE_CONFIG, disk,
                   kind + " hot spare " + (created ? "made of " : "released from ") + NameOf(disk));
    event.argType = MR_EVT_ARGS_PD_SPARE;
    event.args.pdSpare = {.pd = disk.pd};
    MR_SPARE record{};
    record.spareType.isDedicated = spare.arrays.empty() ? 0 : 1;
    record.spareType.isRevertible = spare.revertible ? 1 : 0;
    record.spareType.isEnclAffinity = spare.enclosureAffinity ? 1 : 0;
    std::memcpy(&event.args.pdSpare.spareType, &record.spareType,
                sizeof event.args.pdSpare.spareType);
    return LogEvent(controller, event);
}

u32 LogDiskProgress(Controller& controller, MR_EVT code, const DiskView& disk, u16 progress,
                    u16 elapsedSeconds) {
    MR_EVT_DETAIL event = DiskRecord(code, MR_EVT_CLASS_PROGRESS, MR_EVT_LOCALE_PD, disk,
                                     ProgressText(NameOf(disk), progress));
    event.argType = MR_EVT_ARGS_PD_PROG;
    event.args.pdProg = {.pd = disk.pd, .prog = {progress, elapsedSeconds}};
    return LogEvent(controller, event);
}

u32 LogDiskPair(Controller& controller, MR_EVT code, const DiskView& destination,
                const DiskView& source, const std::string& what) {
    MR_EVT_DETAIL event =
        DiskRecord(code, MR_EVT_CLASS_INFO, MR_EVT_LOCALE_PD, destination,
                   what + " from " + NameOf(source) + " to " + NameOf(destination));
    event.argType = MR_EVT_ARGS_PD_PD;
    event.args.pdPair = {.destPd = destination.pd, .srcPd = source.pd};
    return LogEvent(controller, event);
}

u32 LogDriveEvent(Controller& controller, MR_EVT code, s8 eventClass, const DriveView& drive,
                  const std::string& what, u16 locale) {
    return LogEvent(controller, DriveRecord(code, eventClass, locale, drive, what));
}

void LogDriveState(Controller& controller, const DriveView& drive, u8 previous) {
    const DriveState& now = DriveStateOf(drive.state);
    MR_EVT_DETAIL event =
        DriveRecord(MR_EVT_LD_STATE_CHANGE, now.eventClass, MR_EVT_LOCALE_LD, drive,
                    "State change on " + NameOf(drive) + " from " + DriveStateOf(previous).name +
                        " to " + now.name);
    event.argType = MR_EVT_ARGS_LD_STATE;
    event.args.ldState = {.ld = drive.ld, .prevState = previous, .newState = drive.state};
    LogEvent(controller, event);
    LogDriveEvent(controller, now.event, now.eventClass, drive,
                  NameOf(drive) + " is now " + now.name);
}

u32 LogDriveProgress(Controller& controller, MR_EVT code, const DriveView& drive, u16 progress,
                     u16 elapsedSeconds) {
    MR_EVT_DETAIL event = DriveRecord(code, MR_EVT_CLASS_PROGRESS, MR_EVT_LOCALE_LD, drive,
                                      ProgressText(NameOf(drive), progress));
    event.argType = MR_EVT_ARGS_LD_PROG;
    event.args.ldProg = {.ld = drive.ld, .prog = {progress, elapsedSeconds}};
    return LogEvent(controller, event);
}

u32 LogDriveProperties(Controller& controller, const DriveView& drive,
                       const MR_LD_PROPERTIES& previous) {
    MR_EVT_DETAIL event = DriveRecord(MR_EVT_LD_PROP_CHANGE, MR_EVT_CLASS_INFO, MR_EVT_LOCALE_LD,
                                      drive, "Properties of " + NameOf(drive) + " changed");
    event.argType = MR_EVT_ARGS_LD_PROP;
    event.args.ldProp.ld = drive.ld;
    event.args.ldProp.prevProp = previous;
    event.args.ldProp.newProp = drive.properties;
    return LogEvent(controller, event);
}

std::string NameOf(const DiskView& disk) {
    const std::string name = "drive " + std::to_string(disk.deviceId);
    const std::string slot = "slot " + std::to_string(disk.pd.slotNumber);
    if (disk.pd.enclIndex == MR_ENCL_NONE) return name + " (" + slot + ")";
    return name + " (enclosure " + std::to_string(disk.pd.enclIndex) + ", " + slot + ")";
}

std::string NameOf(const DriveView& drive) {
    return "virtual drive " + std::to_string(drive.ld.targetId);
}

}  // namespace standin
