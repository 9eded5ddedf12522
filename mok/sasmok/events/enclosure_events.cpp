// Enclosure events: lost and found enclosures, their modules, phys and processors. What is not
// handled here goes to the host's enclosure provider, when it asked for it.
#include "sasmok/events/enclosure_events.h"

#include <cstdio>
#include <optional>
#include <string>

#include "platform/host/controller_masks.h"
#include "platform/storelib/controller.h"
#include "sasmok/core/common_requests.h"
#include "sasmok/core/log.h"
#include "sasmok/core/requests.h"
#include "sasmok/core/sasutil.h"
#include "sasmok/core/state_word.h"
#include "sasmok/discovery/senders.h"
#include "sasmok/events/sasaen.h"
#include "sasmok/events/translator_support.h"
#include "sasmok/models/discovery.h"
#include "sasmok/models/events.h"
#include "sasmok/properties/connectors.h"
#include "sasmok/properties/enclosures.h"
#include "sasmok/sasmok.h"

namespace sasmok {

namespace {

using namespace std::chrono_literals;

// A bad phy is reported while the expander is still resetting it.
constexpr std::chrono::seconds kBadPhySettling = 15s;

// A backplane's phys above this one are cabled to the second connector.
constexpr u32 kLastPhyOfFirstConnector = 3;
constexpr u32 kSecondConnector = 1;

// The callback is copied to a local first, so the null test and the call use the same pointer.
// Without a registered callback the event ends here.
void PassToHost(const SL_EVENT_DETAIL_T& event) {
    const SASEMOKCALLBACK callback = cache->seAenCallback;
    if (!callback) return;
    SL_EVENT_DETAIL_T copy = event;  // the provider gets a record that it may write to
    callback(&copy);
}

// The scoped object lives until the function returns, so INIT_ENCLOSURE_CHANGE spans the whole
// rediscovery and not just its start.
void RediscoverEnclosures(u32 ctrlId) {
    const ScopedState change(INIT_ENCLOSURE_CHANGE);
    RediscoverController(ctrlId);
}

// ---- Alerts on the device that the event names

struct TargetAlert {
    u32 alert;
    RemovalMode removal = RemovalMode::None;
    // Replaces the port that was looked up with kSecondConnector. A port must still be found, or
    // SendTargetAlert sends nothing.
    bool onSecondConnector = false;
};

// The index is padded to three places, so 5 becomes "Slot   5" and 12 becomes "Slot  12". The
// longest u32 has ten digits, which makes 16 bytes with the terminator and fits the buffer.
std::string SlotText(u32 index) {
    char text[24];
    std::snprintf(text, sizeof text, "Slot %3u", index);
    return text;
}

// The index that the controller files the event's enclosure under. The event names it by device
// id (its own when the slot is 255, else in the index byte), or by the index itself.
u16 EnclosureIndexOf(u32 ctrlId, const MR_EVT_ARG_PD& pd) {
    // For a disk in slot 4 with index byte 32, device 32 is looked up. If no index is stored for
    // it, 32 itself is returned as the index. The fallback is the index byte even when the event
    // named the enclosure by its own device id.
    const u16 deviceId = pd.slotNumber == MR_EVT_SLOT_ENCLOSURE ? pd.deviceId : pd.enclIndex;
    return StoredEnclosureIndex(ctrlId, deviceId).value_or(pd.enclIndex);
}

// The enclosure's id on its connector, for the alert's keys when the device is not stored.
u32 EnclosurePosition(u32 ctrlId, const MR_EVT_ARG_PD& pd) {
    // A disk's event carries the disk's device id, not the enclosure's, so MR_PD_INVALID is passed
    // in its place. The lookup's status is not checked: the position starts as NO_ENCLOSURE_ID and
    // keeps that value if the lookup does not write it.
    const u16 deviceId = pd.slotNumber == MR_EVT_SLOT_ENCLOSURE ? pd.deviceId : MR_PD_INVALID;
    u32 port = 0;
    u32 position = NO_ENCLOSURE_ID;
    GetConnectedPortForEnclosure(ctrlId, EnclosureIndexOf(ctrlId, pd), &port, &position, deviceId);
    return position;
}

// Tries the device as a disk first and then its enclosure, so an event about the enclosure itself
// can still find a connector. Without either there is no value, and the caller drops the alert.
std::optional<u32> TargetPort(u32 ctrlId, const MR_EVT_ARG_PD& pd) {
    MR_PD_INFO info;
    // When the read fails the disk lookup gets nullptr, because the record would hold nothing
    // usable. The lookup is still made, with the device id alone.
    const bool read = GetPDInfo(pd.deviceId, ctrlId, &info) == SS_STATUS_SUCCESS;
    u32 port = NO_PORT;
    // Success alone is not enough here: a disk lookup that succeeds but leaves NO_PORT also goes
    // on to the enclosure.
    if (GetConnectedPortForAdisk(ctrlId, pd.deviceId, read ? &info : nullptr, &port, nullptr) ==
            SS_STATUS_SUCCESS &&
        port != NO_PORT) {
        return port;
    }
    if (GetConnectedPortForEnclosure(ctrlId, EnclosureIndexOf(ctrlId, pd), &port, nullptr) ==
        SS_STATUS_SUCCESS) {
        return port;
    }
    DebugPrint("SASMOK:ProcessSlEventLocaleEnclosure: no connector for device %u",
               static_cast<unsigned>(pd.deviceId));
    return std::nullopt;
}

// Only arguments that carry a device can be addressed. An event with another argument type ends
// without an alert, whatever its row asked for.
void SendTargetAlert(const SL_EVENT_DETAIL_T& event, const TargetAlert& target) {
    const MR_EVT_DETAIL& detail = event.evtDetail;
    MR_EVT_ARG_PD pd;
    std::string text;
    switch (detail.argType) {
        case MR_EVT_ARGS_PD: pd = detail.args.pd; break;
        case MR_EVT_ARGS_PD_INDEX:
            pd = detail.args.pdIndex.pd;
            text = SlotText(detail.args.pdIndex.index);
            break;
        default: return;
    }
    const std::optional<u32> port = TargetPort(event.ctrlId, pd);
    if (!port) return;
    // The text is passed as a pointer into the local string, which must outlive this call. A plain
    // device argument has no index, so its text stays empty and is sent as nullptr.
    SendSasADUpdates({.ctrlId = event.ctrlId,
                      .channel = target.onSecondConnector ? kSecondConnector : *port,
                      .deviceId = pd.deviceId,
                      .slot = pd.slotNumber,
                      .enclosureId = EnclosurePosition(event.ctrlId, pd),
                      .alert = target.alert,
                      .text = text.empty() ? nullptr : text.c_str(),
                      .removal = target.removal});
}

// ---- The rows

void NoteDiscoveredEnclosure(const SL_EVENT_DETAIL_T& event) {
    // The contents of the record are not used. The read only decides whether the controller
    // answers: if it does not, the hotplug flag stays as it was. The flag is set here and not
    // cleared.
    MR_CTRL_INFO info;
    if (const u32 status = Request(event.ctrlId, SL_GET_CTRL_INFO).Read(&info)) {
        DebugPrint("SASMOK:ProcessSlEventLocaleEnclosure: controller info not read (%u)", status);
        return;
    }
    if (!MODELS_NO_ENCLOSURE_HOTPLUG.Contains(StoredModel(event.ctrlId))) {
        cache->ENCL_IS_HOTPLUGGED = true;
    }
}

// The alert names the enclosure as it is stored, where it still is.
u32 LostEnclosureId(const SL_EVENT_DETAIL_T& event, const SDOConfig* controller, u32 position) {
    // The id is chosen in three steps: the stored object's id, for the listed models only; then
    // the position on the connector; then the event's index byte when the position is still
    // NO_ENCLOSURE_ID.
    const MR_EVT_ARG_PD pd = EventDisk(event.evtDetail);
    if (MODELS_POSITION_255_EVENT_FILTER.Contains(ModelOf(controller))) {
        OwnedSet enclosure;
        GetEnclosureObjectByIndexAndId(&enclosure, event.ctrlId, pd.enclIndex, pd.deviceId);
        if (const std::optional<u32> id = FindU32(enclosure.get(), SSPROP_ENCLOSUREID_U32)) {
            return *id;
        }
    }
    return position != NO_ENCLOSURE_ID ? position : pd.enclIndex;
}

// The order matters. Position and id are taken while the enclosure is still stored, the alert goes
// out under them, and only then is the object removed and the controller rediscovered. Removing it
// first would leave the id lookup without its object. A failed alert is logged and does not stop
// the removal.
void LoseEnclosure(const SL_EVENT_DETAIL_T& event) {
    const u32 cid = event.ctrlId;
    const MR_EVT_ARG_PD pd = EventDisk(event.evtDetail);
    u32 port = 0;
    u32 position = NO_ENCLOSURE_ID;
    GetConnectedPortForEnclosure(cid, EnclosureIndexOf(cid, pd), &port, &position, pd.deviceId);

    const ScopedState change(INIT_ENCLOSURE_CHANGE);
    const OwnedSet controller = FindController(cid);
    const u32 id = LostEnclosureId(event, controller.get(), position);
    if (const u32 status =
            SendSasEnclosureUpdates(cid, port, id, SS_ALERT_ENCLOSURE_COMMUNICATION_LOST)) {
        DebugPrint("SASMOK:ProcessSlEventLocaleEnclosure: enclosure alert failed (%u)", status);
    }
    if (controller) RemoveEnclosureObject(cid, EnclosureIndexKey(controller.get(), pd));
    RediscoverController(cid);
}

void InsertFan(const SL_EVENT_DETAIL_T& event) {
    PassToHost(event);
    RediscoverEnclosures(event.ctrlId);
}

// A module event takes one way or the other: the listed models are rediscovered and the host is
// not told, while for the others the host is told and nothing is rediscovered here.
void ChangeModule(const SL_EVENT_DETAIL_T& event) {
    if (MODELS_SLED_EMM_REDISCOVERY.Contains(StoredModel(event.ctrlId))) {
        RediscoverController(event.ctrlId);
    } else {
        PassToHost(event);
    }
}

// Phy 5 on a backplane is reported on connector 1, while phy 3 keeps the port that is looked up.
// The enclosure type is queried only for upper phys, and a failed query counts as no backplane.
// The hold comes before the alert, so the port is looked up after the settling time.
void ReportBadPhy(const SL_EVENT_DETAIL_T& event) {
    const MR_EVT_DETAIL& detail = event.evtDetail;
    bool backplane = false;
    const bool upperPhy = detail.argType == MR_EVT_ARGS_PD_INDEX &&
                          detail.args.pdIndex.index > kLastPhyOfFirstConnector;
    const bool onSecond = upperPhy &&
                          IsBackplaneEnclosureType(event.ctrlId, EventDisk(detail).deviceId,
                                                   &backplane) == SS_STATUS_SUCCESS &&
                          backplane;
    HoldUpEvents(kBadPhySettling);
    SendTargetAlert(event, {.alert = SS_ALERT_ENCLOSURE_BAD_PHY, .onSecondConnector = onSecond});
}

// The model is read before the rediscovery touches the store. Quiet models lose only the alert;
// their controller is rediscovered all the same.
void ReportMixing(const SL_EVENT_DETAIL_T& event) {
    const bool quiet = MODELS_NO_MIXING_ALERT.Contains(StoredModel(event.ctrlId));
    RediscoverController(event.ctrlId);
    if (quiet) return;
    SendTargetAlert(
        event, {.alert = SS_ALERT_SAS_SATA_MIXING_DETECTED, .removal = RemovalMode::ResetState});
}

void ReportHotplug(const SL_EVENT_DETAIL_T& event) {
    const ScopedState change(INIT_ENCLOSURE_CHANGE);
    SendSasControllerUpdates(event.ctrlId, SS_ALERT_ENCLOSURE_HOTPLUG_DETECTED);
    RediscoverController(event.ctrlId);
}

void ReportProcessorReboot(const SL_EVENT_DETAIL_T& event) {
    SendTargetAlert(event, {.alert = SS_ALERT_ENCLOSURE_PROCESSOR_REBOOTING});
}

struct EnclosureRow {
    MR_EVT code;
    void (*handle)(const SL_EVENT_DETAIL_T& event);
};

// A code needs one row, since the search stops at the first match. Adding a code here also keeps
// its event from the host, unless the handler calls PassToHost itself as InsertFan does.
constexpr EnclosureRow kEnclosureRows[] = {
    {MR_EVT_ENCL_DISCOVERED_SES, NoteDiscoveredEnclosure},
    {MR_EVT_ENCL_ELEMENT_STATUS_CHANGED, NoteDiscoveredEnclosure},
    {MR_EVT_ENCL_COMMUNICATION_LOST, LoseEnclosure},
    {MR_EVT_ENCL_FAN_INSERTED, InsertFan},
    {MR_EVT_ENCL_SIM_FAILED, ChangeModule},
    {MR_EVT_ENCL_SIM_INSERTED, ChangeModule},
    {MR_EVT_ENCL_SIM_REMOVED, ChangeModule},
    {MR_EVT_ENCL_BAD_PHY, ReportBadPhy},
    {MR_EVT_ENCL_SAS_SATA_MIXING_DETECTED, ReportMixing},
    {MR_EVT_ENCL_SES_HOTPLUG_DETECTED, ReportHotplug},
    {MR_EVT_SEP_IS_BEING_REBOOTED, ReportProcessorReboot},
};

}  // namespace

u16 EnclosureIndexKey(const SDOConfig* controller, const MR_EVT_ARG_PD& enclosure) {
    // The stored enclosure with the event's device id holds the value that discovery chose for
    // it, whatever the event's index byte says.
    for (const SDOConfig* stored : StoreList(controller, SS_OBJ_ENCLOSURE)) {
        // An enclosure without a stored device id never matches, as an empty optional differs from
        // every number. One that matches but has no stored index is passed over, and the search
        // goes on.
        if (FindU32(stored, SSPROP_DEVICEID_U32) != enclosure.deviceId) continue;
        if (const std::optional<u32> key = FindU32(stored, SSPROP_ENCLOSURE_INDEX_U32)) {
            return static_cast<u16>(*key);
        }
    }
    const u32 model = ModelOf(controller);
    // These models use the index byte even if the controller's attributes say that it enumerates
    // enclosures, so this test must come before the attribute.
    if (MODELS_ENCLINDEX_FROM_PDINFO.Contains(model)) return enclosure.enclIndex;
    const bool enumerates =
        U32OrZero(controller, SSPROP_ATTRIBUTES_MASK_U32) & ATTRIB_CTRL_ENCLOSURE_ENUMERATION;
    // For device id 40 and index 2, an enumerating controller gives 40, unless its model is in
    // MODELS_ENCLINDEX_FROM_LIST; that model and a controller that does not enumerate give 2.
    return enumerates && !MODELS_ENCLINDEX_FROM_LIST.Contains(model) ? enclosure.deviceId
                                                                     : enclosure.enclIndex;
}

// The loop does not stop at the first match, so duplicates under one key all get a deletion
// attempt. A failed deletion is only logged: success means that the controller was found, not that
// anything was removed.
u32 RemoveEnclosureObject(u32 ctrlId, u16 key) {
    const OwnedSet controller = FindController(ctrlId);
    if (!controller) return SS_STATUS_FAILED;
    for (const SDOConfig* enclosure : StoreList(controller.get(), SS_OBJ_ENCLOSURE)) {
        if (FindU32(enclosure, SSPROP_ENCLOSURE_INDEX_U32) != key) continue;
        const u32 status = DeleteWithChildren(enclosure);
        DebugPrint("SASMOK:RemoveEnclosureObject: enclosure %u removed (%u)",
                   static_cast<unsigned>(key), status);
    }
    return SS_STATUS_SUCCESS;
}

void ProcessSlEventLocaleEnclosure(const SL_EVENT_DETAIL_T& event) {
    for (const EnclosureRow& row : kEnclosureRows) {
        if (row.code == event.evtDetail.code) return row.handle(event);
    }
    PassToHost(event);
}

}  // namespace sasmok
