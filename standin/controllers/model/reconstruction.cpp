#include "standin/controllers/model/reconstruction.h"

#include <algorithm>

#include "platform/storelib/request.h"
#include "standin/controllers/model/find.h"

namespace standin {
namespace {

u64 EndOfLastSpan(const Configuration& configuration, u16 arrayRef) {
    u64 end = 0;
    for (const LogicalDrive& drive : configuration.logicalDrives) {
        for (const MR_SPAN& span : drive.Spans()) {
            if (span.arrayRef == arrayRef) end = std::max(end, span.startBlock + span.numBlocks);
        }
    }
    return end;
}

}  // namespace

u32 ResizeArray(Controller& controller, u16 arrayRef, u64 blocks) {
    Array* array = FindBy(controller.configuration.arrays, &Array::ref, arrayRef);
    if (!array) return MFI_STAT_DEVICE_NOT_FOUND;
    if (blocks < EndOfLastSpan(controller.configuration, arrayRef)) {
        return MFI_STAT_INVALID_PARAMETER;
    }
    for (const u16 deviceId : array->members) {
        const Drive* member = FindDrive(controller, deviceId);
        if (!member) return MFI_STAT_WRONG_STATE;
        if (member->Blocks() < blocks) return MFI_STAT_DRIVE_TOO_SMALL;
    }
    array->blocks = blocks;
    return MFI_STAT_OK;
}

}  // namespace standin
