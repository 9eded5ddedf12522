#include "standin/controllers/events/changes.h"

#include <algorithm>
#include <cstring>

namespace standin {
namespace {

// The two views of the controller, and where the events go.
struct Comparison {
    Controller& controller;
    const Snapshot& before;
    const Snapshot& after;
    const Change& change;
};

// A snapshot's views are in the order of their ids.
const DiskView* FindDiskView(const Snapshot& snapshot, u16 deviceId) {
    const auto found = std::ranges::lower_bound(snapshot.disks, deviceId, {}, &DiskView::deviceId);
    return found != snapshot.disks.end() && found->deviceId == deviceId ? &*found : nullptr;
}

u16 TargetIdOf(const DriveView& drive) { return drive.ld.targetId; }

const DriveView* FindDriveView(const Snapshot& snapshot, u16 targetId) {
    const auto found = std::ranges::lower_bound(snapshot.drives, targetId, {}, TargetIdOf);
    return found != snapshot.drives.end() && TargetIdOf(*found) == targetId ? &*found : nullptr;
}

void StartTask(const Comparison& c, TaskKind kind, u16 target) {
    std::erase_if(c.controller.tasks, [&](const BackgroundTask& task) {
        return task.kind == kind && task.target == target;
    });
    c.controller.tasks.push_back({kind, target, c.change.now});
}

bool ByRequest(const Comparison& c) { return c.change.cause == Cause::Request; }

// Disks

void LogArrivals(const Comparison& c) {
    for (const DiskView& gone : c.before.disks) {
        if (!FindDiskView(c.after, gone.deviceId)) {
            LogDiskEvent(c.controller, MR_EVT_PD_REMOVED, MR_EVT_CLASS_INFO, gone,
                         "Removed " + NameOf(gone));
        }
    }
    for (const DiskView& come : c.after.disks) {
        if (!FindDiskView(c.before, come.deviceId)) {
            LogDiskEvent(c.controller, MR_EVT_PD_INSERTED, MR_EVT_CLASS_INFO, come,
                         "Inserted " + NameOf(come));
        }
    }
}

// The destination of a copyback is the one that shows its state.
bool IsCopybackDestination(const DiskView& disk) {
    return disk.copybackPartner != MR_PD_INVALID && disk.state == MR_PD_STATE_COPYBACK;
}

void LogCopyback(const Comparison& c, const DiskView& was, const DiskView& is) {
    if (!IsCopybackDestination(was) && IsCopybackDestination(is)) {
        if (const DiskView* source = FindDiskView(c.after, is.copybackPartner)) {
            LogDiskPair(c.controller, MR_EVT_PD_COPYBACK_START, is, *source, "Copyback started");
        }
        StartTask(c, TaskKind::Copyback, is.deviceId);
    } else if (IsCopybackDestination(was) && !IsCopybackDestination(is) &&
               c.change.cause != Cause::Completion) {
        const DiskView* source = FindDiskView(c.after, was.copybackPartner);
        if (!source) source = FindDiskView(c.before, was.copybackPartner);
        if (!source) return;
        const bool byUser = ByRequest(c);
        LogDiskPair(c.controller,
                    byUser ? MR_EVT_PD_COPYBACK_ABORT_BY_USER : MR_EVT_PD_COPYBACK_ABORT, is,
                    *source, byUser ? "Copyback stopped by the user" : "Copyback stopped");
    }
}

void LogRebuild(const Comparison& c, const DiskView& was, const DiskView& is) {
    if (!was.rebuilding && is.rebuilding) {
        const bool byUser = ByRequest(c);
        LogDiskEvent(
            c.controller, byUser ? MR_EVT_PD_RBLD_START : MR_EVT_PD_RBLD_START_AUTO,
            MR_EVT_CLASS_INFO, is,
            (byUser ? "Rebuild started on " : "Rebuild started by itself on ") + NameOf(is));
        StartTask(c, TaskKind::Rebuild, is.deviceId);
    } else if (was.rebuilding && !is.rebuilding && ByRequest(c)) {
        LogDiskEvent(c.controller, MR_EVT_PD_RBLD_ABORT_BY_USER, MR_EVT_CLASS_INFO, is,
                     "Rebuild stopped by the user on " + NameOf(is));
    }
}

void LogClear(const Comparison& c, const DiskView& was, const DiskView& is) {
    if (!was.clearing && is.clearing) {
        LogDiskEvent(c.controller, MR_EVT_PD_CLEAR_STARTED, MR_EVT_CLASS_INFO, is,
                     "Clear started on " + NameOf(is));
        StartTask(c, TaskKind::Clear, is.deviceId);
    } else if (was.clearing && !is.clearing && ByRequest(c)) {
        LogDiskEvent(c.controller, MR_EVT_PD_CLEAR_ABORTED, MR_EVT_CLASS_INFO, is,
                     "Clear stopped on " + NameOf(is));
    }
}

void LogSpareChange(const Comparison& c, const DiskView& was, const DiskView& is) {
    if (was.spare && !is.spare && is.state != MR_PD_STATE_REBUILD) {
        LogSpare(c.controller,
                 was.spare->arrays.empty() ? MR_EVT_PD_SPARE_GLOBAL_DISABLED
                                           : MR_EVT_PD_SPARE_DEDICATED_DISABLED,
                 is, *was.spare);
    }
}

void LogNewSpare(const Comparison& c, const DiskView& was, const DiskView& is) {
    if (!was.spare && is.spare) {
        LogSpare(c.controller,
                 is.spare->arrays.empty() ? MR_EVT_PD_SPARE_GLOBAL_CREATED
                                          : MR_EVT_PD_SPARE_DEDICATED_CREATED,
                 is, *is.spare);
    }
}

void LogDisk(const Comparison& c, const DiskView& was, const DiskView& is) {
    LogCopyback(c, was, is);
    LogRebuild(c, was, is);
    LogClear(c, was, is);
    LogSpareChange(c, was, is);
    if (was.state != is.state) LogDiskState(c.controller, is, was.state);
    LogNewSpare(c, was, is);
}

// Logical drives

void LogDeletions(const Comparison& c) {
    for (const DriveView& gone : c.before.drives) {
        if (!FindDriveView(c.after, gone.ld.targetId)) {
            LogDriveEvent(c.controller, MR_EVT_LD_DELETED, MR_EVT_CLASS_INFO, gone,
                          "Deleted " + NameOf(gone), MR_EVT_LOCALE_LD | MR_EVT_LOCALE_CONFIG);
        }
    }
}

// A fast initialisation at creation is over before the command is.
void LogCreations(const Comparison& c) {
    for (const DriveView& come : c.after.drives) {
        if (FindDriveView(c.before, come.ld.targetId)) continue;
        LogDriveEvent(c.controller, MR_EVT_LD_CREATED, MR_EVT_CLASS_INFO, come,
                      "Created " + NameOf(come), MR_EVT_LOCALE_LD | MR_EVT_LOCALE_CONFIG);
        if (come.initState == 0 || come.ld.isEPD) continue;
        LogDriveEvent(c.controller, MR_EVT_LD_INIT_START_FAST, MR_EVT_CLASS_INFO, come,
                      "Fast initialisation started on " + NameOf(come));
        LogDriveEvent(c.controller, MR_EVT_LD_INIT_SUCCESSFUL, MR_EVT_CLASS_INFO, come,
                      "Initialisation complete on " + NameOf(come));
    }
}

bool PropertiesDiffer(const MR_LD_PROPERTIES& was, const MR_LD_PROPERTIES& is) {
    return std::memcmp(was.name, is.name, sizeof was.name) != 0 ||
           was.defaultCachePolicy != is.defaultCachePolicy ||
           was.diskCachePolicy != is.diskCachePolicy || was.accessPolicy != is.accessPolicy;
}

bool AsksForFullInitialization(const Comparison& c) {
    return c.change.request && c.change.request->command() == SL_START_INITIALIZATION &&
           c.change.request->cmdParam.bytes[0] == SL_INIT_FULL;
}

void LogCheck(const Comparison& c, const DriveView& was, const DriveView& is) {
    if (!was.progress.active.cc && is.progress.active.cc) {
        LogDriveEvent(c.controller, MR_EVT_LD_CC_START, MR_EVT_CLASS_INFO, is,
                      "Consistency check started on " + NameOf(is));
        StartTask(c, TaskKind::Check, is.ld.targetId);
    } else if (was.progress.active.cc && !is.progress.active.cc && ByRequest(c)) {
        LogDriveEvent(c.controller, MR_EVT_LD_CC_ABORTED, MR_EVT_CLASS_INFO, is,
                      "Consistency check stopped on " + NameOf(is));
    }
    if (was.progress.active.bgi && !is.progress.active.bgi && ByRequest(c)) {
        LogDriveEvent(c.controller, MR_EVT_LD_BGI_ABORTED, MR_EVT_CLASS_INFO, is,
                      "Background initialisation stopped on " + NameOf(is));
    }
}

void LogInitialization(const Comparison& c, const DriveView& was, const DriveView& is) {
    if (!was.progress.active.fgi && is.progress.active.fgi) {
        const bool full = AsksForFullInitialization(c);
        LogDriveEvent(
            c.controller, full ? MR_EVT_LD_INIT_START_FULL : MR_EVT_LD_INIT_START_FAST,
            MR_EVT_CLASS_INFO, is,
            (full ? "Full" : "Fast") + std::string(" initialisation started on ") + NameOf(is));
        StartTask(c, full ? TaskKind::Initialization : TaskKind::FastInitialization,
                  is.ld.targetId);
    } else if (was.progress.active.fgi && !is.progress.active.fgi && ByRequest(c)) {
        LogDriveEvent(c.controller, MR_EVT_LD_INIT_ABORTED, MR_EVT_CLASS_INFO, is,
                      "Initialisation stopped on " + NameOf(is));
    }
}

void LogReconstruction(const Comparison& c, const DriveView& was, const DriveView& is) {
    if (!was.progress.active.recon && is.progress.active.recon) {
        LogDriveEvent(c.controller, MR_EVT_LD_RECON_START, MR_EVT_CLASS_INFO, is,
                      "Reconstruction started on " + NameOf(is));
        StartTask(c, TaskKind::Reconstruction, is.ld.targetId);
    }
}

void LogDrive(const Comparison& c, const DriveView& was, const DriveView& is) {
    if (was.state != is.state) LogDriveState(c.controller, is, was.state);
    if (PropertiesDiffer(was.properties, is.properties)) {
        LogDriveProperties(c.controller, is, was.properties);
    }
    LogCheck(c, was, is);
    LogInitialization(c, was, is);
    LogReconstruction(c, was, is);
}

}  // namespace

Snapshot Observe(const Controller& controller) {
    Snapshot snapshot;
    for (const Drive& drive : controller.drives) {
        snapshot.disks.push_back(ViewOf(controller, drive));
    }
    const auto& drives = controller.configuration.logicalDrives;
    for (std::size_t index = 0; index < drives.size(); ++index) {
        snapshot.drives.push_back(ViewOf(drives[index], index));
    }
    std::ranges::sort(snapshot.disks, {}, &DiskView::deviceId);
    std::ranges::sort(snapshot.drives, {}, TargetIdOf);
    return snapshot;
}

void LogChanges(Controller& controller, const Snapshot& before, const Change& change) {
    const Snapshot after = Observe(controller);
    const Comparison c{controller, before, after, change};
    LogArrivals(c);
    LogDeletions(c);
    for (const DiskView& is : after.disks) {
        if (const DiskView* was = FindDiskView(before, is.deviceId)) LogDisk(c, *was, is);
    }
    LogCreations(c);
    for (const DriveView& is : after.drives) {
        if (const DriveView* was = FindDriveView(before, is.ld.targetId)) LogDrive(c, *was, is);
    }
}

}  // namespace standin
