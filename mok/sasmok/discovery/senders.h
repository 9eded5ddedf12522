// Raises alerts on the host, one sender for each kind of object.
//
// Any thread may send. Controllers are named by their controller id; the alert of one that is not
// stored goes out under global number 0 and changes nothing in the store. A `text` is the alert's
// replacement text or NULL, and stays the caller's. Whatever changes the store takes the discovery
// mutex, so the caller must not hold the cache mutex.
#pragma once

#include "platform/host/property_set.h"
#include "platform/storelib/events.h"

namespace sasmok {

// The object senders return 0, even when the host refuses the notification.

// `destroyObj` first deletes the controller's virtual disks and their removed members.
u32 SendSasControllerUpdates(u32 ctrlId, u32 alert, const char* text = nullptr,
                             bool destroyObj = false);
u32 SendSasPortUpdates(u32 ctrlId, u32 port, u32 alert, const char* text = nullptr);
u32 SendSasBatteryUpdates(u32 ctrlId, u32 batteryId, u32 alert, const char* text = nullptr);
u32 SendSasEnclosureUpdates(u32 ctrlId, u32 port, u32 enclosureId, u32 alert);

// `destroyObj` first deletes the virtual disk and tidies its members. `isEPDPT` addresses it as a
// pass-through disk.
u32 SendSasVDUpdates(u32 ctrlId, u32 driveNumber, u32 alert, const char* text = nullptr,
                     bool destroyObj = false, bool isEPDPT = false);

// What a disk's alert does to the stored disk.
enum class RemovalMode : u8 {
    None,
    Delete,
    MarkRemoved,  // it stays as a placeholder in its virtual disk
    ResetState,   // the controller refused to rebuild onto it
};

inline constexpr u32 NO_SLOT = 0xFF;
inline constexpr u32 DIRECTLY_ATTACHED = 0xFFFFFFFF;

// An alert about a disk or a tape. With NO_SLOT it is about the enclosure, or the connector.
struct DeviceAlert {
    u32 ctrlId;
    u32 channel;
    u32 deviceId;
    u32 slot;
    u32 enclosureId;  // or DIRECTLY_ATTACHED
    u32 alert;
    const char* text = nullptr;
    RemovalMode removal = RemovalMode::None;
    const MR_EVT_DETAIL* event = nullptr;  // the controller's event, if one caused the alert
    bool isTape = false;
};

// A repeated health alert is dropped. The alerts that tell of spares coming or going have the
// protection policy evaluated afterwards.
u32 SendSasADUpdates(const DeviceAlert& request);

// NULL for a state that has no text.
const char* GetPowerState(u32 nPowerState);

inline constexpr u32 SPARE_ALERT_NOT_SENT = 1;

// Raises a spare's alert on `vd`, or for NULL on every virtual disk that it serves. 0, or
// SPARE_ALERT_NOT_SENT when the disk is not stored or serves none.
u32 sendHSAlerts2(u32 ctrlId, u32 deviceId, const char* text, u32 alert, const SDOConfig* vd);
u32 sendHSAlerts(u32 ctrlId, u32 deviceId, const char* text, u32 alert);

// Raises a copyback alert on the virtual disk of the source. 0 or SS_STATUS_FAILED.
u32 sendCBAlerts(u32 ctrlId, u32 sourceDeviceId, const char* destinationText,
                 const char* sourceText, u32 alert);

// An alert without an object. 0 or SS_STATUS_FAILED.
u32 sendGlobalTaskAlerts(const char* text, u32 alert);

// These two tidy the members of a virtual disk that goes away or has been repaired. They return
// 0, or SS_STATUS_FAILED when `vdisk` has no drive number.

// Deletes its removed members. Unless `forced`, one that is part of another virtual disk stays.
u32 DeleteRemovedStateAdisks(const SDOConfig* vdisk, bool forced);

// A member that was rebuilding for it alone loses its progress and is no spare any more.
u32 RemoveRebuildProgressAdisks(const SDOConfig* vdisk);

}  // namespace sasmok
