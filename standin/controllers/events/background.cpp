#include "standin/controllers/events/background.h"

#include <algorithm>
#include <utility>

#include "standin/controllers/events/automatic.h"
#include "standin/controllers/events/changes.h"
#include "standin/controllers/model/drive_roles.h"
#include "standin/controllers/model/reconstruction.h"

namespace standin {
namespace {

using std::chrono::milliseconds;

constexpr u32 kSteps = 10;

struct Timing {
    milliseconds duration;
    u32 steps;
};

Timing TimingOf(const Controller& controller, const BackgroundTask& task) {
    if (task.kind == TaskKind::FastInitialization) return {FAST_INITIALIZATION_TIME, 1};
    return {std::max(milliseconds(controller.backgroundTime), milliseconds(kSteps)), kSteps};
}

bool IsDiskTask(TaskKind kind) {
    return kind == TaskKind::Rebuild || kind == TaskKind::Copyback || kind == TaskKind::Clear;
}

bool StillRuns(Controller& controller, const BackgroundTask& task) {
    if (IsDiskTask(task.kind)) {
        const Drive* drive = FindDrive(controller, task.target);
        if (!drive) return false;
        switch (task.kind) {
            case TaskKind::Rebuild: return drive->progress.active.rbld;
            case TaskKind::Copyback:
                return drive->state == MR_PD_STATE_COPYBACK &&
                       drive->copybackPartner != MR_PD_INVALID;
            default: return drive->progress.active.clear;
        }
    }
    const LogicalDrive* drive = FindLogicalDrive(controller.configuration, task.target);
    if (!drive) return false;
    switch (task.kind) {
        case TaskKind::Check: return drive->progress.active.cc;
        case TaskKind::Reconstruction: return drive->progress.active.recon;
        default: return drive->progress.active.fgi;
    }
}

// Progress

struct ProgressEvent {
    TaskKind kind;
    MR_EVT code;
};

constexpr ProgressEvent kProgressEvents[] = {
    {TaskKind::Rebuild, MR_EVT_PD_RBLD_PROGRESS},
    {TaskKind::Copyback, MR_EVT_PD_COPYBACK_PROGRESS},
    {TaskKind::Clear, MR_EVT_PD_CLEAR_PROGRESS},
    {TaskKind::Check, MR_EVT_LD_CC_PROGRESS},
    {TaskKind::Initialization, MR_EVT_LD_INIT_PROGRESS},
    {TaskKind::FastInitialization, MR_EVT_LD_INIT_PROGRESS},
    {TaskKind::Reconstruction, MR_EVT_LD_RECON_PROGRESS},
};

MR_PROGRESS& ProgressOf(Drive& drive, TaskKind kind) {
    return kind == TaskKind::Clear ? drive.progress.clear : drive.progress.rbld;
}

MR_PROGRESS& ProgressOf(LogicalDrive& drive, TaskKind kind) {
    switch (kind) {
        case TaskKind::Check: return drive.progress.cc;
        case TaskKind::Reconstruction: return drive.progress.recon;
        default: return drive.progress.fgi;
    }
}

void Report(Controller& controller, const BackgroundTask& task, u16 progress, u16 elapsed) {
    const MR_EVT code = std::ranges::find(kProgressEvents, task.kind, &ProgressEvent::kind)->code;
    if (IsDiskTask(task.kind)) {
        Drive& drive = *FindDrive(controller, task.target);
        ProgressOf(drive, task.kind).progress = progress;
        LogDiskProgress(controller, code, ViewOf(controller, drive), progress, elapsed);
    } else {
        LogicalDrive& drive = *FindLogicalDrive(controller.configuration, task.target);
        ProgressOf(drive, task.kind).progress = progress;
        LogDriveProgress(controller, code, ViewOf(controller, drive), progress, elapsed);
    }
}

// Ends

void CompleteRebuild(Controller& controller, Drive& drive) {
    LogDiskEvent(controller, MR_EVT_PD_RBLD_DONE_PD, MR_EVT_CLASS_INFO, ViewOf(controller, drive),
                 "Rebuild complete on " + NameOf(ViewOf(controller, drive)));
    SetDriveState(controller, drive, MR_PD_STATE_ONLINE);
}

// The destination takes the source's place in the array, and the source is free.
void CompleteCopyback(Controller& controller, Drive& destination) {
    Drive* source = FindDrive(controller, destination.copybackPartner);
    if (!source) return;
    LogDiskPair(controller, MR_EVT_PD_COPYBACK_DONE, ViewOf(controller, destination),
                ViewOf(controller, *source), "Copyback complete");
    for (Array& array : controller.configuration.arrays) {
        std::ranges::replace(array.members, source->deviceId, destination.deviceId);
    }
    destination.copybackPartner = source->copybackPartner = MR_PD_INVALID;
    source->state = MR_PD_STATE_UNCONFIGURED_GOOD;
    ++source->seqNum;
    SetDriveState(controller, destination, MR_PD_STATE_ONLINE);
}

void CompleteClear(Controller& controller, Drive& drive) {
    LogDiskEvent(controller, MR_EVT_PD_CLEAR_SUCCESSFUL, MR_EVT_CLASS_INFO,
                 ViewOf(controller, drive),
                 "Clear complete on " + NameOf(ViewOf(controller, drive)));
    drive.progress = {};
    ++drive.seqNum;
}

void CompleteOnDisk(Controller& controller, const BackgroundTask& task) {
    Drive& drive = *FindDrive(controller, task.target);
    switch (task.kind) {
        case TaskKind::Rebuild: CompleteRebuild(controller, drive); break;
        case TaskKind::Copyback: CompleteCopyback(controller, drive); break;
        default: CompleteClear(controller, drive); break;
    }
}

struct DriveEnd {
    TaskKind kind;
    MR_EVT code;
    const char* what;
};

constexpr DriveEnd kDriveEnds[] = {
    {TaskKind::Check, MR_EVT_LD_CC_DONE, "Consistency check complete on "},
    {TaskKind::Initialization, MR_EVT_LD_INIT_SUCCESSFUL, "Initialisation complete on "},
    {TaskKind::FastInitialization, MR_EVT_LD_INIT_SUCCESSFUL, "Initialisation complete on "},
    {TaskKind::Reconstruction, MR_EVT_LD_RECON_DONE, "Reconstruction complete on "},
};

void CompleteOnLogicalDrive(Controller& controller, const BackgroundTask& task) {
    LogicalDrive& drive = *FindLogicalDrive(controller.configuration, task.target);
    const DriveEnd& end = *std::ranges::find(kDriveEnds, task.kind, &DriveEnd::kind);
    const DriveView view = ViewOf(controller, drive);
    LogDriveEvent(controller, end.code, MR_EVT_CLASS_INFO, view, end.what + NameOf(view));
    if (task.kind == TaskKind::Reconstruction) {
        CompleteReconstruction(controller, drive.TargetId());
        return;
    }
    drive.progress = {};
    ++drive.config.properties.ldRef.seqNum;
}

// A finished rebuild can leave its array still short of a member, which the firmware then
// replaces as it would after any other change.
void Complete(Controller& controller, const BackgroundTask& task, milliseconds now) {
    Journaled(controller, {Cause::Completion, now}, [&] {
        if (IsDiskTask(task.kind)) {
            CompleteOnDisk(controller, task);
        } else {
            CompleteOnLogicalDrive(controller, task);
        }
    });
}

// Takes the task as far as `now`, and says whether it still runs.
bool Advance(Controller& controller, BackgroundTask& task, milliseconds now) {
    const Timing timing = TimingOf(controller, task);
    const milliseconds elapsed = now - task.start;
    const u64 due = std::min<u64>(
        timing.steps, std::max<s64>(elapsed.count(), 0) * timing.steps / timing.duration.count());
    while (task.stepsDone < due) {
        if (!StillRuns(controller, task)) return false;
        if (++task.stepsDone == timing.steps) {
            Complete(controller, task, now);
            return false;
        }
        const u32 progress = task.stepsDone * MR_PROGRESS_COMPLETE / timing.steps;
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
        Report(controller, task, static_cast<u16>(progress),
               static_cast<u16>(std::min<s64>(seconds, 0xFFFF)));
    }
    return StillRuns(controller, task);
}

milliseconds NextStep(const Controller& controller, const BackgroundTask& task) {
    const Timing timing = TimingOf(controller, task);
    return task.start + timing.duration * (task.stepsDone + 1) / timing.steps;
}

// A task that has come so far started that much of its duration ago.
void Resume(Controller& controller, TaskKind kind, u16 target, const MR_PROGRESS& progress,
            milliseconds now) {
    BackgroundTask task{kind, target, now};
    const Timing timing = TimingOf(controller, task);
    task.stepsDone =
        std::min<u32>(progress.progress * timing.steps / MR_PROGRESS_COMPLETE, timing.steps - 1);
    task.start = now - timing.duration * task.stepsDone / timing.steps;
    controller.tasks.push_back(task);
}

void ResumeOnDisk(Controller& controller, const Drive& drive, milliseconds now) {
    if (drive.foreign) return;
    if (drive.state == MR_PD_STATE_COPYBACK && drive.copybackPartner != MR_PD_INVALID) {
        Resume(controller, TaskKind::Copyback, drive.deviceId, drive.progress.rbld, now);
    } else if (drive.state == MR_PD_STATE_REBUILD && drive.progress.active.rbld) {
        Resume(controller, TaskKind::Rebuild, drive.deviceId, drive.progress.rbld, now);
    }
    if (drive.progress.active.clear) {
        Resume(controller, TaskKind::Clear, drive.deviceId, drive.progress.clear, now);
    }
}

void ResumeOnLogicalDrive(Controller& controller, const LogicalDrive& drive, milliseconds now) {
    const MR_LD_PROGRESS& progress = drive.progress;
    const u16 target = drive.TargetId();
    if (progress.active.cc) Resume(controller, TaskKind::Check, target, progress.cc, now);
    if (progress.active.fgi) {
        Resume(controller, TaskKind::Initialization, target, progress.fgi, now);
    }
    if (progress.active.recon) {
        Resume(controller, TaskKind::Reconstruction, target, progress.recon, now);
    }
}

}  // namespace

void ResumeTasks(Controller& controller, milliseconds now) {
    for (const Drive& drive : controller.drives) ResumeOnDisk(controller, drive, now);
    for (const LogicalDrive& drive : controller.configuration.logicalDrives) {
        ResumeOnLogicalDrive(controller, drive, now);
    }
}

std::optional<milliseconds> AdvanceTasks(Controller& controller, milliseconds now) {
    // A completion may start another task, which comes after these.
    std::vector<BackgroundTask> running = std::exchange(controller.tasks, {});
    std::vector<BackgroundTask> remaining;
    for (BackgroundTask& task : running) {
        if (Advance(controller, task, now)) remaining.push_back(task);
    }
    remaining.insert(remaining.end(), controller.tasks.begin(), controller.tasks.end());
    controller.tasks = std::move(remaining);
    std::optional<milliseconds> next;
    for (const BackgroundTask& task : controller.tasks) {
        const milliseconds step = NextStep(controller, task);
        if (!next || step < *next) next = step;
    }
    return next;
}

}  // namespace standin
