// What kind of disk it is, and where it sits.
#include "platform/host/codes.h"
#include "sasmok/core/log.h"
#include "sasmok/models/properties.h"
#include "sasmok/properties/config_queries.h"
#include "sasmok/properties/connectors.h"
#include "sasmok/properties/device_values.h"
#include "sasmok/properties/disk_reading.h"
#include "sasmok/properties/drive_identity.h"
#include "sasmok/sasmok.h"

namespace sasmok {
namespace {

// The value is published even when it is 0. A failure to add it is only logged, and the rest of
// the description goes on.
void DescribeProtectionInformation(DiskReading& disk) {
    const u32 capable = disk.facts.info.properties.piEligible;
    if (TryPutU32(disk.set, SSPROP_PD_PI_CAPABLE_U32, capable)) {
        DebugPrint("SASMOK:GetAdiskProps: Added Pdisk PI capable (=%u) property", capable);
    } else {
        DebugPrint("SASMOK:GetAdiskProps: Adding Pdisk PI capable property failed");
    }
}

void LogRole(const DiskFacts& facts) {
    const MR_PD_DDF_TYPE& type = facts.type();
    const MR_PD_ALLOWED_OPS& allowed = facts.info.allowedOps;
    DebugPrint(
        "SASMOK:GetAdiskProps: inVD=%d isForeign=%d intf=%d makeSpare=%d startCopyBack=%d "
        "reprovision=%d",
        type.inVD, type.isForeign, type.intf, allowed.makeSpare, allowed.startCopyBack,
        allowed.reprovision);
    DebugPrint("SASMOK:GetAdiskProps: Setting HOT SPARE INFO");
    DebugPrint(type.isSpare ? "SASMOK:GetAdiskProps: DHS" : "SASMOK:GetAdiskProps: Remove DHS");
    DebugPrint(type.isGlobalSpare ? "SASMOK:GetAdiskProps: GHS"
                                  : "SASMOK:GetAdiskProps: Remove GHS");
}

// A code that PublishedSpeed does not know leaves the property out, so a missing speed means
// unknown. MR_PD_SPEED_6G, for example, puts 6144.
void PutSpeed(DiskReading& disk, PropertyId id, u8 code) {
    if (const std::optional<u32> speed = PublishedSpeed(code)) PutU32(disk.set, id, *speed);
}

void DescribePcieLink(DiskReading& disk) {
    const MR_PD_INFO& info = disk.facts.info;
    // Unlike a speed, an unknown width is still published, as 0.
    PutU32(disk.set, SSPROP_PCIE_MAX_LINK_WIDTH_U32, LaneCount(info.maxWidth));
    PutU32(disk.set, SSPROP_PCIE_NEGOTIATED_LINK_WIDTH_U32, LaneCount(info.negotiatedWidth));
    PutU32(disk.set, SSPROP_PCIE_LINK_INFO_U32, 1);
}

void DescribeAddress(DiskReading& disk) {
    if (disk.busProtocol == 0) return;
    const std::string address = SasAddressOf(disk.facts.info);
    // A PCIe device gets only the second property. FindSameDrive matches stored disks by the
    // first, so this step gives it nothing to match a PCIe drive with. An address that was not
    // found is put as an empty string.
    if (disk.busProtocol != SS_BUS_PCIE) PutString(disk.set, SSPROP_SAS_ADDRESS_STRING, address);
    PutString(disk.set, SSPROP_PD_SAS_ADDRESS_STRING, address);
}

// What the firmware takes the SSD for decides which list counts. If it says hard disk, the model
// must be listed as supporting SATA SSDs; otherwise the model must be listed as rejecting them. A
// model on neither list therefore rejects the drive in the first case and accepts it in the
// second.
bool RejectsSataSsd(const DiskFacts& facts) {
    if (facts.info.mediaType == MR_PD_MEDIA_HDD) {
        return !MODELS_SATA_SSD_SUPPORTED.Contains(facts.model);
    }
    return MODELS_SATA_SSD_REJECTED.Contains(facts.model);
}

// The connector is 0 after a failure.
u32 FindConnectorOfEnclosure(const DiskReading& disk, u16 index, u32* connector) {
    const u32 status = GetConnectedPortForEnclosure(disk.address.ctrlId, index, connector, nullptr);
    if (status != SS_STATUS_SUCCESS) {
        DebugPrint("SASMOK:GetAdiskProps: GetConnectedPortForEnclosure returned rc = %u", status);
        *connector = 0;
    }
    return status;
}

void PutDiskKeys(SDOConfig* set, bool inEnclosure) {
    if (inEnclosure) {
        PutKeyList(set, ENCLOSED_DISK_KEYS);
    } else {
        PutKeyList(set, DIRECT_DEVICE_KEYS);
    }
}

}  // namespace

void DescribeInterface(DiskReading& disk) {
    const MR_PD_INFO& info = disk.facts.info;
    DescribeProtectionInformation(disk);
    LogRole(disk.facts);
    // The flag is only raised here, so one such disk is enough to set it, and later disks without
    // the property leave it set.
    if (info.properties.isEPD) cache->isEPDFlag = true;
    PutSpeed(disk, SSPROP_DEVICE_SPEED_U32, info.deviceSpeed);
    PutSpeed(disk, SSPROP_LINK_SPEED_U32, info.linkSpeed);

    if (info.satBridgeExists) {
        DebugPrint(
            "SASMOK:GetAdiskProps: satabridge exists behind a SATA drive. so make this a SATA");
    }
    // This has to be stored before the address and link steps below and before DescribeMedia,
    // which all branch on it.
    disk.busProtocol = BusProtocolOf(info);
    PutU32(disk.set, SSPROP_BUS_PROTOCOL_U32, disk.busProtocol);
    DescribeAddress(disk);
    if (disk.busProtocol == SS_BUS_PCIE) DescribePcieLink(disk);
}

// Older firmware takes a SATA SSD for a hard disk, so the drive is asked as well.
void DescribeMedia(DiskReading& disk) {
    disk.mediaType = MediaTypeOf(disk.facts.info);
    if (disk.busProtocol == SS_BUS_SATA &&
        IsSATASSDDisk(disk.address.deviceId, disk.address.ctrlId) == SS_STATUS_SUCCESS) {
        disk.mediaType = SS_MEDIA_SSD;
        // RejectsSataSsd looks at the media type in the firmware record, not at the one just
        // corrected above. That is how it can still tell that the firmware took the drive for a
        // hard disk.
        disk.facts.unsupportedSsd = RejectsSataSsd(disk.facts);
    }
    if (disk.facts.unsupportedSsd)
        DebugPrint("SASMOK:GetAdiskProps: looks like this is of SSD type");
    PutU32(disk.set, SSPROP_MEDIA_TYPE_U32, disk.mediaType);
}

// Looks for the disk's own connector first and for its enclosure's second. The status returned is
// that of the last attempt, so a disk found only through its enclosure counts as a success. When
// both fail, connector 0 is published and the slot and keys are still put.
u32 DescribePlace(DiskReading& disk) {
    const MR_PD_INFO& info = disk.facts.info;
    u32 connector = 0;
    u32 status = GetConnectedPortForAdisk(disk.address.ctrlId, disk.address.deviceId, &info,
                                          &connector, nullptr, *disk.walk);
    if (status != SS_STATUS_SUCCESS)
        status = FindConnectorOfEnclosure(disk, info.enclIndex, &connector);
    PutU32(disk.set, SSPROP_CHANNEL_U32, connector);
    PutU32(disk.set, SSPROP_SLOT_U32, info.slotNumber);
    PutDiskKeys(disk.set, disk.facts.InEnclosure());
    return status;
}

// Works from the enclosure properties already in the set instead of the firmware record. An empty
// result means that no connector was asked for, which differs from a query that failed.
std::optional<u32> GuessPlace(DiskReading& disk) {
    const bool inEnclosure = Has(disk.set, SSPROP_ENCLOSUREID_U32);
    const std::optional<u32> index = FindU32(disk.set, SSPROP_ENCLOSURE_INDEX_U32);
    u32 connector = 0;
    std::optional<u32> status;
    if (inEnclosure && index)
        status = FindConnectorOfEnclosure(disk, static_cast<u16>(*index), &connector);
    // A multipath view publishes connector 0 even when the query found one, but the caller still
    // gets the status of that query.
    PutU32(disk.set, SSPROP_CHANNEL_U32, disk.multipathView ? 0 : connector);
    PutDiskKeys(disk.set, inEnclosure);
    return status;
}

void ReportUnsupportedSsd(const DiskReading& disk) {
    if (!disk.facts.unsupportedSsd || !disk.facts.reportsAlertsOnStart) return;
    DebugPrint(
        "SASMOK:GetAdiskProps: looks like thesre disk of type SSD on a unsupported controller");
    PostStartupAlert(disk, SS_ALERT_SSD_NOT_SUPPORTED);
}

void DescribeSecurity(DiskReading& disk) {
    const MR_PD_INFO& info = disk.facts.info;
    // The property is put only when it is 1, so its absence stands for not capable or not enabled
    // for this reading.
    if (disk.cryptoErase && info.properties.ISECapable) PutU32(disk.set, SSPROP_ISE_CAPABLE_U32, 1);
    if (!disk.facts.SelfEncrypting()) return;
    const u32 fdeType = info.security.fdeType;
    DebugPrint("SASMOK: GetAdiskProps: SED fdeType = %u", fdeType);
    PutU32(disk.set, SSPROP_FDE_TYPE_U32, fdeType);
}

// Two later steps depend on this: DescribePower reads controllerInfoRead, and AskAboutJbod reads
// jbodSupported. After a failed read, jbodSupported keeps its earlier value.
void ReadControllerInfo(DiskReading& disk) {
    disk.controllerInfoRead = disk.walk->ReadControllerInfo() == MFI_STAT_OK;
    if (disk.controllerInfoRead) {
        disk.facts.jbodSupported = disk.walk->ControllerInfo().adapterOperations2.supportJBOD;
    } else {
        DebugPrint("SASMOK:GetAdiskProps(), not able to get details from from MR_CTRL_INFO");
    }
}

// Needs the media type from DescribeMedia and the result of ReadControllerInfo, so both have to
// run first.
void DescribePower(DiskReading& disk) {
    if (disk.mediaType != SS_MEDIA_HDD || !MODELS_HDD_POWER_STATE.Contains(disk.facts.model))
        return;
    const MR_PD_INFO& info = disk.facts.info;
    // The power state comes from the disk's own record, yet it is published only if the
    // controller's record could be read. The T10 property below is put either way.
    if (disk.controllerInfoRead) {
        DebugPrint("SASMOK:GetAdiskProps: Adding POWER STATE=%d", info.powerState);
        PutU32(disk.set, SSPROP_POWER_STATE_U32, info.powerState);
    }
    const bool t10 = info.allowedOps.T10PowerModeSupported;
    DebugPrint("SASMOK:GetAdiskProps: Adding T10POWERMODESUPPORTED=%d", t10);
    PutU32(disk.set, SSPROP_T10POWERMODESUPPORTED_U32, t10);
}

}  // namespace sasmok
