/*
 * Keeps the progress property of disks and virtual disks in step with the firmware's raw counts.
 * The Determine functions fill a set that a reader is building; the Report functions take one
 * event, build the object's keys, check that the store knows it, and then insert the new
 * percentage or remove the property. All of them scale through Percent, and the Report functions
 * catch exceptions themselves, so an event handler sees only a status.
 */
#include "sasmok/core/progress.h"

#include <algorithm>

#include "platform/host/controller_masks.h"
#include "sasmok/core/log.h"
#include "sasmok/core/sasutil.h"

namespace sasmok {
namespace {

// Rounds down, so a value short of MR_PROGRESS_COMPLETE never shows as 100; half of it gives 50 at
// most. The clamp keeps a larger raw value from giving more than 100.
u32 Percent(u32 raw) {
    return std::min<u32>(raw, MR_PROGRESS_COMPLETE) * 100 / MR_PROGRESS_COMPLETE;
}

const MR_PROGRESS* SoleOperation(const MR_PD_PROGRESS& progress) {
    const auto& active = progress.active;
    // The flags are added as numbers: a rebuild and a clear together make 2, and no single
    // percentage would describe both. A patrol read rules out a result even beside one other
    // operation.
    if (active.patrol || active.rbld + active.copyBack + active.clear != 1) return nullptr;
    return active.clear ? &progress.clear : &progress.rbld;
}

const MR_PROGRESS* SoleOperation(const MR_LD_PROGRESS& progress) {
    const auto& active = progress.active;
    if (active.cc + active.bgi + active.fgi + active.recon != 1) return nullptr;
    if (active.cc) return &progress.cc;
    if (active.bgi) return &progress.bgi;
    // The sum is 1, so with the other three flags clear it can only be `recon`.
    return active.fgi ? &progress.fgi : &progress.recon;
}

// The disk as an event addresses it; none when its controller or its device id is not stored.
OwnedSet DiskKeys(u32 ctrlId, u32 channel, u32 deviceId, u32 slot) {
    const OwnedSet controller = FindController(ctrlId);
    OwnedSet disk = NewSet({{SSPROP_OBJECT_TYPE_U32, SS_OBJ_ARRAY_DISK}});
    // GetNexusForAdisk adds the stored keys to `disk`; the slot and channel below are put in after
    // it, from the event.
    if (!controller || GetNexusForAdisk(disk.get(), ctrlId, deviceId) != SS_STATUS_SUCCESS) {
        return nullptr;
    }
    const u32 methods = U32OrZero(controller.get(), SSPROP_CTRL_METHOD_MASK_U32);
    PutU32(disk.get(), SSPROP_SLOT_U32, slot);
    // With the multipath view on, a disk is addressed under channel 0 whatever path the event came
    // by: channel 1 becomes 0 here, but stays 1 with the view off.
    PutU32(disk.get(), SSPROP_CHANNEL_U32, methods & CTRL_CHANGE_MULTIPATH_VIEW_ON ? 0 : channel);
    Copy(controller.get(), disk.get(), SSPROP_GLOBAL_CONTROLLERNUM_U32);
    return disk;
}

void UpdateDisk(u32 ctrlId, u32 channel, u32 deviceId, u32 slot, u32 raw) {
    const OwnedSet disk = DiskKeys(ctrlId, channel, deviceId, slot);
    // Inserting under keys that the store does not know would create a disk.
    if (!disk || !Retrieve(disk.get())) return;
    // The comparison uses the raw value, so only the exact end mark removes the property; a larger
    // value would be stored as 100.
    if (raw == MR_PROGRESS_COMPLETE) {
        RemoveStoredProperty(disk.get(), SSPROP_PROGRESS_U32);
    } else {
        PutU32(disk.get(), SSPROP_PROGRESS_U32, Percent(raw));
        RalInsertObject(disk.get(), nullptr);
    }
}

// A virtual disk's operation replaces those of its members.
void RemoveMembersProgress(const SDOConfig* drive) {
    for (const SDOConfig* disk : StoreList(drive, SS_OBJ_ARRAY_DISK)) {
        // Members without the property are skipped, which spares the store a needless removal.
        if (Has(disk, SSPROP_PROGRESS_U32)) RemoveStoredProperty(disk, SSPROP_PROGRESS_U32);
    }
}

void UpdateVirtualDisk(u32 ctrlId, u32 targetId, u32 raw) {
    // Virtual disks are keyed by the global controller number, not by the `ctrlId` of the event,
    // so it has to be translated first.
    u32 number = 0;
    if (GetGlobalControllerNumber(ctrlId, &number) != SS_STATUS_SUCCESS) return;
    const OwnedSet drive = VirtualDiskKeys(number, targetId);
    // A virtual disk that is not stored is left alone, and ReportVDProgress still returns success.
    if (!Retrieve(drive.get())) return;

    // Done for the end mark too, so no member keeps an old percentage once the operation is over.
    RemoveMembersProgress(drive.get());
    if (raw == MR_PROGRESS_COMPLETE) {
        DebugPrint("SASMOK:ReportVDProgress: remove progress property \n");
        RemoveStoredProperty(drive.get(), SSPROP_PROGRESS_U32);
    } else {
        DebugPrint("SASMOK:ReportVDProgress: send update \n");
        PutU32(drive.get(), SSPROP_PROGRESS_U32, Percent(raw));
        RalInsertObject(drive.get(), ControllerKeys(number).get());
    }
}

}  // namespace

u32 DetermineADProgress(SDOConfig* disk, const MR_PD_PROGRESS* progress) {
    // With no operation, or several, the set is left as it is; a percentage already in it is not
    // removed.
    if (const MR_PROGRESS* operation = SoleOperation(*progress)) {
        const u32 percent = Percent(operation->progress);
        DebugPrint("SASMOK:DetermineADProgress: Operation in Progress: %u (%u)", percent,
                   operation->progress);
        PutU32(disk, SSPROP_PROGRESS_U32, percent);
    }
    return SS_STATUS_SUCCESS;
}

u32 DetermineVDProgress(SDOConfig* vd, const MR_LD_PROGRESS* progress) {
    if (const MR_PROGRESS* operation = SoleOperation(*progress)) {
        PutU32(vd, SSPROP_PROGRESS_U32, Percent(operation->progress));
    }
    return SS_STATUS_SUCCESS;
}

u32 ReportADProgress(u32 ctrlId, u32 channel, u32 deviceId, u32 slot, u32 raw) {
    // UpdateDisk gives no status, so a disk that is not stored still counts as success. Whatever
    // is thrown becomes SS_STATUS_FAILED, whichever status Contained chose.
    const u32 thrown =
        Contained(__func__, [&] { UpdateDisk(ctrlId, channel, deviceId, slot, raw); });
    return thrown ? SS_STATUS_FAILED : SS_STATUS_SUCCESS;
}

u32 ReportVDProgress(u32 ctrlId, u32 targetId, u32 raw) {
    const u32 thrown = Contained(__func__, [&] { UpdateVirtualDisk(ctrlId, targetId, raw); });
    return thrown ? SS_STATUS_FAILED : SS_STATUS_SUCCESS;
}

}  // namespace sasmok
