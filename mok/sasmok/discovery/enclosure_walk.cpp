/*
 * Turns the enclosure entries of a device walk into enclosure objects, collected in
 * walk.enclosures and, when the cabling is new or the enclosure is a sled, also written to the
 * store. The numbering of the whole device list and the set of settled enclosures are prepared
 * first, because the handling of each entry depends on both. An entry with device information is
 * described, classified, checked for its place and then published; one without is represented by a
 * copy of its settled object. At the end, the collected list decides whether the controller offers
 * its empty slot report.
 */
#include "sasmok/discovery/enclosure_walk.h"

#include "platform/host/controller_masks.h"
#include "sasmok/core/attributes.h"
#include "sasmok/core/event_queue.h"
#include "sasmok/core/log.h"
#include "sasmok/core/state_word.h"
#include "sasmok/discovery/settled_enclosures.h"
#include "sasmok/models/families.h"

namespace sasmok {
namespace {

// Reads the state word anew on each call. PublishEnclosures and Store both ask, so the bits have
// to stay the same for the whole walk.
bool CablingIsNew() { return StateHasAny(INIT_GLOBAL_INIT | INIT_ENCLOSURE_CHANGE); }

// Controllers with a single connector or of modular build show their enclosures on port 0,
// whatever port the mapping gave.
u32 EnclosurePort(const DeviceWalk& walk, u32 port) {
    if (walk.attributes & (ATTRIB_CTRL_SINGLE_CONNECTOR | ATTRIB_CTRL_MODULAR)) return 0;
    return walk.ShownPort(port);
}

// None for an enclosure without keys of its own, which would overwrite another in the store.
OwnedSet Describe(const DeviceWalk& walk, const ListedDevice& device,
                  const ENCLOSURE_MAPPING& mapping, const SettledEnclosures& settled) {
    const u16 deviceId = device.address.deviceId;
    u32 id = 0;
    u32 port = 0;
    if (FindPortOrderEnclInd(deviceId, mapping, &id, &port) != 0) {
        DebugPrint("SASMOK:pdDiscoverAll: enclosure %u has no place on a connector", deviceId);
        return nullptr;
    }
    const u32 index =
        walk.EnclosureIndex(deviceId, device.address.enclIndex, device.info->enclIndex);
    OwnedSet enclosure = NewEnclosure(walk, deviceId, index);
    // This keeps the number from the mapping, which can differ from the enclosure id put below
    // when a settled id takes precedence.
    if (walk.model == MODEL_SLED_HBA) {
        PutU32(enclosure.get(), SSPROP_PORT_ORDER_ENCLOSURE_INDEX_U32, id);
    }
    // The port has to be converted before the settled id is looked up, since that lookup goes by
    // the port as shown. If the mapping says 2 but the enclosure is settled as 1 on this port, it
    // stays 1.
    port = EnclosurePort(walk, port);
    PlaceEnclosure(enclosure.get(), settled.IdOf(deviceId, port).value_or(id), port);
    return enclosure;
}

// The type to go by: an enclosure that does not answer is treated as an external one.
u32 Classify(SDOConfig* enclosure, WalkReading& reading) {
    if (GetEnclosureType(enclosure, reading) == 0)
        return U32OrZero(enclosure, SSPROP_ENCLOSURE_TYPE_U32);
    // Gives the silent enclosure a cleared state and critical health, so that it is still
    // published, as a failed one. The external type is returned to the caller but not put on the
    // object here.
    PutMask64(enclosure, SSPROP_STATE_U64, 0);
    PutU32(enclosure, SSPROP_STATUS_U32, SS_HEALTH_CRITICAL);
    if (ReportsAlertsOnStart()) {
        PostAlert("pdDiscoverAll", SS_ALERT_ENCLOSURE_COMMUNICATION_LOST, 0, enclosure);
    }
    return ENCLOSURE_TYPE_EXTERNAL;
}

// On a multipath pair, but reached over one path only.
bool LacksSecondPath(const DeviceWalk& walk, const MR_PD_ADDRESS& address, u32 port) {
    // Two nonzero SAS addresses mean that both paths are there. With one of them zero, the answer
    // depends on whether the connector is a multipath one.
    if (address.sasAddr[0] != 0 && address.sasAddr[1] != 0) return false;
    return HasAttribute(walk.Channel(port), ATTRIB_CHANNEL_MULTIPATH);
}

// Its place is in its keys, so a recabled or renumbered enclosure would otherwise be there twice.
void RemoveFromFormerPlace(const DeviceWalk& walk, const SDOConfig* enclosure) {
    // Has to run before the new object is stored. Afterwards the new object could be the first
    // match, and the search would end there with the old one still in the store.
    const u32 deviceId = U32OrZero(enclosure, SSPROP_DEVICEID_U32);
    for (const SDOConfig* stored : StoreList(walk.controller.get(), SS_OBJ_ENCLOSURE)) {
        if (FindU32(stored, SSPROP_DEVICEID_U32) != deviceId) continue;
        // An object in the same place has the same keys, so storing the new one replaces it and
        // nothing needs deleting.
        if (InSamePlace(stored, enclosure)) return;
        const u32 status = DeleteWithChildren(stored);
        DebugPrint(
            "SASMOK:pdDiscoverAll: removed old enclosure object with previous channel=%u and same "
            "deviceid=%u, rc=%u",
            PortOf(stored), deviceId, status);
        return;
    }
}

// On a routine walk, an enclosure other than a sled is not written here, though Publish still adds
// it to walk.enclosures. A sled is written on each walk, but objects at a former place are looked
// for only when the cabling is new.
void Store(const DeviceWalk& walk, const SDOConfig* enclosure, u32 type) {
    if (!CablingIsNew() && type != ENCLOSURE_TYPE_SLED) return;
    // The connector's object is the parent in the store, so without it there is nowhere to insert
    // the enclosure.
    const SDOConfig* channel = walk.Channel(PortOf(enclosure));
    if (!channel) {
        DebugPrint("SASMOK:pdDiscoverAll: ConnectedAdaptPort=%u, hence not inserting object",
                   PortOf(enclosure));
        return;
    }
    if (CablingIsNew()) RemoveFromFormerPlace(walk, enclosure);
    StoreUnder(enclosure, channel);
}

// Its disks stay where they are, instead of being published a second time in another enclosure.
void KeepUnreadable(DeviceWalk& walk, u16 deviceId, const SettledEnclosures& settled) {
    DebugPrint("SASMOK:pdDiscoverAll: PDInfo is NULL, hence not discovering device with id =%u",
               deviceId);
    // The copy goes into walk.enclosures and not into the store, where the settled object is left
    // as it was.
    if (OwnedSet stored = Clone(settled.Find(deviceId)))
        walk.enclosures.push_back(std::move(stored));
}

void Publish(DeviceWalk& walk, const ListedDevice& device, const ENCLOSURE_MAPPING& mapping,
             const SettledEnclosures& settled) {
    OwnedSet enclosure = Describe(walk, device, mapping, settled);
    if (!enclosure) return;
    const u32 type = Classify(enclosure.get(), *walk.reading);
    // Checked before Store, because an enclosure with the same place would overwrite the other's
    // object. Sleds are exempt from this check.
    if (type != ENCLOSURE_TYPE_SLED && settled.AnotherHasPlaceOf(enclosure.get())) {
        DebugPrint("SASMOK:pdDiscoverAll: the place of enclosure %u is taken",
                   device.address.deviceId);
        return;
    }
    // An enclosure that did not answer counts as external, so it is not bypassed here even if it
    // is a backplane.
    if (type == ENCLOSURE_TYPE_BACKPLANE && walk.model == MODEL_WIDE_EXTERNAL_HBA) {
        DebugPrint(
            "SASMOK:pdDiscoverAll: Bypassing backplane enumeration for HBA external controllers");
        return;
    }
    PutU32(enclosure.get(), SSPROP_ENCLOSURE_MULTIPATH_U32,
           LacksSecondPath(walk, device.address, PortOf(enclosure.get())) ? 1 : 0);
    PutKeyList(enclosure.get(), ENCLOSURE_KEYS);
    Store(walk, enclosure.get(), type);
    walk.enclosures.push_back(std::move(enclosure));
}

// The method mask says whether the controller has the operation at all, the current mask whether
// it is allowed now. The bit is cleared first and set again only if the walk found an enclosure,
// so it goes away with the last one. A controller without the operation is not rewritten.
void UpdateSlotReportOperation(const DeviceWalk& walk) {
    SDOConfig* controller = walk.controller.get();
    if (!(U32OrZero(controller, SSPROP_METHOD_MASK_U32) & CONTROLLER_ENCL_EMPTY_SLOT_REPORT))
        return;
    u32 allowed = U32OrZero(controller, SSPROP_CURRENT_METHOD_MASK_U32);
    allowed &= ~CONTROLLER_ENCL_EMPTY_SLOT_REPORT;
    if (!walk.enclosures.empty()) allowed |= CONTROLLER_ENCL_EMPTY_SLOT_REPORT;
    PutMask32(controller, SSPROP_CURRENT_METHOD_MASK_U32, allowed);
    RalInsertObject(controller, nullptr);
}

}  // namespace

// The object has no place yet. PlaceEnclosure has to add the enclosure id and the port before it
// can serve as a key or be compared by place.
OwnedSet NewEnclosure(const DeviceWalk& walk, u32 deviceId, u32 index) {
    return NewSet({{SSPROP_GLOBAL_CONTROLLERNUM_U32, walk.number},
                   {SSPROP_CONTROLLERNUM_U32, walk.cid},
                   {SSPROP_OWNER_PLUGIN_U32, SS_OWNER_ENCLOSURE_PROVIDER},
                   {SSPROP_OBJECT_TYPE_U32, SS_OBJ_ENCLOSURE},
                   {SSPROP_BUS_PROTOCOL_U32, SS_BUS_SAS},
                   {SSPROP_DEVICEID_U32, deviceId},
                   {SSPROP_ENCLOSURE_INDEX_U32, index}});
}

void PlaceEnclosure(SDOConfig* enclosure, u32 enclosureId, u32 port) {
    PutU32(enclosure, SSPROP_ENCLOSUREID_U32, enclosureId);
    PutU32(enclosure, SSPROP_CHANNEL_U32, port);
    // An enclosure starts out with no operations, neither supported nor currently allowed.
    PutMask32(enclosure, SSPROP_METHOD_MASK_U32, 0);
    PutMask32(enclosure, SSPROP_CURRENT_METHOD_MASK_U32, 0);
}

bool IsSled(const SDOConfig* enclosure) {
    // An enclosure without a type compares unequal and so is not a sled.
    return FindU32(enclosure, SSPROP_ENCLOSURE_TYPE_U32) == ENCLOSURE_TYPE_SLED;
}

u32 PublishEnclosures(DeviceWalk& walk) {
    // With an empty device list the controller's operations are left as they are; the update at
    // the end is not reached.
    if (walk.devices.empty()) return SS_STATUS_SUCCESS;
    ENCLOSURE_MAPPING mapping;
    if (const u32 status = GetEnclosureIDs(walk.cid, walk.devices, &mapping, *walk.reading))
        return status;
    // Built before the loop, ahead of the first enclosure that this walk stores or removes.
    const SettledEnclosures settled(walk, CablingIsNew());
    for (const ListedDevice& device : walk.devices) {
        // Once the list is full, further enclosures are skipped altogether, so they do not reach
        // the store either.
        if (!IsEnclosureEntry(device.address) || !HasRoomForEnclosure(walk)) continue;
        if (device.info) {
            Publish(walk, device, mapping, settled);
        } else {
            KeepUnreadable(walk, device.address.deviceId, settled);
        }
    }
    UpdateSlotReportOperation(walk);
    return SS_STATUS_SUCCESS;
}

}  // namespace sasmok
