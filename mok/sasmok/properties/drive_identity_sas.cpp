// The identity of a SAS drive: from the maker's page, or failing that from the standard INQUIRY.

#include "platform/storelib/physical_disk.h"
#include "sasmok/core/byte_order.h"
#include "sasmok/core/log.h"
#include "sasmok/core/property_sets.h"
#include "sasmok/core/text.h"
#include "sasmok/properties/drive_identity.h"
#include "sasmok/properties/passthrough.h"

namespace sasmok {
namespace {

constexpr u16 kMakerPageAllocation = 0x11D;  // reaches just past the TRID

struct MakerPageBuffer {
    _ZARN_UVPD_DC page;
    u8 unused[512 - sizeof page];
};

// What becomes of a text with characters outside ASCII.
enum class NonAscii { Kept, Removed, Withheld };

struct Field {
    PropertyId id;
    std::span<const char> text;
    const char* name;  // for the log
    NonAscii nonAscii = NonAscii::Kept;
};

void Publish(SDOConfig* disk, PropertyId id, std::span<const char> field,
             NonAscii nonAscii = NonAscii::Kept) {
    const std::string text = WithoutOuterBlanks(FixedText(field));
    const std::string ascii = WithoutNonAscii(text);
    if (nonAscii == NonAscii::Withheld && ascii != text) return;
    PutString(disk, id, nonAscii == NonAscii::Removed ? ascii : text);
}

bool IsUnfilled(std::span<const char> field) {
    return field.front() == '\0' || std::ranges::all_of(field, [](char c) { return c == ' '; });
}

u32 PublishMakerPage(SDOConfig* disk, const _ZARN_UVPD_DC& page) {
    const Field fields[] = {
        {SSPROP_TRID_STRING, page.trid, "ZARN TRID", NonAscii::Withheld},
        {SSPROP_VENDOR_STRING, page.vendor, "Vendor String", NonAscii::Removed},
        {SSPROP_SERIAL_NUMBER_STRING, page.serialNum, "Serial number"},
        {SSPROP_FIRMWARE_REVISION_STRING, page.FirmwareRev, "Firmware Version"},
        {SSPROP_PRODUCT_ID_STRING, page.productid, "Product ID"},
        {SSPROP_PRODUCT_VENDOR_STRING, page.diskMediaVend, "Product Vendor", NonAscii::Removed},
        {SSPROP_MANUFACTURE_DAY_STRING, page.manufDay, "Manufacture Day"},
        {SSPROP_MANUFACTURE_WEEK_STRING, page.manufWeek, "Manufacture Week"},
        {SSPROP_MANUFACTURE_YEAR_STRING, page.manufYear, "Manufacture Year"},
    };
    u32 status = SS_STATUS_SUCCESS;
    for (const Field& field : fields) {
        if (IsUnfilled(field.text)) {
            DebugPrint("SASMOK:Get_SASdisk_FRUInfo: Exiting with failed.unable to Get %s.",
                       field.name);
            status = SS_STATUS_FAILED;
        } else {
            Publish(disk, field.id, field.text, field.nonAscii);
        }
    }
    return status;
}

u32 ReadMakerPage(DeviceAddress drive, MakerPageBuffer* buffer) {
    const SCSI_PAGE_CDB cdb{.opcode = SCSI_INQUIRY,
                            .pageCodeValid = 1,
                            .pageCode = SCSI_VPD_MAKER_PAGE,
                            .allocationLength = swap_uint16(kMakerPageAllocation)};
    return SendScsi(drive, {.cdb = BytesOf(cdb)}, BytesOf(*buffer)).status;
}

u32 PublishStandardInquiry(SDOConfig* disk, DeviceAddress drive) {
    SCSI_INQUIRY_DATA inquiry{};
    const SCSI_PAGE_CDB cdb{.opcode = SCSI_INQUIRY,
                            .allocationLength = swap_uint16(sizeof inquiry)};
    const ScsiOutcome outcome =
        SendScsi(drive, {.cdb = BytesOf(cdb), .direction = SL_DIR_BOTH}, BytesOf(inquiry));
    if (outcome.status != MFI_STAT_OK) {
        DebugPrint("SASMOK:Get_SASdisk_FRUInfo: Bad SCSI status, %x", outcome.scsiStatus);
        return SS_STATUS_FAILED;
    }
    Publish(disk, SSPROP_VENDOR_STRING, inquiry.vendor, NonAscii::Removed);
    Publish(disk, SSPROP_PRODUCT_VENDOR_STRING, inquiry.vendor, NonAscii::Removed);
    Publish(disk, SSPROP_FIRMWARE_REVISION_STRING, inquiry.revision);
    Publish(disk, SSPROP_PRODUCT_ID_STRING, inquiry.product);
    Publish(disk, SSPROP_SERIAL_NUMBER_STRING, inquiry.serial);
    return SS_STATUS_SUCCESS;
}

}  // namespace

u32 Get_SASdisk_FRUInfo(SDOConfig* pArrayDisk) {
    const std::optional<DeviceAddress> drive = AddressOf(__func__, pArrayDisk);
    if (!drive) return SS_STATUS_NOT_FOUND;

    MakerPageBuffer buffer{};
    const u32 status = ReadMakerPage(*drive, &buffer);
    if (status == MFI_STAT_OK) return PublishMakerPage(pArrayDisk, buffer.page);
    if (status == SS_STATUS_NO_MEMORY) {
        DebugPrint("SASMOK:Get_SASdisk_FRUInfo: memory allocation failure");
        return SS_STATUS_FAILED;
    }
    DebugPrint("SASMOK:Get_SASdisk_FRUInfo:'SL_SCSI_PASSTHRU' Storlib call failed.");
    DebugPrint("SASMOK:Get_SASdisk_FRUInfo: Using standard Inquiry information");
    return PublishStandardInquiry(pArrayDisk, *drive);
}

}  // namespace sasmok
