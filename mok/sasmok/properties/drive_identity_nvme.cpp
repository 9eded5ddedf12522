// The identity of an NVMe drive. Its TRID is known to the platform, not to the drive.

#include "sasmok/core/log.h"
#include "sasmok/core/property_sets.h"
#include "sasmok/core/text.h"
#include "sasmok/properties/drive_identity.h"
#include "sasmok/properties/nvme.h"
#include "sasmok/properties/passthrough.h"

namespace sasmok {
namespace {

struct PciVendor {
    u16 id;
    const char* name;
};

constexpr PciVendor kPciVendors[] = {
    {0x144D, "Samsung"},
    {0x1179, "Toshiba"},
    {0x1E0F, "Kioxia"},
    {0x8086, "Intel"},
};

const char* VendorName(u16 id) {
    const auto* vendor = std::ranges::find(kPciVendors, id, &PciVendor::id);
    return vendor != std::end(kPciVendors) ? vendor->name : "Unknown";
}

void PublishTrid(SDOConfig* disk, u32 enclosureId) {
    const std::optional<u32> slot = FindU32(disk, SSPROP_SLOT_U32);
    std::string trid;
    if (!slot) {
        DebugPrint("SASMOK:Get_NVMEdisk_FRUInfo: Get slot ID failed");
    } else if (GetPCIPartNumber(enclosureId, *slot, &trid) != SS_STATUS_SUCCESS) {
        DebugPrint(
            "SASMOK:Get_NVMEdisk_FRUInfo: GetPCIPartNumber function failed to get Part Number.");
    } else {
        PutString(disk, SSPROP_TRID_STRING, trid);
    }
}

}  // namespace

u32 Get_NVMEdisk_FRUInfo(SDOConfig* pArrayDisk) {
    const std::optional<DeviceAddress> drive = AddressOf(__func__, pArrayDisk);
    const std::optional<u32> enclosureId = FindU32(pArrayDisk, SSPROP_ENCLOSUREID_U32);
    if (!drive || !enclosureId) return LogExit(__func__, SS_STATUS_NOT_FOUND);

    NVME_IDENTIFY_CONTROLLER identity;
    const u32 status = GetNvmeIdentifyBuffer(drive->ctrlId, drive->deviceId, &identity);
    if (status != SS_STATUS_SUCCESS) return LogExit(__func__, status);

    PutU32(pArrayDisk, SSPROP_PCI_VENDOR_ID_U32, identity.vendorId);
    PutString(pArrayDisk, SSPROP_VENDOR_STRING, VendorName(identity.vendorId));
    PutString(pArrayDisk, SSPROP_SERIAL_NUMBER_STRING,
              WithoutOuterWhiteSpace(FixedText(identity.serial)));
    PublishTrid(pArrayDisk, *enclosureId);
    PutString(pArrayDisk, SSPROP_PRODUCT_ID_STRING, FixedText(identity.model));
    PutString(pArrayDisk, SSPROP_FIRMWARE_REVISION_STRING, FixedText(identity.revision));
    // The host takes this one in two bytes, whatever its type says.
    PutRaw(pArrayDisk, SSPROP_PCI_SUBSYSTEM_VENDOR_ID_U32, SDO_TYPE_U32,
           BytesOf(identity.subsystemVendorId));
    return SS_STATUS_SUCCESS;
}

}  // namespace sasmok
