#include "standin/controllers/model/spares.h"

#include <algorithm>

#include "platform/storelib/request.h"
#include "standin/controllers/model/drive_roles.h"

namespace standin {
namespace {

bool IsSecured(const Configuration& configuration, const Array& array) {
    return std::ranges::any_of(configuration.logicalDrives, [&](const LogicalDrive& drive) {
        return LiesOn(drive, array.ref) &&
               drive.config.params.encryptionType == MR_LD_ENCRYPTION_FDE;
    });
}

u32 RefusalToServe(const Configuration& configuration, const Drive& drive, const Array& array) {
    if (drive.Blocks() < array.blocks) return MFI_STAT_DRIVE_TOO_SMALL;
    if (IsSecured(configuration, array) && !drive.security.fdeCapable) {
        return MFI_STAT_PD_SECURITY_TYPE_WRONG;
    }
    return MFI_STAT_OK;
}

u32 RefusalAsGlobal(const Configuration& configuration, const Drive& drive) {
    u32 refusal = MFI_STAT_OK;
    for (const Array& array : configuration.arrays) {
        refusal = RefusalToServe(configuration, drive, array);
        if (refusal == MFI_STAT_OK) break;
    }
    return refusal;
}

u32 RefusalAsDedicated(const Configuration& configuration, const Drive& drive,
                       const std::vector<u16>& arrayRefs) {
    for (const u16 arrayRef : arrayRefs) {
        const Array* array = FindArray(configuration, arrayRef);
        if (!array) return MFI_STAT_INVALID_PARAMETER;
        if (const u32 refusal = RefusalToServe(configuration, drive, *array)) return refusal;
    }
    return MFI_STAT_OK;
}

bool IsFreeDisk(const Drive& drive) {
    return drive.scsiType == SCSI_DEVICE_DISK && drive.state == MR_PD_STATE_UNCONFIGURED_GOOD &&
           !drive.foreign && !drive.notSupported && !drive.disabledForRemoval &&
           !drive.progress.active.clear;
}

}  // namespace

u32 MakeSpare(Controller& controller, Drive& drive, const Spare& spare) {
    Configuration& configuration = controller.configuration;
    if (controller.kind == ControllerKind::Adapter) return MFI_STAT_INVALID_CMD;
    if (!IsFreeDisk(drive)) return MFI_STAT_WRONG_STATE;
    const u32 refusal = spare.arrays.empty()
                            ? RefusalAsGlobal(configuration, drive)
                            : RefusalAsDedicated(configuration, drive, spare.arrays);
    if (refusal != MFI_STAT_OK) return refusal;

    configuration.spares.push_back(spare);
    SetDriveState(controller, drive, MR_PD_STATE_HOT_SPARE);
    return MFI_STAT_OK;
}

u32 ReleaseSpare(Controller& controller, Drive& drive) {
    if (drive.state != MR_PD_STATE_HOT_SPARE) return MFI_STAT_WRONG_STATE;
    std::erase_if(controller.configuration.spares,
                  [&](const Spare& spare) { return spare.deviceId == drive.deviceId; });
    SetDriveState(controller, drive, MR_PD_STATE_UNCONFIGURED_GOOD);
    return MFI_STAT_OK;
}

}  // namespace standin
