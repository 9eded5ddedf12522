// Deleting a virtual disk.
#include "sasmok/core/common_requests.h"
#include "sasmok/core/outcome.h"
#include "sasmok/core/plovaCache.h"
#include "sasmok/core/slots.h"
#include "sasmok/core/store.h"
#include "sasmok/discovery/virtual_disk_cleanup.h"
#include "sasmok/operations/cache_disk_note.h"
#include "sasmok/operations/sasvdisk.h"

namespace sasmok {
namespace {

constexpr Refusal kDeleteRefusals[] = {
    {MFI_STAT_INVALID_SEQUENCE_NUMBER, SS_STATUS_SEQUENCE_OUT_OF_SYNC},
    {MFI_STAT_LD_INIT_IN_PROGRESS, SS_STATUS_DELETE_VD_INIT_IN_PROGRESS},
    {MFI_STAT_LD_RBLD_IN_PROGRESS, SS_STATUS_DELETE_VD_REBUILD_IN_PROGRESS},
    {MFI_STAT_LD_RECON_IN_PROGRESS, SS_STATUS_DELETE_VD_RECON_IN_PROGRESS},
};

constexpr u32 kDiscardCachedData = 1;

// Once the drive is gone, nothing could put its lamps out. The stop raises its sequence number, so
// this returns the new one.
std::optional<u16> StopLocating(DriveTarget drive) {
    const std::optional<u16> seq = CurrentSequenceNumber(drive);
    if (!seq) return std::nullopt;
    Request(drive.ctrlId, SL_STOP_LOCATE_LD).ForDrive(drive.targetId, *seq).Send();
    return CurrentSequenceNumber(drive);
}

// False when the device is not cached.
bool StopCachingDevice(const SDOConfig* object, PropertyId nameId) {
    const std::optional<std::string> name = FindString(object, nameId);
    if (!name || !IsPartOfBStore(*name)) return false;
    sasDisableCachingByName(*name, kDiscardCachedData);
    return true;
}

// A drive is cached either as a whole or partition by partition.
void StopCaching(const SDOConfig* virtualDisk) {
    if (!IsVLXRunning() || StopCachingDevice(virtualDisk, SSPROP_OS_DEVICE_NAME_STRING)) return;
    for (const SDOConfig* partition : StoreList(virtualDisk, SS_OBJ_OS_PARTITION)) {
        StopCachingDevice(partition, SSPROP_PARTITION_NAME_STRING);
    }
}

u32 DeleteOnController(const SDOConfig* virtualDisk, DriveTarget drive, u16 seq) {
    const bool isCacheDisk = FindU32(virtualDisk, SSPROP_SSD_CACHE_VD_U32) == 1U;
    const u32 status = SendNotingCacheDisk(isCacheDisk, [&] {
        return Request(drive.ctrlId, SL_DELETE_LD).ForDrive(drive.targetId, seq).Send();
    });
    return HostStatusOf(status, kDeleteRefusals, SS_STATUS_DELETE_VD_FAILED);
}

u32 Delete(const SDOConfig* virtualDisk) {
    const std::optional<DriveTarget> drive = DriveTargetOf(virtualDisk);
    if (!drive) return SS_STATUS_DELETE_VD_FAILED;
    const std::optional<u16> seq = StopLocating(*drive);
    if (!seq) return SS_STATUS_DELETE_VD_FAILED;
    StopCaching(virtualDisk);

    // A walk that began before the delete would store the drive again, and one between the delete
    // and the clean-up would part it from its members and spares too early.
    const std::lock_guard lock(cache->discoveryMutex);
    const u32 status = DeleteOnController(virtualDisk, *drive, *seq);
    if (status == SS_STATUS_SUCCESS) CleanUpAfterDelete(virtualDisk, *drive);
    return status;
}

}  // namespace

u32 sasDeleteVirtualDisk(_mokmulti* inp) {
    const SDOConfig* virtualDisk = SetIn(inp->param0);
    return RunAndComplete(__func__, SS_ALERT_VIRTUAL_DISK_DELETED, virtualDisk, inp,
                          [&] { return Delete(virtualDisk); });
}

}  // namespace sasmok
