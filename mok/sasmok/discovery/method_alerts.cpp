// From the object of a method to the sender of its kind.
#include "sasmok/core/alert_suppression.h"
#include "sasmok/core/log.h"
#include "sasmok/core/sasutil.h"
#include "sasmok/discovery/methods.h"
#include "sasmok/discovery/senders.h"
#include "sasmok/models/discovery.h"
#include "sasmok/sasmok.h"

namespace sasmok {
namespace {

// A property without which the alert cannot be addressed.
struct Needed {
    PropertyId id;
    const char* name;
};

// The names serve the debug line that tells which property was missing.
constexpr Needed kType{SSPROP_OBJECT_TYPE_U32, "Object type"};
constexpr Needed kController{SSPROP_CONTROLLERNUM_U32, "Controller Number"};
constexpr Needed kPort{SSPROP_CHANNEL_U32, "Port Id"};
constexpr Needed kSlot{SSPROP_SLOT_U32, "Target ID"};
constexpr Needed kDevice{SSPROP_DEVICEID_U32, "Device Id"};
constexpr Needed kEnclosure{SSPROP_ENCLOSUREID_U32, "Enclosure ID"};
constexpr Needed kDrive{SSPROP_LOGICAL_DRIVE_NUMBER_U32, "Logical Drive Number"};

// Writes 0 to `value` when the property is missing, so the caller has to go by the result: 0 is
// also a valid number.
bool Read(const SDOConfig* object, const Needed& property, u32* value) {
    const std::optional<u32> found = FindU32(object, property.id);
    if (!found) DebugPrint("SASMOK:SendSasAlert: %s not found - NO ALERT SENT!", property.name);
    *value = found.value_or(0);
    return found.has_value();
}

u32 SendOnConnector(const SDOConfig* connector, u32 cid, u32 alert) {
    u32 port = 0;
    if (!Read(connector, kPort, &port)) return SS_STATUS_FAILED;
    return SendSasPortUpdates(cid, port, alert);
}

// None where the controller cannot have a disk outside an enclosure.
std::optional<u32> EnclosureOf(const SDOConfig* disk, u32 cid) {
    // The model is looked up only for a disk without an enclosure id, since an id settles the
    // question.
    if (const std::optional<u32> id = FindU32(disk, SSPROP_ENCLOSUREID_U32)) return id;
    if (MODELS_NO_DIRECT_DISK_ALERTS.Contains(ModelOf(FindController(cid).get()))) {
        DebugPrint("SASMOK:SendSasAlert: Enclosure ID not found - this is unsupported enclosure!");
        return std::nullopt;
    }
    DebugPrint("SASMOK:SendSasAlert: Enclosure ID not found - Assuming Direct Connect!");
    // With this value the disk sender leaves the enclosure id out of the keys and uses the key
    // list of a direct device.
    return DIRECTLY_ATTACHED;
}

// Slot, port and device id are all required, and reading stops at the first one missing. A missing
// enclosure id is not an error in itself; EnclosureOf decides what it means.
u32 SendOnDisk(const SDOConfig* disk, u32 cid, u32 alert) {
    DeviceAlert request{.ctrlId = cid, .alert = alert};
    if (!Read(disk, kSlot, &request.slot) || !Read(disk, kPort, &request.channel) ||
        !Read(disk, kDevice, &request.deviceId)) {
        return SS_STATUS_FAILED;
    }
    const std::optional<u32> enclosureId = EnclosureOf(disk, cid);
    // Leaving out this alert is intended, so it counts as success, and AenMethodSendAlert then
    // releases the object as if the alert had been sent.
    if (!enclosureId) return SS_STATUS_SUCCESS;
    request.enclosureId = *enclosureId;
    // Done before sending, so the disk's earlier suppressions are gone by the time the conversion
    // is announced.
    if (alert == SS_ALERT_ARRAY_DISK_CONVERTED_TO_RAID) RemoveFromMapAlertSuppression(disk);
    return SendSasADUpdates(request);
}

// Shares the disk sender. NO_SLOT tells it that no disk is meant, so keys built from the position
// name the enclosure. Unlike for a disk, a missing enclosure id is a failure here.
u32 SendOnEnclosure(const SDOConfig* enclosure, u32 cid, u32 alert) {
    DeviceAlert request{.ctrlId = cid, .slot = NO_SLOT, .alert = alert};
    if (!Read(enclosure, kEnclosure, &request.enclosureId) ||
        !Read(enclosure, kPort, &request.channel) || !Read(enclosure, kDevice, &request.deviceId)) {
        return SS_STATUS_FAILED;
    }
    return SendSasADUpdates(request);
}

u32 SendOnVirtualDisk(const SDOConfig* drive, u32 cid, u32 alert, bool isEPDPT) {
    u32 number = 0;
    if (!Read(drive, kDrive, &number)) return SS_STATUS_FAILED;
    // That alert's text is the disk with the bad block, which only an event could name.
    const bool needsDisk = alert == SS_ALERT_VIRTUAL_DISK_BAD_BLOCKS && !isEPDPT;
    return SendSasVDUpdates(cid, number, alert, needsDisk ? "(Unknown)" : nullptr,
                            /*destroyObj=*/false, isEPDPT);
}

// Type and controller number are needed by each branch and are read first; without either of them
// nothing is sent. The type then selects the sender, and an unknown one is a failure.
u32 SendOn(const SDOConfig* object, u32 alert) {
    u32 type = 0;
    u32 cid = 0;
    if (!Read(object, kType, &type) || !Read(object, kController, &cid)) return SS_STATUS_FAILED;
    switch (type) {
        case SS_OBJ_CONTROLLER: return SendSasControllerUpdates(cid, alert);
        case SS_OBJ_CHANNEL: return SendOnConnector(object, cid, alert);
        case SS_OBJ_BATTERY:
            // The battery id is optional: a missing one becomes 0 and the alert still goes out.
            return SendSasBatteryUpdates(cid, U32OrZero(object, SSPROP_BATTERY_ID_U32), alert);
        case SS_OBJ_ARRAY_DISK: return SendOnDisk(object, cid, alert);
        case SS_OBJ_ENCLOSURE: return SendOnEnclosure(object, cid, alert);
        case SS_OBJ_VIRTUAL_DISK:
        case SS_OBJ_EPD_DISK: return SendOnVirtualDisk(object, cid, alert, type == SS_OBJ_EPD_DISK);
        default:
            DebugPrint("SASMOK:SendSasAlert: Object type not supported (%X) - NO ALERT SENT!",
                       type);
            return SS_STATUS_FAILED;
    }
}

}  // namespace

u32 AenMethodSendAlert(_AEN_METHOD* method) {
    // A reader posts its alerts before the walk has stored the object. Wait for the walk, so that
    // the sender finds the object's part number and the host finds the object.
    const std::lock_guard lock(cache->discoveryMutex);
    const u32 status = SendOn(method->nexus.get(), method->alert);
    // On success the method no longer has its object, so steps that follow must expect NULL: a
    // refresh then has no object to mark, and TakePayload nothing to hand over. On failure the
    // object stays and can still go to the host with the completion.
    if (status == SS_STATUS_SUCCESS) method->nexus.reset();
    return status;
}

}  // namespace sasmok
