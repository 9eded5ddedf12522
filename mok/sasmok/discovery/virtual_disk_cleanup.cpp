/*
 * Removes virtual disks and their traces from the store. CleanUpAfterDelete works from the members
 * outwards: it tidies the disks, raises the spare alerts, drops the span children and only then
 * deletes the virtual disk itself. The other two functions find their objects through the stored
 * controller, and RemoveChildLogicalDriveEntries also serves as a step of the cleanup.
 */
#include "sasmok/discovery/virtual_disk_cleanup.h"

#include "platform/host/disk_masks.h"
#include "sasmok/core/log.h"
#include "sasmok/core/sasutil.h"
#include "sasmok/core/text_forms.h"
#include "sasmok/discovery/senders.h"
#include "sasmok/properties/virtual_disk.h"
#include "sasmok/sasmok.h"

namespace sasmok {
namespace {

// Keeps a failure inside its step. CleanUpAfterDelete is noexcept, so an exception that got out of
// it would end the process.
void Attempt(auto&& step) { Contained("sasDeleteVirtualDisk", step); }

void ForgetMirrorSet(const SDOConfig* disk) {
    if (Has(disk, SSPROP_RAID10_MIRRORID_U32)) {
        removePropertyFromRAL(disk, SSPROP_RAID10_MIRRORID_U32);
    }
}

// Raises the alert on the virtual disk, with the address of the spare as its text. The disk needs
// the dedicated spare bit, a channel and a slot; the enclosure id may be missing and is passed on
// as an empty optional.
void AnnounceIfReleasedSpare(const SDOConfig* disk, DriveTarget drive) {
    const std::optional<u32> attributes = FindU32(disk, SSPROP_ATTRIBUTES_MASK_U32);
    if (!attributes) {
        DebugPrint("SASMOK:sasDeleteVirtualDisk: No Attribute Mask to check , skipping....");
        return;
    }
    const std::optional<u32> channel = FindU32(disk, SSPROP_CHANNEL_U32);
    const std::optional<u32> slot = FindU32(disk, SSPROP_SLOT_U32);
    if (!(*attributes & ATTRIB_DISK_DEDICATED_SPARE) || !channel || !slot) return;
    const std::string address = AddressText(*channel, FindU32(disk, SSPROP_ENCLOSUREID_U32), *slot);
    SendSasVDUpdates(drive.ctrlId, drive.targetId, SS_ALERT_DEDICATED_HOT_SPARE_UNASSIGNED,
                     address.c_str());
}

void ReleaseDisks(const SDOConfig* virtualDisk, DriveTarget drive) {
    const StoreList disks(virtualDisk, SS_OBJ_ARRAY_DISK);
    if (HasMirrorSets(U32OrZero(virtualDisk, SSPROP_RAIDLEVEL_U32))) {
        // Each disk is its own attempt, so one that fails does not keep the rest from being
        // handled.
        for (const SDOConfig* disk : disks) Attempt([&] { ForgetMirrorSet(disk); });
    }
    for (const SDOConfig* disk : disks) Attempt([&] { AnnounceIfReleasedSpare(disk, drive); });
}

}  // namespace

void CleanUpAfterDelete(const SDOConfig* virtualDisk, DriveTarget drive) noexcept {
    // RemoveChildLogicalDriveEntries locks this mutex again on the same thread, so it has to be a
    // recursive one.
    const std::lock_guard lock(cache->discoveryMutex);
    Attempt([&] { DeleteRemovedStateAdisks(virtualDisk, /*forced=*/false); });
    Attempt([&] { RemoveRebuildProgressAdisks(virtualDisk); });
    ReleaseDisks(virtualDisk, drive);
    Attempt([&] { RemoveChildLogicalDriveEntries(virtualDisk); });
    // Last, because the store lists the disks, and the host places the alerts, only while it is
    // there.
    DeleteWithChildren(virtualDisk);
}

u32 RemoveChildLogicalDriveEntries(const SDOConfig* virtualdisk) {
    // A virtual disk without a RAID level reads as level 0 here.
    if (!HasSpanChildren(U32OrZero(virtualdisk, SSPROP_RAIDLEVEL_U32))) return SS_STATUS_SUCCESS;
    const std::lock_guard lock(cache->discoveryMutex);
    OwnedSet controller;
    // The controller is found through the virtual disk, so the number is passed as 0;
    // DeleteEPD_Object does the reverse and passes a number without an object.
    if (const u32 status = GetControllerObject(virtualdisk, 0, &controller)) {
        DebugPrint("SASMOK:RemoveChildLogicalDriveEntries: failed to get controller object rc = %u",
                   status);
        return SS_STATUS_FAILED;
    }
    for (const SDOConfig* drive : StoreList(controller.get(), SS_OBJ_VIRTUAL_DISK)) {
        if (IsSpanChild(drive)) DeleteWithChildren(drive);
    }
    return SS_STATUS_SUCCESS;
}

u32 DeleteEPD_Object(u32 ControllerNum, u32 LogicalDriveNo) {
    const std::lock_guard lock(cache->discoveryMutex);
    OwnedSet controller;
    if (const u32 status = GetControllerObject(nullptr, ControllerNum, &controller)) {
        DebugPrint("SASMOK:DeleteEPD_Object: failed to get controller object rc = %u", status);
        return status;
    }
    const StoreList drives(controller.get(), SS_OBJ_VIRTUAL_DISK);
    for (const SDOConfig* drive : drives) {
        // Comparing the optional keeps a drive without a number from matching, even when
        // LogicalDriveNo is 0. The search ends at the first match.
        if (FindU32(drive, SSPROP_LOGICAL_DRIVE_NUMBER_U32) == LogicalDriveNo) {
            return DeleteWithChildren(drive);
        }
    }
    return drives.status();
}

}  // namespace sasmok
