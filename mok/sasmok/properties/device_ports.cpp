// The connector under which a disk, a tape or an enclosure is filed.

#include <algorithm>

#include "platform/host/controller_masks.h"
#include "platform/host/disk_masks.h"
#include "sasmok/core/log.h"
#include "sasmok/core/sasutil.h"
#include "sasmok/models/families.h"
#include "sasmok/models/properties.h"
#include "sasmok/properties/connectors.h"
#include "sasmok/properties/walk_reading.h"

namespace sasmok {
namespace {

// A null output means that the caller does not want that value.
void Deliver(u32* output, u32 value) {
    if (output) *output = value;
}

// With enclosure enumeration, a RAID controller's enclosures are stored under their device ids.
u32 WantedEnclosureIndex(const SDOConfig* controller, u16 index, u16 deviceId) {
    // The result must follow the way the enclosures were stored, or the search in
    // GetConnectedPortForEnclosure finds nothing. An invalid device id, a missing attribute or a
    // model without virtual disks falls back to the plain index.
    const u32 attributes = U32OrZero(controller, SSPROP_ATTRIBUTES_MASK_U32);
    if (deviceId == MR_PD_INVALID || !(attributes & ATTRIB_CTRL_ENCLOSURE_ENUMERATION) ||
        HBA_NO_VD_MODELS.Contains(ModelOf(controller))) {
        return index;
    }
    DebugPrint(
        "SASMOK:GetConnectedPortForEnclosure: Controller supports port enclosure order, setting "
        "enclIndex as device id = %u.",
        deviceId);
    return deviceId;
}

// Both enclosure lookups choose the property here, so that they read the index from the same
// place.
PropertyId IndexPropertyOf(const SDOConfig* controller) {
    return ModelOf(controller) == MODEL_SLED_HBA ? SSPROP_PORT_ORDER_ENCLOSURE_INDEX_U32
                                                 : SSPROP_ENCLOSURE_INDEX_U32;
}

u32 PortOfStoredDisk(u32 cid, u32 deviceId, u32* port, u32* inVD) {
    OwnedSet disk;
    const u32 status = GetAdiskObject(cid, deviceId, &disk);
    // Delivered before the status is tested, so `port` is written on a failure too, whereas `inVD`
    // then keeps the caller's value.
    Deliver(port, U32OrZero(disk.get(), SSPROP_CHANNEL_U32));
    if (status != 0) return SS_STATUS_NOT_FOUND;
    Deliver(inVD, U32OrZero(disk.get(), SSPROP_ATTRIBUTES_MASK_U32) & ATTRIB_DISK_MEMBER ? 1 : 0);
    return SS_STATUS_SUCCESS;
}

bool IsPublishedType(u8 scsiDevType) {
    // A device that reports no type at all is accepted along with the three known ones.
    return scsiDevType == SCSI_DEVICE_DISK || scsiDevType == SCSI_DEVICE_TAPE ||
           scsiDevType == SCSI_DEVICE_ENCLOSURE || scsiDevType == SCSI_DEVICE_NONE;
}

// A device with two paths belongs to the lower connector.
u32 PortFromConnectorNames(const MR_SAS_CONNECTORS& list, const MR_PD_INFO& pd) {
    const auto [first, second] = pd.pathInfo.connectorIndex;
    // With at most one path in use there is nothing to compare, and the first connector decides.
    if (first == MR_CONNECTOR_NONE || second == MR_CONNECTOR_NONE) {
        return GetDigitFromConnectorName(list, FirstConnectorIndex(pd)).value_or(NO_PORT);
    }
    const std::optional<u32> firstPort = GetDigitFromConnectorName(list, first);
    const std::optional<u32> secondPort = GetDigitFromConnectorName(list, second);
    // Both names must yield a number. Connectors 3 and 1 give port 1, but if either cannot be read
    // the answer is NO_PORT, not the other one.
    return firstPort && secondPort ? std::min(*firstPort, *secondPort) : NO_PORT;
}

// This adapter has more connectors than a port bitmap can tell apart.
u32 PortOnWideAdapter(u32 cid, const MR_PD_INFO& pd, WalkReading& walk) {
    // Tested first, so that the connector list is not fetched for a device that gets no port
    // anyway.
    if (!IsPublishedType(pd.scsiDevType)) return NO_PORT;
    MR_SAS_CONNECTORS list;
    GetSASConnectorDetails(cid, &list, walk);
    const u32 port = PortFromConnectorNames(list, pd);
    if (port == NO_PORT) DebugPrint("SASMOK:GetConnectedPortForAdisk: no valid connector index");
    DebugPrint(
        "SASMOK:GetConnectedPortForAdisk: Encountered Tape Drive/Enclosure/Disk : Using Connector "
        "Index value: %d as port.",
        static_cast<s32>(port));
    return port;
}

// The model decides the method, and the bitmap is read only when neither special case applies.
u32 PortOfDevice(u32 cid, const MR_PD_INFO& pd, WalkReading& walk) {
    const u32 model = ModelOf(FindController(cid).get());
    if (model == MODEL_WIDE_EXTERNAL_HBA) return PortOnWideAdapter(cid, pd, walk);
    if (SINGLE_PORT_DISK_MODELS.Contains(model)) return 0;
    const u8 bitmap = PortBitmapOf(cid, pd, walk);
    // Port 0 wins if the device has a phy on it, even when it also has others. An empty bitmap
    // counts as port 0 as well, so 1 means phys outside port 0 only.
    return bitmap == 0 || (bitmap & PHYS_OF_PORT_0) ? 0 : 1;
}

}  // namespace

u32 GetConnectedPortForEnclosure(u32 cid, u16 index, u32* port, u32* position, u16 deviceId) {
    // Both outputs get their defaults before anything can fail, so a caller that ignores the
    // status reads port 0 and NO_ENCLOSURE_ID.
    Deliver(port, 0);
    Deliver(position, NO_ENCLOSURE_ID);
    const OwnedSet controller = FindController(cid);
    if (!controller) return SS_STATUS_FAILED;
    const StoreList enclosures(controller.get(), SS_OBJ_ENCLOSURE);
    if (enclosures.status() != 0) return enclosures.status();

    const PropertyId indexProperty = IndexPropertyOf(controller.get());
    const u32 wanted = WantedEnclosureIndex(controller.get(), index, deviceId);
    for (const SDOConfig* enclosure : enclosures) {
        // An enclosure without the property never matches, as an empty optional differs from every
        // number.
        if (FindU32(enclosure, indexProperty) != wanted) continue;
        Deliver(port, U32OrZero(enclosure, SSPROP_CHANNEL_U32));
        Deliver(position, FindU32(enclosure, SSPROP_ENCLOSUREID_U32).value_or(NO_ENCLOSURE_ID));
        return port ? SS_STATUS_SUCCESS : SS_STATUS_FAILED;
    }
    return SS_STATUS_NOT_FOUND;
}

// Goes the other way from GetConnectedPortForEnclosure: from the device id to the index under
// which the enclosure is stored.
std::optional<u16> StoredEnclosureIndex(u32 cid, u16 deviceId) {
    const OwnedSet controller = FindController(cid);
    if (!controller) return std::nullopt;
    const PropertyId indexProperty = IndexPropertyOf(controller.get());
    for (const SDOConfig* enclosure : StoreList(controller.get(), SS_OBJ_ENCLOSURE)) {
        if (FindU32(enclosure, SSPROP_DEVICEID_U32) != deviceId) continue;
        // A match that carries no index does not end the search; the loop goes on to the next
        // enclosure.
        if (const std::optional<u32> index = FindU32(enclosure, indexProperty)) {
            return static_cast<u16>(*index);
        }
    }
    return std::nullopt;
}

u32 GetConnectedPortForAdisk(u32 cid, u32 deviceId, const MR_PD_INFO* pd, u32* port, u32* inVD) {
    // For a single lookup: the readings live only as long as this call. Callers that go through
    // many devices should pass their own WalkReading, so that it can be shared.
    WalkReading walk(cid);
    return GetConnectedPortForAdisk(cid, deviceId, pd, port, inVD, walk);
}

u32 GetConnectedPortForAdisk(u32 cid, u32 deviceId, const MR_PD_INFO* pd, u32* port, u32* inVD,
                             WalkReading& walk) {
    // The readings in `walk` belong to one controller. For another one the shorter overload makes
    // a fitting WalkReading and calls back here, where the numbers then agree.
    if (cid != walk.cid()) return GetConnectedPortForAdisk(cid, deviceId, pd, port, inVD);
    // Without fresh device data the answer comes from the stored disk, and only this way can the
    // lookup report SS_STATUS_NOT_FOUND.
    if (!pd) return PortOfStoredDisk(cid, deviceId, port, inVD);
    // An EPD counts as in use, just like a member of a virtual disk. From here on the status is
    // success even if no port was found; NO_PORT in `port` tells that.
    Deliver(inVD, pd->state.ddf.pdType.inVD || pd->properties.isEPD ? 1 : 0);
    Deliver(port, PortOfDevice(cid, *pd, walk));
    return SS_STATUS_SUCCESS;
}

}  // namespace sasmok
