#include "standin/controllers/events/automatic.h"

#include <algorithm>

#include "standin/controllers/model/drive_roles.h"

namespace standin {
namespace {

// Some logical drive on it is degraded, and none has lost its data.
bool WorthRebuilding(const Controller& controller, const Array& array) {
    bool degraded = false;
    for (const LogicalDrive& drive : controller.configuration.logicalDrives) {
        if (!LiesOn(drive, array.ref)) continue;
        const u8 state = drive.config.params.state;
        if (state == MR_LD_STATE_OFFLINE) return false;
        degraded = degraded || state != MR_LD_STATE_OPTIMAL;
    }
    return degraded;
}

bool IsLost(const Controller& controller, u16 deviceId) {
    const Drive* drive = FindDrive(controller, deviceId);
    return !drive || drive->state == MR_PD_STATE_FAILED;
}

bool IsFree(const Controller& controller, const Drive& drive) {
    return drive.scsiType == SCSI_DEVICE_DISK && drive.state == MR_PD_STATE_UNCONFIGURED_GOOD &&
           !drive.foreign && !drive.disabledForRemoval && !drive.progress.active.clear &&
           !FindSpare(controller.configuration, drive.deviceId);
}

// A free disk where the missing member was.
Drive* InItsPlace(Controller& controller, const Array& array, u32 row) {
    const auto pulled = array.pulledMembers.find(row);
    if (pulled == array.pulledMembers.end()) return nullptr;
    for (Drive& drive : controller.drives) {
        if (drive.enclosure == pulled->second.enclosure && drive.slot == pulled->second.slot &&
            IsFree(controller, drive) && drive.Blocks() >= array.blocks) {
            return &drive;
        }
    }
    return nullptr;
}

Drive* SpareFor(Controller& controller, const Array& array, bool dedicated) {
    for (const Spare& spare : controller.configuration.spares) {
        const bool serves = std::ranges::find(spare.arrays, array.ref) != spare.arrays.end();
        if (dedicated != serves) continue;
        if (!dedicated && !spare.arrays.empty()) continue;
        Drive* drive = FindDrive(controller, spare.deviceId);
        if (drive && drive->state == MR_PD_STATE_HOT_SPARE && drive->Blocks() >= array.blocks) {
            return drive;
        }
    }
    return nullptr;
}

Drive* ReplacementFor(Controller& controller, const Array& array, u32 row) {
    if (Drive* inserted = InItsPlace(controller, array, row)) return inserted;
    if (Drive* dedicated = SpareFor(controller, array, true)) return dedicated;
    return SpareFor(controller, array, false);
}

void Replace(Controller& controller, Array& array, u32 row, Drive& replacement) {
    if (Drive* failed = FindDrive(controller, array.members[row])) {
        failed->state = MR_PD_STATE_UNCONFIGURED_BAD;
        failed->progress = {};
        ++failed->seqNum;
    }
    std::erase_if(controller.configuration.spares,
                  [&](const Spare& spare) { return spare.deviceId == replacement.deviceId; });
    FillVacancy(controller, array, row, replacement);
    SetDriveState(controller, replacement, MR_PD_STATE_REBUILD);
}

}  // namespace

void ReplaceLostMembers(Controller& controller) {
    for (Array& array : controller.configuration.arrays) {
        for (u32 row = 0; row < array.members.size(); ++row) {
            if (!WorthRebuilding(controller, array) || !IsLost(controller, array.members[row])) {
                continue;
            }
            if (Drive* replacement = ReplacementFor(controller, array, row)) {
                Replace(controller, array, row, *replacement);
            }
        }
    }
}

void Journaled(Controller& controller, const Change& change, const std::function<void()>& act) {
    Snapshot before = Observe(controller);
    const u32 newest = controller.log.info.newestSeqNum;
    act();
    LogChanges(controller, before, change);
    if (controller.log.info.newestSeqNum == newest) return;
    before = Observe(controller);
    ReplaceLostMembers(controller);
    LogChanges(controller, before, {Cause::Hardware, change.now});
}

}  // namespace standin
