// Models report a device's port as a bitmap of phys, as a reversed one, as a phy number or only
// through its paths. The rules here bring all of these to one bit for each of two connectors.

#include "platform/host/controller_masks.h"
#include "sasmok/core/log.h"
#include "sasmok/core/sasutil.h"
#include "sasmok/models/families.h"
#include "sasmok/models/properties.h"
#include "sasmok/properties/connectors.h"
#include "sasmok/properties/enclosures.h"
#include "sasmok/properties/walk_reading.h"

namespace sasmok {
namespace {

constexpr u8 kPort0 = 0x01;
constexpr u8 kPort1 = 0x10;
constexpr u8 kPhysPerPort = 4;

// PORT_KLUDGE_MODELS count backwards: these are connector 0's and connector 1's.
constexpr u8 kKludgeFirstPhys[] = {4, 0};
constexpr u8 kKludgeConnectorIndexes[] = {3, 2};

struct Controller {
    u32 id;
    u32 model;
    u32 attributes;
    bool multipathView;
    WalkReading* walk;  // never NULL

    bool Has(u32 bits) const { return (attributes & bits) == bits; }
};

u8 FromPhyNumber(const MR_PD_INFO& pd) {
    return pd.connectedPortBitmap < kPhysPerPort ? kPort0 : kPort1;
}

// The connector whose mark `value` is. With neither, the bitmap stays as reported.
u8 FromMark(const MR_PD_INFO& pd, u32 value, const u8 (&marks)[2]) {
    if (value == marks[0]) return kPort0;
    return value == marks[1] ? kPort1 : pd.connectedPortBitmap;
}

u8 FromKludgedPhy(const MR_PD_INFO& disk) {
    return FromMark(disk, disk.connectedPortBitmap, kKludgeFirstPhys);
}

u8 FromKludgedIndex(const MR_PD_INFO& enclosure) {
    return FromMark(enclosure, enclosure.enclConnectorIndex, kKludgeConnectorIndexes);
}

// None when the disk's enclosure is not stored.
std::optional<u8> FromEnclosureOf(u32 cid, const MR_PD_INFO& disk) {
    u32 port = 0;
    if (GetConnectedPortForEnclosure(cid, disk.enclDeviceId, &port, nullptr) != 0) {
        return std::nullopt;
    }
    return FromMark(disk, port, {0, 1});
}

bool IsBackplane(const Controller& controller, const MR_PD_INFO& pd) {
    bool isBackplane = false;
    if (pd.scsiDevType == SCSI_DEVICE_ENCLOSURE && pd.ref.deviceId != MR_PD_INVALID) {
        IsBackplaneEnclosureType(controller.id, pd.ref.deviceId, &isBackplane, *controller.walk);
    }
    return isBackplane;
}

// ---- From the device's paths

u8 IntegratedRaidBitmap(const Controller& controller, u8 reported) {
    if (controller.walk->ExpanderAttached() == 0) return kPort0;
    if (IR_SINGLE_PORT_MODELS.Contains(controller.model)) return kPort0;
    if (reported & PHYS_OF_PORT_0) return kPort1;
    return reported & PHYS_OF_PORT_1 ? kPort0 : reported;
}

// For when the connector list cannot be read.
u8 GetFallbackChannelOnMPCntrl(const Controller& controller, const MR_PD_INFO& pd) {
    if (controller.model != MODEL_EARLY_EXTERNAL_RAID) return FromPhyNumber(pd);
    if (controller.multipathView || HasTwoPaths(pd)) return kPort0;
    return pd.scsiDevType == SCSI_DEVICE_DISK ? FromKludgedPhy(pd) : FromKludgedIndex(pd);
}

std::optional<u8> FromPaths(const Controller& controller, const MR_PD_INFO& pd) {
    const u8 index = FirstConnectorIndex(pd);
    if (index >= MR_MAX_SAS_CONNECTORS) return std::nullopt;
    MR_SAS_CONNECTORS list;
    if (GetSASConnectorDetails(controller.id, &list, *controller.walk) != 0) {
        return GetFallbackChannelOnMPCntrl(controller, pd);
    }
    const bool shownOnFirst =
        pd.scsiDevType != SCSI_DEVICE_DISK && (controller.multipathView || HasTwoPaths(pd));
    if (shownOnFirst || SECOND_CONNECTOR_IS_ZERO_MODELS.Contains(controller.model)) return kPort0;
    return GetNumberFromConnectorName(list, index) == 0U ? kPort0 : kPort1;
}

// None when these rules do not settle it.
std::optional<u8> GetChannelOnMPCntrl(const Controller& controller, const MR_PD_INFO& pd) {
    if (MP_CHANNEL_IR_MODELS.Contains(controller.model)) {
        return IntegratedRaidBitmap(controller, pd.connectedPortBitmap);
    }
    if (!MP_CHANNEL_MODELS.Contains(controller.model)) {
        DebugPrint("SASMOK:GetChannelOnMPCntrl: controller is outside the channel rules");
        return std::nullopt;
    }
    if (!controller.Has(ATTRIB_CTRL_MORE_THAN_8_PHYS)) return pd.connectedPortBitmap;
    if (IsBackplane(controller, pd)) return kPort0;

    const bool isDisk = pd.scsiDevType == SCSI_DEVICE_DISK;
    if (!isDisk && pd.scsiDevType != SCSI_DEVICE_ENCLOSURE) return pd.connectedPortBitmap;
    if (!controller.Has(ATTRIB_CTRL_MULTIPATH | ATTRIB_CTRL_ENCLOSURE_ENUMERATION)) {
        DebugPrint("SASMOK:GetChannelOnMPCntrl: No multipath support and no encl enum supported");
        return std::nullopt;
    }
    if (isDisk && MP_ENCLOSURE_PORT_MODELS.Contains(controller.model)) {
        if (const std::optional<u8> bitmap = FromEnclosureOf(controller.id, pd)) return bitmap;
    }
    if (controller.model != MODEL_EARLY_EXTERNAL_RAID && controller.walk->ExpanderAttached() == 0) {
        return kPort0;
    }
    return FromPaths(controller, pd);
}

// ---- From the phy number

u8 ConvertDisk(const Controller& controller, const MR_PD_INFO& disk) {
    if (!controller.Has(ATTRIB_CTRL_ENCLOSURE_ENUMERATION)) return disk.connectedPortBitmap;
    if (disk.enclDeviceId == MR_PD_INVALID || !PORT_KLUDGE_MODELS.Contains(controller.model)) {
        return FromPhyNumber(disk);
    }
    return FromEnclosureOf(controller.id, disk).value_or(FromKludgedPhy(disk));
}

u8 ConvertKludgedEnclosure(const Controller& controller, const MR_PD_INFO& enclosure) {
    if (controller.multipathView || HasTwoPaths(enclosure)) return kPort0;
    const std::optional<u32> number =
        ReadConnectorNumber(controller.id, enclosure.enclConnectorIndex, *controller.walk);
    if (!number) return FromKludgedIndex(enclosure);
    return *number == 0 ? kPort0 : kPort1;
}

u8 ConvertEnclosure(const Controller& controller, const MR_PD_INFO& enclosure) {
    if (enclosure.ref.deviceId == MR_PD_INVALID) return 0;
    if (IsBackplane(controller, enclosure)) return kPort0;
    if (!controller.Has(ATTRIB_CTRL_ENCLOSURE_ENUMERATION)) return enclosure.connectedPortBitmap;
    if (!PORT_KLUDGE_MODELS.Contains(controller.model)) return FromPhyNumber(enclosure);
    return ConvertKludgedEnclosure(controller, enclosure);
}

u8 ConvertMoreThanEightPhysToBitmap(const Controller& controller, const MR_PD_INFO& pd) {
    if (controller.Has(ATTRIB_CTRL_MORE_THAN_8_PHYS)) {
        if (pd.scsiDevType == SCSI_DEVICE_DISK) return ConvertDisk(controller, pd);
        if (pd.scsiDevType == SCSI_DEVICE_ENCLOSURE) return ConvertEnclosure(controller, pd);
    }
    return pd.connectedPortBitmap;
}

}  // namespace

u8 PortBitmapOf(u32 cid, const MR_PD_INFO& pd) {
    WalkReading walk(cid);
    return PortBitmapOf(cid, pd, walk);
}

u8 PortBitmapOf(u32 cid, const MR_PD_INFO& pd, WalkReading& walk) {
    if (cid != walk.cid()) return PortBitmapOf(cid, pd);
    const OwnedSet stored = FindController(cid);
    if (!stored) return pd.connectedPortBitmap;
    const u32 changeMask = U32OrZero(stored.get(), SSPROP_CTRL_METHOD_MASK_U32);
    const Controller controller{.id = cid,
                                .model = ModelOf(stored.get()),
                                .attributes = U32OrZero(stored.get(), SSPROP_ATTRIBUTES_MASK_U32),
                                .multipathView = (changeMask & CTRL_CHANGE_MULTIPATH_VIEW_ON) != 0,
                                .walk = &walk};
    if (const std::optional<u8> bitmap = GetChannelOnMPCntrl(controller, pd)) return *bitmap;
    return ConvertMoreThanEightPhysToBitmap(controller, pd);
}

}  // namespace sasmok
