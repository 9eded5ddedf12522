// The senders of everything but disks and tapes.
#include "sasmok/discovery/senders.h"

#include "sasmok/core/bounds.h"
#include "sasmok/core/log.h"
#include "sasmok/core/one_of.h"
#include "sasmok/core/sasutil.h"
#include "sasmok/core/text_forms.h"
#include "sasmok/discovery/alert_source.h"
#include "sasmok/sasmok.h"

namespace sasmok {
namespace {

// Their text is "first_second".
constexpr u32 kTwoTextAlerts[] = {
    SS_ALERT_NVME_INIT_ERROR,    SS_ALERT_NVME_REPAIR_STARTED, SS_ALERT_NVME_REPAIR_COMPLETED,
    SS_ALERT_NVME_REPAIR_FAILED, SS_ALERT_NVME_REPAIR_ABORTED,
};

// The list of changes goes out with one alert only.
void TakePowerSavingChanges(SDOConfig* notification) {
    // Held across both the read and the clearing, so that a change noted under this mutex in
    // between is not wiped unsent.
    const HostLock lock(cache->mutex);
    const std::string_view changes = FixedText(cache->pDSWstrDSWPropertiesChanges);
    if (changes.empty()) return;
    // `changes` is a view into the cache's buffer, so the text has to be stored before the buffer
    // is cleared.
    PutString(notification, SSPROP_ALERT_STRING1_STRING, changes);
    std::ranges::fill(cache->pDSWstrDSWPropertiesChanges, '\0');
}

// The text is passed to NewAlert for every alert. For those in kTwoTextAlerts it also goes to
// getReplacementStrings, together with the finished notification; a null text skips that step.
OwnedSet NewControllerAlert(u32 alert, const char* text) {
    OwnedSet notification = NewAlert(alert, text);
    if (text && IsOneOf(alert, kTwoTextAlerts)) getReplacementStrings(text, notification.get());
    if (alert == SS_ALERT_POWER_SAVING_SETTINGS_CHANGED) TakePowerSavingChanges(notification.get());
    return notification;
}

// The discovery mutex keeps a walk from storing drives again while they are being deleted. Each
// drive's removed disks go before the drive itself, for the reason given at DeleteVirtualDisk.
void DeleteVirtualDisksOf(const SDOConfig* controller) {
    const std::lock_guard lock(cache->discoveryMutex);
    for (const SDOConfig* drive : StoreList(controller, SS_OBJ_VIRTUAL_DISK)) {
        DeleteRemovedStateAdisks(drive, /*forced=*/true);
        DeleteWithChildren(drive);
    }
}

// The members come first: the store finds them only while it holds the virtual disk.
void DeleteVirtualDisk(const SDOConfig* drive) {
    const std::lock_guard lock(cache->discoveryMutex);
    DeleteRemovedStateAdisks(drive, /*forced=*/false);
    RemoveRebuildProgressAdisks(drive);
    DeleteWithChildren(drive);
}

// The host knows a span child's troubles as its parent's.
std::optional<u32> AlertedDriveNumber(const SDOConfig* drive) {
    // A drive numbered 5 whose parent is 2 is reported as 2; without a parent it is reported as 5.
    // The result is empty when neither number is stored.
    const std::optional<u32> parent = FindU32(drive, SSPROP_PARENT_LOGICAL_DRIVE_NUMBER_U32);
    return parent ? parent : FindU32(drive, SSPROP_LOGICAL_DRIVE_NUMBER_U32);
}

// A drive without a number is only logged. The caller is not told, so sendHSAlerts2 reports
// success in that case as well.
void SendSpareAlert(u32 ctrlId, const SDOConfig* drive, u32 alert, const char* text) {
    if (const std::optional<u32> number = AlertedDriveNumber(drive)) {
        SendSasVDUpdates(ctrlId, *number, alert, text);
    } else {
        DebugPrint("SASMOK:sendHSAlerts: Error no Logical Drive Number");
    }
}

// Picks one drive when the disk serves several: the last in the store's order that has a number.
// Drives numbered 1 and 4 followed by one without a number give 4. Empty when the disk is not
// found or no drive on it has a number.
std::optional<u32> LastDriveNumberOn(u32 ctrlId, u32 deviceId) {
    OwnedSet disk;
    if (GetAdiskObject(ctrlId, deviceId, &disk) != SS_STATUS_SUCCESS) return std::nullopt;
    std::optional<u32> last;
    for (const SDOConfig* drive : StoreList(disk.get(), SS_OBJ_VIRTUAL_DISK)) {
        if (const std::optional<u32> number = AlertedDriveNumber(drive)) last = number;
    }
    return last;
}

// Owns the notification, which is freed unsent when no drive number is found. Only the drive's
// number is looked up through the source disk; the other keys come from the controller.
u32 SendCopybackAlert(u32 ctrlId, u32 sourceDeviceId, OwnedSet notification) {
    const std::optional<u32> number = LastDriveNumberOn(ctrlId, sourceDeviceId);
    if (!number) return SS_STATUS_NOT_FOUND;
    OwnedSet keys =
        AlertSource("sendCBAlerts", ctrlId).Keys(SS_OBJ_VIRTUAL_DISK, VIRTUAL_DISK_KEYS);
    PutU32(keys.get(), SSPROP_LOGICAL_DRIVE_NUMBER_U32, *number);
    return SendAlert("sendCBAlerts", std::move(notification), std::move(keys));
}

}  // namespace

// The result of SendAlert is not passed on: the return value is SS_STATUS_SUCCESS whether or not
// the alert went out. The other Send functions here that take a controller and return a status
// constant behave the same way.
u32 SendSasControllerUpdates(u32 ctrlId, u32 alert, const char* text, bool destroyObj) {
    const AlertSource source(__func__, ctrlId);
    OwnedSet keys = source.Keys(SS_OBJ_CONTROLLER, CONTROLLER_KEYS);
    source.PutSasAddress(keys.get());
    // The deletion needs the keys to find the controller's drives, so it must come before they are
    // moved into SendAlert. A controller that is not stored has nothing to delete, but its alert
    // is still sent.
    if (destroyObj && source.IsStored()) DeleteVirtualDisksOf(keys.get());
    SendAlert(__func__, NewControllerAlert(alert, text), std::move(keys));
    return SS_STATUS_SUCCESS;
}

u32 SendSasPortUpdates(u32 ctrlId, u32 port, u32 alert, const char* text) {
    const AlertSource source(__func__, ctrlId);
    OwnedSet keys = source.Keys(SS_OBJ_CHANNEL, CHANNEL_KEYS);
    // The store knows channels by connector, so the port is translated before it becomes a key.
    PutU32(keys.get(), SSPROP_CHANNEL_U32, source.MappedConnector(port));
    SendAlert(__func__, NewAlert(alert, text), std::move(keys));
    return SS_STATUS_SUCCESS;
}

u32 SendSasBatteryUpdates(u32 ctrlId, u32 batteryId, u32 alert, const char* text) {
    OwnedSet keys = AlertSource(__func__, ctrlId).Keys(SS_OBJ_BATTERY, BATTERY_KEYS);
    PutU32(keys.get(), SSPROP_BATTERY_ID_U32, batteryId);
    SendAlert(__func__, NewAlert(alert, text), std::move(keys));
    return SS_STATUS_SUCCESS;
}

// Unlike its neighbours it takes no text. The enclosure is addressed by its id together with the
// mapped connector and the controller number.
u32 SendSasEnclosureUpdates(u32 ctrlId, u32 port, u32 enclosureId, u32 alert) {
    const AlertSource source(__func__, ctrlId);
    OwnedSet keys = source.Keys(SS_OBJ_ENCLOSURE, ENCLOSURE_KEYS);
    PutU32(keys.get(), SSPROP_ENCLOSUREID_U32, enclosureId);
    PutU32(keys.get(), SSPROP_CHANNEL_U32, source.MappedConnector(port));
    PutU32(keys.get(), SSPROP_CONTROLLERNUM_U32, ctrlId);
    SendAlert(__func__, NewAlertNotification(alert), std::move(keys));
    return SS_STATUS_SUCCESS;
}

u32 SendSasVDUpdates(u32 ctrlId, u32 driveNumber, u32 alert, const char* text, bool destroyObj,
                     bool isEPDPT) {
    const AlertSource source(__func__, ctrlId);
    // Only the object type differs for an EPD disk; the key list and the drive number are filled
    // in the same way.
    OwnedSet keys = source.Keys(isEPDPT ? SS_OBJ_EPD_DISK : SS_OBJ_VIRTUAL_DISK, VIRTUAL_DISK_KEYS);
    PutU32(keys.get(), SSPROP_LOGICAL_DRIVE_NUMBER_U32, driveNumber);
    source.PutSasAddress(keys.get());
    // With redundancy back, the disks still kept in the removed state are cleared from the drive,
    // while the drive itself stays stored.
    if (alert == SS_ALERT_VIRTUAL_DISK_REDUNDANCY_RESTORED && source.IsStored()) {
        DeleteRemovedStateAdisks(keys.get(), /*forced=*/false);
    }
    // The drive leaves the store before its alert goes out. The alert can still name it, because
    // the keys were completed beforehand and are moved only afterwards.
    if (destroyObj && source.IsStored()) DeleteVirtualDisk(keys.get());
    SendAlert(__func__, NewAlert(alert, text), std::move(keys));
    return SS_STATUS_SUCCESS;
}

// Sends for `vd` alone when it is given, otherwise once for each virtual disk that the store lists
// under the disk. The disk must be found in both cases, or nothing is sent.
u32 sendHSAlerts2(u32 ctrlId, u32 deviceId, const char* text, u32 alert, const SDOConfig* vd) {
    OwnedSet disk;
    if (GetAdiskObject(ctrlId, deviceId, &disk) != SS_STATUS_SUCCESS) {
        DebugPrint("SASMOK:sendHSAlerts: Error !pAdisk");
        return SPARE_ALERT_NOT_SENT;
    }
    if (vd) {
        SendSpareAlert(ctrlId, vd, alert, text);
        return SS_STATUS_SUCCESS;
    }
    const StoreList drives(disk.get(), SS_OBJ_VIRTUAL_DISK);
    // Without this check a spare that belongs to no virtual disk would pass through the empty loop
    // and be reported as sent.
    if (drives.empty()) {
        DebugPrint("SASMOK:sendHSAlerts: Error !ccount");
        return SPARE_ALERT_NOT_SENT;
    }
    for (const SDOConfig* drive : drives) SendSpareAlert(ctrlId, drive, alert, text);
    return SS_STATUS_SUCCESS;
}

u32 sendHSAlerts(u32 ctrlId, u32 deviceId, const char* text, u32 alert) {
    return sendHSAlerts2(ctrlId, deviceId, text, alert, nullptr);
}

u32 sendCBAlerts(u32 ctrlId, u32 sourceDeviceId, const char* destinationText,
                 const char* sourceText, u32 alert) {
    // The notification is built inside the callable, so that building it and sending it both fall
    // under ContainedStatus.
    const u32 status = ContainedStatus(__func__, [&] {
        return SendCopybackAlert(ctrlId, sourceDeviceId,
                                 NewAlert(alert, destinationText, sourceText));
    });
    // Every failure, including SS_STATUS_NOT_FOUND for a disk without a numbered drive, reaches
    // the caller as SS_STATUS_FAILED.
    if (status == SS_STATUS_SUCCESS) return status;
    DebugPrint("SASMOK:sendCBAlerts: alert not sent");
    return SS_STATUS_FAILED;
}

// The alert concerns no single object, so it goes out through SendNotification without any keys.
// The precise status appears only in the log; the caller sees SS_STATUS_FAILED.
u32 sendGlobalTaskAlerts(const char* text, u32 alert) {
    const u32 status =
        ContainedStatus(__func__, [&] { return SendNotification(NewAlert(alert, text)); });
    if (status == SS_STATUS_SUCCESS) return status;
    DebugPrint("SASMOK:sendGlobalTaskAlerts: exit alert not sent %d", static_cast<int>(status));
    return SS_STATUS_FAILED;
}

}  // namespace sasmok
