/*
 * Adds a logical drive in a fixed order: the arrays that the controller lacks, with their members
 * set online, then the drive's state, its OS device, and last the drive itself. The state is
 * worked out from the members, so the arrays have to be in place before it.
 */
#include "standin/controllers/model/creation.h"

namespace standin {
namespace {

void AddArray(Controller& controller, const Array& array, bool secured) {
    for (const u16 deviceId : array.members) {
        Drive& drive = *FindDrive(controller, deviceId);
        drive.state = MR_PD_STATE_ONLINE;
        ++drive.seqNum;
        if (!secured) continue;
        drive.security.secured = 1;
        drive.keyId = controller.lockKey.keyId;
    }
    controller.configuration.arrays.push_back(array);
}

}  // namespace

void AddLogicalDrive(const Machine& machine, Controller& controller, const MR_LD_CONFIG& config,
                     const std::vector<Array>& arrays) {
    for (const Array& array : arrays) {
        // An array that is already there is left alone, so its drives keep their state, sequence
        // numbers and security.
        if (FindArray(controller.configuration, array.ref)) continue;
        AddArray(controller, array, config.params.encryptionType == MR_LD_ENCRYPTION_FDE);
    }
    LogicalDrive drive{.config = config};
    drive.config.properties.ldRef.seqNum = 1;
    drive.config.properties.currentCachePolicy = config.properties.defaultCachePolicy;
    drive.config.params.state = StateFromMembers(controller, drive);
    // NextOsDevice goes by the logical drives already in the machine, so this one must join before
    // another asks.
    if (!config.params.isSSCD) drive.osDevice = NextOsDevice(machine);
    controller.configuration.logicalDrives.push_back(drive);
}

}  // namespace standin
