/*
 * Deletes and secures logical drives and reports what keeps one busy. Deletion works downwards:
 * the logical drive goes first, then the arrays under it that nothing else uses, and with them
 * their members and spares. Securing goes through the arrays as well, marking the member drives
 * and then the logical drives on them.
 */
#include "standin/controllers/model/logical_drive_changes.h"

#include <algorithm>

#include "standin/controllers/model/copyback.h"

namespace standin {
namespace {

void Unconfigure(Controller& controller, u16 deviceId) {
    Drive* drive = FindDrive(controller, deviceId);
    // A gap in the array has no drive to release.
    if (!drive) return;
    AbandonCopyback(controller, *drive);
    // A failed drive must not pass for a good one after it has left its array.
    drive->state = drive->state == MR_PD_STATE_FAILED ? MR_PD_STATE_UNCONFIGURED_BAD
                                                      : MR_PD_STATE_UNCONFIGURED_GOOD;
    drive->progress = {};
    ++drive->seqNum;
}

void ReleaseSparesOf(Controller& controller, u16 arrayRef) {
    std::vector<Spare> remaining;
    for (Spare& spare : controller.configuration.spares) {
        // Erasing from an empty list returns 0, so a spare that names no arrays stays. One that
        // serves arrays 1 and 2 stays with 2 when 1 goes.
        if (std::erase(spare.arrays, arrayRef) != 0 && spare.arrays.empty()) {
            Unconfigure(controller, spare.deviceId);
        } else {
            remaining.push_back(std::move(spare));
        }
    }
    controller.configuration.spares = std::move(remaining);
}

void FreeArrayIfUnused(Controller& controller, u16 arrayRef) {
    Configuration& configuration = controller.configuration;
    const auto uses = [&](const LogicalDrive& drive) { return LiesOn(drive, arrayRef); };
    const Array* array = FindArray(configuration, arrayRef);
    // The array may already be gone if two spans of the deleted drive lay on it.
    if (!array || std::ranges::any_of(configuration.logicalDrives, uses)) return;
    for (const u16 deviceId : array->members) Unconfigure(controller, deviceId);
    ReleaseSparesOf(controller, arrayRef);
    // Comes last, because `array` points into this vector and its members are read above.
    std::erase_if(configuration.arrays, [&](const Array& other) { return other.ref == arrayRef; });
}

void SecureArray(Controller& controller, const Array& array) {
    for (const u16 deviceId : array.members) {
        Drive* member = FindDrive(controller, deviceId);
        if (!member) continue;
        member->security.secured = 1;
        member->keyId = controller.lockKey.keyId;
        ++member->seqNum;
    }
    for (LogicalDrive& drive : controller.configuration.logicalDrives) {
        if (!LiesOn(drive, array.ref)) continue;
        drive.config.params.encryptionType = MR_LD_ENCRYPTION_FDE;
        // A logical drive that spans two arrays passes here once for each, so its number rises by
        // two.
        ++drive.config.properties.ldRef.seqNum;
    }
}

}  // namespace

void DeleteLogicalDrive(Controller& controller, u8 targetId) {
    const LogicalDrive* drive = FindLogicalDrive(controller.configuration, targetId);
    if (!drive) return;
    // Copied, since erasing the logical drive leaves the pointer invalid. The drive has to go
    // before its arrays are looked at, or it would count as a user of them.
    const std::vector<MR_SPAN> spans = drive->Spans();
    std::erase_if(controller.configuration.logicalDrives,
                  [&](const LogicalDrive& other) { return other.TargetId() == targetId; });
    for (const MR_SPAN& span : spans) FreeArrayIfUnused(controller, span.arrayRef);
}

void SecureLogicalDrive(Controller& controller, const LogicalDrive& drive) {
    for (const Array& array : controller.configuration.arrays) {
        if (LiesOn(drive, array.ref)) SecureArray(controller, array);
    }
}

// If several operations run, reconstruction is named first, then initialization, then the
// consistency check.
u32 BusyStatusOf(const LogicalDrive& drive) {
    const auto& running = drive.progress.active;
    if (running.recon) return MFI_STAT_LD_RECON_IN_PROGRESS;
    if (running.fgi || running.bgi) return MFI_STAT_LD_INIT_IN_PROGRESS;
    return running.cc ? MFI_STAT_LD_CC_IN_PROGRESS : MFI_STAT_OK;
}

}  // namespace standin
