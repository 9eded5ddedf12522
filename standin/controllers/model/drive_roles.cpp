/*
 * Puts drives into new states and roles and keeps the logical drives on them in step. FillVacancy
 * and MakePassThrough first enter the drive in an array and finish with SetDriveState, which looks
 * that array up by device id and recalculates what lies on it. In the opposite order the lookup
 * would miss the new place. EraseDrive touches the drive alone and leaves the configuration as it
 * is.
 */
#include "standin/controllers/model/drive_roles.h"

#include "standin/controllers/model/copyback.h"

namespace standin {

void SetDriveState(Controller& controller, Drive& drive, u16 state) {
    AbandonCopyback(controller, drive);
    drive.state = state;
    // Replaces the whole progress record, so whatever ran before is gone and at most the rebuild
    // flag is set.
    drive.progress = {.active = {.rbld = state == MR_PD_STATE_REBUILD}};
    ++drive.seqNum;
    if (const Array* array = ArrayOf(controller.configuration, drive.deviceId)) {
        UpdateLogicalDrivesOn(controller, array->ref);
    }
}

void FillVacancy(Controller& controller, Array& array, u32 row, Drive& drive) {
    // A row beyond the members makes at() throw before anything has changed.
    array.members.at(row) = drive.deviceId;
    array.pulledMembers.erase(row);
    SetDriveState(controller, drive, MR_PD_STATE_OFFLINE);
}

void MakePassThrough(Controller& controller, Drive& drive, u8 targetId, const OsDevice& osDevice) {
    // The reference counts up from its default until no existing array has it.
    Array array{.blocks = drive.Blocks(), .members = {drive.deviceId}};
    while (FindArray(controller.configuration, array.ref)) ++array.ref;
    const MR_LD_CONFIG config{.properties = {.ldRef = {.targetId = targetId}},
                              .params = {.PRL = MR_PRL_RAID0,
                                         .stripeSize = controller.info.stripeSizeOptions.min,
                                         .numDrives = 1,
                                         .spanDepth = 1,
                                         .characteristics = {.isEPD = 1}},
                              .span = {{.numBlocks = array.blocks, .arrayRef = array.ref}}};
    controller.configuration.arrays.push_back(array);
    controller.configuration.logicalDrives.push_back({.config = config, .osDevice = osDevice});
    // Comes last so that the new logical drive gets its state from a member that is online.
    SetDriveState(controller, drive, MR_PD_STATE_ONLINE);
}

void EraseDrive(Drive& drive) {
    drive.state = MR_PD_STATE_UNCONFIGURED_GOOD;
    drive.foreign = false;
    drive.security.secured = drive.security.locked = 0;
    drive.security.foreign = drive.security.needsEKM = 0;
    drive.keyId.clear();
    ++drive.seqNum;
}

}  // namespace standin
