// The reset of a controller's whole RAID configuration.
#include <limits>
#include <mutex>

#include "platform/host/objects.h"
#include "sasmok/controller/sascontroller.h"
#include "sasmok/core/common_requests.h"
#include "sasmok/core/log.h"
#include "sasmok/core/outcome.h"
#include "sasmok/core/sasutil.h"
#include "sasmok/core/slots.h"
#include "sasmok/core/targets.h"
#include "sasmok/discovery/senders.h"
#include "sasmok/sasmok.h"

namespace sasmok {
namespace {

// A drive that goes away must not leave its disks blinking with nothing to stop them.
void StopLocating(u32 cid, const StoreList& drives) {
    for (const SDOConfig* drive : drives) {
        const std::optional<u32> targetId = FindU32(drive, SSPROP_LOGICAL_DRIVE_NUMBER_U32);
        u32 seqNum = 0;
        if (!targetId || *targetId > std::numeric_limits<u8>::max() ||
            GetLDSequenceNumber(*targetId, cid, &seqNum) != 0) {
            continue;
        }
        const u32 status = Request(cid, SL_STOP_LOCATE_LD)
                               .ForDrive(static_cast<u8>(*targetId), static_cast<u16>(seqNum))
                               .Send();
        if (status != 0) {
            DebugPrint("SASMOK:sasResetConfig: Unblink command returned error rc=%u", status);
        }
    }
}

// Mirror-set numbers name spans of a drive that no longer exists.
void ForgetMirrorSets(const SDOConfig* drive) {
    const u32 level = U32OrZero(drive, SSPROP_RAIDLEVEL_U32);
    if (level != SS_RAID10 && level != SS_RAID1E) return;
    for (const SDOConfig* disk : StoreList(drive, SS_OBJ_ARRAY_DISK)) {
        if (Has(disk, SSPROP_RAID10_MIRRORID_U32)) {
            removePropertyFromRAL(disk, SSPROP_RAID10_MIRRORID_U32);
        }
    }
}

// The members come first: the store finds them only while it holds the drive.
void ForgetDrives(const StoreList& drives) {
    const std::lock_guard lock(cache->discoveryMutex);
    for (const SDOConfig* drive : drives) {
        Contained("sasResetConfig", [&] {
            ForgetMirrorSets(drive);
            DeleteRemovedStateAdisks(drive, /*forced=*/true);
            DeleteWithChildren(drive);
        });
    }
}

u32 ResetConfiguration(const SDOConfig* controller) {
    const std::optional<u32> cid = ControllerIdOf(controller);
    if (!cid) {
        DebugPrint("SASMOK:sasResetConfig: no controller id");
        return SS_STATUS_FAILED;
    }
    const StoreList drives(controller, SS_OBJ_VIRTUAL_DISK);
    StopLocating(*cid, drives);
    if (const u32 status = Request(*cid, SL_CLEAR_CONFIG).Send()) {
        DebugPrint("SASMOK:sasResetConfig: clearing failed, rc=%u", status);
        return SS_STATUS_FAILED;
    }
    ForgetDrives(drives);
    return SS_STATUS_SUCCESS;
}

}  // namespace

u32 sasResetConfig(_mokmulti* inp) {
    const SDOConfig* controller = SetIn(inp->param0);
    return RunAndComplete(__func__, SS_ALERT_CONFIGURATION_CLEARED, controller, inp,
                          [&] { return ResetConfiguration(controller); });
}

}  // namespace sasmok
