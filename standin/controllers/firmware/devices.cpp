// The device list, and the firmware's record of each device.
#include "standin/controllers/firmware/devices.h"

#include <algorithm>

#include "standin/controllers/firmware/requests.h"
#include "standin/controllers/model/text.h"

namespace standin {
namespace {

// Enclosures sit in no slot themselves, and this value says so in their list entries.
constexpr u8 kNoSlot = 0xFF;

// What drives and enclosures have in common: their place, as the list gives it, and their paths.
struct Location {
    MR_PD_ADDRESS address;
    Paths paths;
};

// The list entry shows one connector, that of the first path, but takes over all SAS addresses.
// The complete paths are kept beside it because InfoAt reports every connector.
Location Locate(MR_PD_ADDRESS address, const Paths& paths) {
    address.connectorIndex = paths.connectors[0];
    std::ranges::copy(paths.sasAddresses, address.sasAddr);
    return {address, paths};
}

// An enclosure names itself as its own enclosure, so a reader of the list can group it with the
// drives that carry the same enclDeviceId.
Location Locate(const Controller& controller, const Enclosure& enclosure) {
    return Locate({.deviceId = enclosure.deviceId,
                   .enclDeviceId = enclosure.deviceId,
                   .enclIndex = enclosure.index,
                   .slotNumber = kNoSlot,
                   .scsiDevType = enclosure.scsiType},
                  PathsOf(controller, enclosure));
}

Location Locate(const Controller& controller, const Drive& drive) {
    // A drive may have no enclosure that the controller knows. The index is then MR_ENCL_NONE,
    // while enclDeviceId still repeats what the drive holds.
    const Enclosure* enclosure = FindEnclosure(controller, drive.enclosure);
    return Locate({.deviceId = drive.deviceId,
                   .enclDeviceId = drive.enclosure,
                   .enclIndex = enclosure ? enclosure->index : MR_ENCL_NONE,
                   .slotNumber = drive.slot,
                   .scsiDevType = drive.scsiType},
                  PathsOf(controller, drive));
}

// Enclosures come first and drives after them, each group in the controller's own order.
u32 GetList(Exchange& x) {
    std::vector<MR_PD_ADDRESS> entries;
    for (const Enclosure& enclosure : x.controller.enclosures) {
        entries.push_back(Locate(x.controller, enclosure).address);
    }
    for (const Drive& drive : x.controller.drives) {
        entries.push_back(Locate(x.controller, drive).address);
    }
    const u32 count = entries.size();
    // The size covers the header and all entries, whatever room the caller gave. One enclosure and
    // eight drives make a count of 9 and a size of the header plus 9 entries.
    const u32 size = sizeof(MR_PD_LIST) + count * sizeof(MR_PD_ADDRESS);
    return AnswerBytes(x.data, Joined(MR_PD_LIST{size, count}, entries));
}

// The record starts zeroed, and both InfoOf functions build on it, so a field that neither sets
// reads as 0. Place and paths come from the same Location as the list entry, which keeps the two
// answers consistent.
MR_PD_INFO InfoAt(const Location& location) {
    MR_PD_INFO info{};
    info.ref.deviceId = location.address.deviceId;
    info.scsiDevType = location.address.scsiDevType;
    info.enclDeviceId = location.address.enclDeviceId;
    info.enclIndex = location.address.enclIndex;
    info.slotNumber = location.address.slotNumber;
    info.enclConnectorIndex = location.address.connectorIndex;
    info.connectedPortBitmap = location.paths.portBitmap;
    info.pathInfo.count = location.paths.count;
    std::ranges::copy(location.paths.connectors, info.pathInfo.connectorIndex);
    std::ranges::copy(location.paths.sasAddresses, info.pathInfo.sasAddr);
    return info;
}

// An enclosure gets only its place, interface and inquiry text. It has no sequence number, state
// or role, so those fields remain zero.
MR_PD_INFO InfoOf(const Controller& controller, const Enclosure& enclosure) {
    MR_PD_INFO info = InfoAt(Locate(controller, enclosure));
    info.state.ddf.pdType.intf = MR_PD_INTERFACE_SAS;
    SetText(info.inquiryData.vendor, enclosure.vendor, ' ');
    SetText(info.inquiryData.product, enclosure.productId, ' ');
    SetText(info.inquiryData.revision, enclosure.revision, ' ');
    return info;
}

void AddIdentity(MR_PD_INFO& info, const Drive& drive) {
    SetText(info.inquiryData.vendor, drive.identity.vendor, ' ');
    SetText(info.inquiryData.product, drive.identity.model, ' ');
    SetText(info.inquiryData.revision, drive.identity.revision, ' ');
    SetText(info.inquiryData.serial, drive.identity.serial, ' ');
    // Without a bridge the flag and the bridge texts keep the zeros from InfoAt, so a reader can
    // tell a direct drive from a bridged one by satBridgeExists.
    if (!drive.bridge) return;
    info.satBridgeExists = 1;
    SetText(info.bridgeVendor, drive.bridge->vendor, ' ');
    SetText(info.bridgeProductIdentification, drive.bridge->product, ' ');
    SetText(info.bridgeProductRevisionLevel, drive.bridge->revision, ' ');
}

void AddHardware(MR_PD_INFO& info, const Drive& drive) {
    info.state.ddf.pdType.intf = drive.interface;
    // A drive may report another medium than it has, and the reported one wins here.
    // AllowedOperations goes by the actual medium instead, so the two can differ for the same
    // drive.
    info.mediaType = drive.reportedMedia.value_or(drive.media);
    info.coercedSize = drive.Blocks();
    info.userDataBlockSize = drive.blockSize;
    info.deviceSpeed = drive.deviceSpeed;
    info.linkSpeed = drive.linkSpeed;
    info.maxWidth = drive.maxWidth;
    info.negotiatedWidth = drive.negotiatedWidth;
    info.properties.piEligible = drive.piEligible;
    info.properties.ISECapable = drive.ISECapable;
}

void AddCondition(MR_PD_INFO& info, const Drive& drive) {
    // This completes the reference whose device id InfoAt has set. The number matters to callers:
    // IsCurrent in creation.cpp compares the one sent back in a request with the drive's own.
    info.ref.seqNum = drive.seqNum;
    info.fwState = drive.state;
    info.state.ddf.pdType.isForeign = drive.foreign;
    info.predFailCount = drive.health.predictedFailures;
    info.notSupported = drive.notSupported;
    info.notCertified = drive.notCertified;
    info.disabledForRemoval = drive.disabledForRemoval;
    info.unusableInCurrentConfig = drive.unusableInCurrentConfig;
    info.badBlockTableFull = drive.badBlockTableFull;
    info.powerState = drive.powerState;
    info.security = drive.security;
    info.progInfo = drive.progress;
    info.copyBackPartnerId = drive.copybackPartner;
}

// A drive belongs to at most one array found by ArrayOf, yet several logical drives may share that
// array; the first in configuration order stands for them all. A drive in no array gives a null
// pointer.
const LogicalDrive* FirstLogicalDriveOn(const Configuration& configuration, const Drive& drive) {
    const Array* array = ArrayOf(configuration, drive.deviceId);
    for (const LogicalDrive& logicalDrive : configuration.logicalDrives) {
        if (array && LiesOn(logicalDrive, array->ref)) return &logicalDrive;
    }
    return nullptr;
}

// Both roles are looked up on their own, and a drive with neither keeps all of these marks at
// zero.
void AddRole(MR_PD_INFO& info, const Configuration& configuration, const Drive& drive) {
    MR_PD_DDF_TYPE& type = info.state.ddf.pdType;
    if (const LogicalDrive* owner = FirstLogicalDriveOn(configuration, drive)) {
        info.properties.isEPD = owner->config.params.characteristics.isEPD;
        // A member is marked as in a virtual drive only if its logical drive is not an EPD one, so
        // exactly one of the two marks is set for a drive that has an owner.
        type.inVD = !info.properties.isEPD;
    }
    if (const Spare* spare = FindSpare(configuration, drive.deviceId)) {
        // A spare with no arrays listed serves all of them and is global. One with arrays listed
        // is dedicated to those, so exactly one of the two marks is set.
        type.isGlobalSpare = spare->arrays.empty();
        type.isSpare = !spare->arrays.empty();
    }
}

// Copyback needs a drive in use on an optimal logical drive and a controller with revertible hot
// spares. For a shared array, only the state of the first logical drive counts.
bool CanBeReplaced(const Controller& controller, const Drive& drive) {
    const LogicalDrive* owner = FirstLogicalDriveOn(controller.configuration, drive);
    return owner && owner->config.params.state == MR_LD_STATE_OPTIMAL &&
           controller.info.adapterOperations.revertibleHotSpares;
}

MR_PD_ALLOWED_OPS AllowedOperations(const Controller& controller, const Drive& drive) {
    // Plain adapters and devices other than disks allow nothing, so every bit is zero.
    if (controller.kind == ControllerKind::Adapter || drive.scsiType != SCSI_DEVICE_DISK) return {};
    const auto& supported = controller.info.adapterOperations2;
    const bool unconfigured = drive.state == MR_PD_STATE_UNCONFIGURED_GOOD;
    // Spare and system use demand a drive that is neither foreign nor unsupported. Reprovisioning
    // and secure erase below need only the unconfigured state, so a foreign drive can still be
    // offered those.
    const bool ready = unconfigured && !drive.foreign && !drive.notSupported;
    return {
        .makeSpare = ready,
        .makeSystem = ready && supported.supportJBOD && controller.defaults.enableJBOD,
        .startCopyBack = CanBeReplaced(controller, drive),
        .reprovision = unconfigured && drive.security.fdeCapable,
        .startSecureEraseNonSED = unconfigured && drive.ISECapable,
        .T10PowerModeSupported = drive.media == MR_PD_MEDIA_HDD && supported.supportT10PowerState,
    };
}

MR_PD_INFO InfoOf(const Controller& controller, const Drive& drive) {
    MR_PD_INFO info = InfoAt(Locate(controller, drive));
    AddIdentity(info, drive);
    AddHardware(info, drive);
    AddCondition(info, drive);
    AddRole(info, controller.configuration, drive);
    // The public function is called, not AllowedOperations, so that a set fixed on the drive shows
    // up here just as it does for other commands.
    info.allowedOps = AllowedOperationsOf(controller, drive);
    return info;
}

// Drives are searched before enclosures, so a device id carried by both would yield the drive.
u32 GetInfo(Exchange& x) {
    const u16 deviceId = x.request.pdRef.deviceId;
    if (const Drive* drive = FindDrive(x.controller, deviceId)) {
        return Answer(x.data, InfoOf(x.controller, *drive));
    }
    if (const Enclosure* enclosure = FindEnclosure(x.controller, deviceId)) {
        return Answer(x.data, InfoOf(x.controller, *enclosure));
    }
    return MFI_STAT_DEVICE_NOT_FOUND;
}

// The list grows with the number of devices, so its row takes any size, while the record of one
// device has a fixed length.
constexpr RequestRow kRows[] = {
    {SL_GET_PD_LIST, ANY_SIZE, GetList},
    {SL_GET_PD_INFO, EXACTLY<MR_PD_INFO>, GetInfo},
};

}  // namespace

// A set stored on the drive replaces the computed one as a whole; the two are not merged. The
// computed set is worked out in either case, as value_or takes it as an argument.
MR_PD_ALLOWED_OPS AllowedOperationsOf(const Controller& controller, const Drive& drive) {
    return drive.allowedOps.value_or(AllowedOperations(controller, drive));
}

RequestRows DeviceRequests() { return kRows; }

}  // namespace standin
