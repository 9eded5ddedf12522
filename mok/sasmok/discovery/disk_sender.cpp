// The sender of alerts about a disk or tape, or about the enclosure or connector it would be on.
#include "platform/host/validation.h"
#include "platform/storelib/physical_disk.h"
#include "sasmok/core/alert_suppression.h"
#include "sasmok/core/log.h"
#include "sasmok/core/one_of.h"
#include "sasmok/core/sasutil.h"
#include "sasmok/discovery/alert_source.h"
#include "sasmok/discovery/disk_removal.h"
#include "sasmok/discovery/protection_policy.h"
#include "sasmok/discovery/senders.h"

namespace sasmok {
namespace {

// Their first text is the disk's part number, with which to order its replacement.
constexpr u32 kPartNumberAlerts[] = {
    SS_ALERT_PREDICTIVE_FAILURE,
    SS_ALERT_MEDIUM_ERROR,
    SS_ALERT_GLOBAL_HOT_SPARE_FAILED,
    SS_ALERT_DEDICATED_HOT_SPARE_FAILED,
    SS_ALERT_PATROL_READ_UNCORRECTABLE,
    SS_ALERT_ARRAY_DISK_ERROR,
    SS_ALERT_REBUILD_NOT_POSSIBLE_DISK_MIX,
    SS_ALERT_ARRAY_DISK_HEALTH_WARNING,
    SS_ALERT_SMART_WARNING_TEMPERATURE,
    SS_ALERT_ARRAY_DISK_DEGRADED,
    SS_ALERT_AD_SMART_POLLING_FAILED,
    SS_ALERT_PCIE_SSD_AVAILABLE_SPACE_BELOW_THRESHOLD,
    SS_ALERT_PCIE_SSD_RELIABILITY_DEGRADED,
    SS_ALERT_PCIE_SSD_VOLATILE_MEMORY_BACKUP_FAILED,
};

// After these, the number of spares may have changed.
constexpr u32 kPolicyAlerts[] = {
    SS_ALERT_ARRAY_DISK_FAILED,
    SS_ALERT_GLOBAL_HOT_SPARE_ASSIGNED,
    SS_ALERT_STATE_RESTORED,
    SS_ALERT_GLOBAL_HOT_SPARE_FAILED,
    SS_ALERT_GLOBAL_HOT_SPARE_REMOVED,
    SS_ALERT_DEDICATED_HOT_SPARE_FAILED,
    SS_ALERT_DEDICATED_HOT_SPARE_REMOVED,
    SS_ALERT_DEDICATED_HOT_SPARE_NO_LONGER_USEFUL,
};

// A tape is looked up by controller and slot, other devices by controller and device id. False
// means that nothing usable was found, and TargetKeys then builds the keys from the request's
// position instead.
bool CopyStoredKeys(const DeviceAlert& request, SDOConfig* keys) {
    if (request.isTape) {
        return GetNexusForTapeDrive(keys, request.ctrlId, request.slot) == SS_STATUS_SUCCESS;
    }
    if (request.alert == SS_ALERT_ARRAY_DISK_INSERTED) return false;  // not stored yet
    return GetNexusForAdisk(keys, request.ctrlId, request.deviceId) == SS_STATUS_SUCCESS;
}

// Two questions pick one of four key lists: is there an enclosure, and is there a slot? With
// enclosure 2 and slot 5 the keys are those of an enclosed disk. With enclosure 2 and NO_SLOT they
// are those of the enclosure itself, and with neither they are those of the connector.
void PutKeysByPosition(const DeviceAlert& request, SDOConfig* keys) {
    using KeyList = std::span<const u32>;
    const bool enclosed = request.enclosureId != DIRECTLY_ATTACHED;
    if (enclosed) PutU32(keys, SSPROP_ENCLOSUREID_U32, request.enclosureId);
    if (request.slot == NO_SLOT) {
        // Overwrites the disk or tape type that TargetKeys began with, since without a slot the
        // alert is about what the disk would sit in.
        PutU32(keys, SSPROP_OBJECT_TYPE_U32, enclosed ? SS_OBJ_ENCLOSURE : SS_OBJ_CHANNEL);
        // The conversion to KeyList gives both branches of the conditional one type; the other
        // list converts to it.
        PutKeyList(keys, enclosed ? KeyList(ENCLOSURE_KEYS) : CHANNEL_KEYS);
    } else {
        PutKeyList(keys, enclosed ? KeyList(ENCLOSED_DISK_KEYS) : DIRECT_DEVICE_KEYS);
    }
}

// The request's position and the controller's numbers are written last, so they replace whatever
// the stored keys brought along. Slot and enclosure id are left out when the request has none.
OwnedSet TargetKeys(const DeviceAlert& request, const AlertSource& source) {
    OwnedSet keys =
        NewSet({{SSPROP_OWNER_PLUGIN_U32, SS_OWNER_SAS_PLUGIN},
                {SSPROP_OBJECT_TYPE_U32, request.isTape ? SS_OBJ_TAPE : SS_OBJ_ARRAY_DISK}});
    if (!CopyStoredKeys(request, keys.get())) PutKeysByPosition(request, keys.get());
    if (request.slot != NO_SLOT) PutU32(keys.get(), SSPROP_SLOT_U32, request.slot);
    // The request's channel is put in its mapped form, so compare this key with other mapped
    // connectors and not with request.channel.
    PutU32(keys.get(), SSPROP_CHANNEL_U32, source.MappedConnector(request.channel));
    PutU32(keys.get(), SSPROP_GLOBAL_CONTROLLERNUM_U32, source.GlobalNumber());
    PutU32(keys.get(), SSPROP_CONTROLLERNUM_U32, request.ctrlId);
    return keys;
}

// An alert about a disk without an associated enclosure passes through here unchanged. A failed
// refresh is logged and does not hold back the alert.
void RefreshEnclosureOf(const SDOConfig* keys) {
    OwnedSet enclosure;
    if (GetAssociatedEnclosureObject(keys, &enclosure) != SS_STATUS_SUCCESS) return;
    const u32 status = ValEnclosureSimpleOperation(enclosure.get(), VAL_REFRESH_ENCLOSURE, nullptr);
    DebugPrint("SASMOK:SendSasADUpdates: ValEnclosureSimpleOperation returns %u", status);
}

// None when the disk has raised this alert too recently.
OwnedSet NewPartNumberAlert(const DeviceAlert& request, const SDOConfig* disk) {
    // Without a stored disk there is no id to suppress by, so the alert goes out each time, with
    // the word NULL in place of the part number.
    if (!disk) {
        DebugPrint("SASMOK:SendSasADUpdates: object Not foud in store to get part numbers.");
        return NewAlert(request.alert, "NULL", request.text);
    }
    const std::string trid = FindString(disk, SSPROP_TRID_STRING).value_or("");
    // The empty result is what SendSasADUpdates takes for a suppressed alert.
    if (ADiskAlertSuppression(request.alert, trid)) return nullptr;
    return NewAlert(request.alert, trid.c_str(), request.text);
}

// For a change of power state with its event at hand, the first two texts become the names of the
// old and the new state, such as "Spun Up" and "Spun Down". Without the event, the alert keeps the
// request's text.
OwnedSet NewDeviceAlert(const DeviceAlert& request) {
    OwnedSet notification = NewAlert(request.alert, request.text);
    if (request.alert == SS_ALERT_ARRAY_DISK_POWER_STATE_CHANGED && request.event) {
        const auto& change = request.event->args.pdState;
        PutAlertText(notification.get(), SSPROP_ALERT_STRING1_STRING,
                     GetPowerState(change.prevState));
        PutAlertText(notification.get(), SSPROP_ALERT_STRING2_STRING,
                     GetPowerState(change.newState));
    }
    return notification;
}

}  // namespace

// Returns a literal that the caller must not free, or nullptr for a state that has no name here.
const char* GetPowerState(u32 nPowerState) {
    switch (nPowerState) {
        case MR_PD_POWER_SPUN_UP: return "Spun Up";
        case MR_PD_POWER_SPUN_DOWN: return "Spun Down";
        case MR_PD_POWER_TRANSITION: return "Transition";
        default: return nullptr;
    }
}

// Builds the keys, reads the disk, makes the alert, applies the removal mode and then sends, in
// that order. The result is success for a suppressed alert as well, which AenMethodSendAlert takes
// as leave to release the method's object.
u32 SendSasADUpdates(const DeviceAlert& request) {
    const AlertSource source(__func__, request.ctrlId);
    OwnedSet keys = TargetKeys(request, source);
    if (request.alert == SS_ALERT_ENCLOSURE_BAD_PHY) RefreshEnclosureOf(keys.get());

    // The part number is read first, since the removal may take it out of the store.
    const OwnedSet stored = source.IsStored() ? Retrieve(keys.get()) : nullptr;
    OwnedSet notification = IsOneOf(request.alert, kPartNumberAlerts)
                                ? NewPartNumberAlert(request, stored.get())
                                : NewDeviceAlert(request);
    // Has to come before SendAlert, which takes the keys away, because a new state is written into
    // them. It also runs for a suppressed alert: suppression holds back the message, not the
    // change in the store.
    if (source.IsStored()) ApplyRemovalMode(request, keys.get());

    if (notification) {
        SendAlert(__func__, std::move(notification), std::move(keys));
    } else {
        DebugPrint("SASMOK:SendSasADUpdates: Alert got Suppressed.");
    }
    // Comes after the removal mode, so the policy is checked against the changed store.
    // SS_ALERT_GLOBAL_HOT_SPARE_FAILED is in both lists, for example, and leads to this check even
    // when its alert was suppressed.
    if (IsOneOf(request.alert, kPolicyAlerts)) CheckProtectionPolicyforALLVDs();
    return SS_STATUS_SUCCESS;
}

}  // namespace sasmok
