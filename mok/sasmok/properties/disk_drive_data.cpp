// What is read from the drive itself rather than from the controller.
#include "platform/host/disk_masks.h"
#include "sasmok/core/log.h"
#include "sasmok/core/sasutil.h"
#include "sasmok/core/text.h"
#include "sasmok/models/properties.h"
#include "sasmok/properties/disk_reading.h"
#include "sasmok/properties/drive_health.h"
#include "sasmok/properties/drive_identity.h"
#include "sasmok/properties/nvme.h"

namespace sasmok {
namespace {

constexpr u32 kDaysBetweenLifeChecks = 7;
constexpr u32 kIdentityRead = 1;  // SSPROP_FRU_READ_FLAG_U32; a removal resets it

constexpr PropertyId kIdentity[] = {
    SSPROP_TRID_STRING,
    SSPROP_VENDOR_STRING,
    SSPROP_PRODUCT_VENDOR_STRING,
    SSPROP_SERIAL_NUMBER_STRING,
    SSPROP_FIRMWARE_REVISION_STRING,
    SSPROP_PRODUCT_ID_STRING,
    SSPROP_MANUFACTURE_DAY_STRING,
    SSPROP_MANUFACTURE_WEEK_STRING,
    SSPROP_MANUFACTURE_YEAR_STRING,
};

u64 StateOf(const DiskReading& disk) { return U64OrZero(disk.set, SSPROP_STATE_U64); }
bool Failed(const DiskReading& disk) { return (StateOf(disk) & SS_STATE_FAILED) != 0; }

std::string Trimmed(std::span<const char> field) { return WithoutOuterBlanks(FixedText(field)); }

// The stored disk with the same SAS address. Without an address, nothing shows that it is the same.
OwnedSet FindSameDrive(DiskReading& disk) {
    const std::string address = FindString(disk.set, SSPROP_SAS_ADDRESS_STRING).value_or("");
    DebugPrint("SASMOK: GetAdiskProps: Passed SAS Address: %s", address.c_str());
    OwnedSet stored;
    if (!address.empty()) disk.Stored().GetAdiskObjectFromSASAddr(address, &stored);
    return stored;
}

void LogIdentityRead(const SDOConfig* stored) {
    const std::optional<u32> mark = FindU32(stored, SSPROP_FRU_READ_FLAG_U32);
    const int flag = static_cast<int>(mark.value_or(0));
    if (!stored) {
        DebugPrint(
            "SASMOK:GetAdiskProps: sasGetAdiskFRUInfo call made fom here3 and frucallflag = %d",
            flag);
    } else if (!mark) {
        DebugPrint(
            "SASMOK:GetAdiskProps: sasGetAdiskFRUInfo call made fom here2 and frucallflag = %d",
            flag);
    } else {
        DebugPrint(
            "SASMOK:GetAdiskProps: sasGetAdiskFRUInfo call made fom here1 and frucallflag = %d",
            flag);
    }
}

void PutVendor(DiskReading& disk, std::string_view vendor) {
    PutString(disk.set, SSPROP_PRODUCT_VENDOR_STRING, vendor);
    PutString(disk.set, SSPROP_VENDOR_STRING, vendor);
}

// The controller keeps the answer to an INQUIRY of its own. It stands in for a drive that gave no
// vendor, and keeps a SAS drive's revision current after the drive itself is no longer asked.
void FallBackOnInquiry(DiskReading& disk, bool readFailed) {
    DebugPrint(
        "SASMOK:GetAdiskProps: failed to get VendorID by standard SCSI/STP passthrus....fallback "
        "to storelib/IR");
    const bool supported = !disk.facts.info.notSupported;
    const SCSI_INQUIRY_DATA& inquiry = disk.facts.info.inquiryData;
    const std::string vendor = WithoutNonAscii(Trimmed(inquiry.vendor));
    if (disk.busProtocol == SS_BUS_SATA && supported && readFailed) {
        PutVendor(disk, vendor.empty() ? "ATA" : vendor);
    }
    if (disk.busProtocol == SS_BUS_SAS && (supported || readFailed)) {
        if (readFailed) PutVendor(disk, vendor);
        PutString(disk.set, SSPROP_FIRMWARE_REVISION_STRING, Trimmed(inquiry.revision));
        PutString(disk.set, SSPROP_PRODUCT_ID_STRING, Trimmed(inquiry.product));
        PutString(disk.set, SSPROP_SERIAL_NUMBER_STRING, Trimmed(inquiry.serial));
    }
}

void PutUnlessEmpty(DiskReading& disk, PropertyId id, std::string_view text) {
    if (!text.empty()) PutString(disk.set, id, text);
}

}  // namespace

void DescribeWriteCache(DiskReading& disk) {
    const u64 state = StateOf(disk);
    if (state != SS_STATE_NON_RAID || disk.mediaType != SS_MEDIA_HDD) {
        DebugPrint("SASMOK:GetAdiskProps: RAID DISK state = %u", static_cast<u32>(state));
        PutU32(disk.set, SSPROP_DISK_WRITE_CACHE_U32, WRITE_CACHE_NOT_APPLICABLE);
        return;
    }
    const u32 deviceId = disk.address.deviceId;
    DebugPrint("SASMOK:GetAdiskProps: printing DCP for device ID = %u", deviceId);
    WriteCacheBit bit = WriteCacheBit::Unread;
    if (getDriveDCP(disk.address.deviceId, disk.address.ctrlId, &bit, disk.busProtocol) !=
        MFI_STAT_OK) {
        getSATAdiskCache(disk.set, disk.facts.model);
        return;
    }
    const u32 policy = PublishedWriteCache(bit);
    DebugPrint("SASMOK:GetAdiskProps: device ID  = %u, diskCachePolicy = %u \n", deviceId, policy);
    PutU32(disk.set, SSPROP_DISK_WRITE_CACHE_U32, policy);
}

void DescribeLife(DiskReading& disk) {
    if (disk.mediaType != SS_MEDIA_SSD || disk.busProtocol == SS_BUS_PCIE || Failed(disk)) return;
    const OwnedSet stored = Retrieve(disk.set);
    CheckDriveLife(disk.set, disk.address, disk.busProtocol,
                   {DISK_READER, kDaysBetweenLifeChecks, stored.get()});
}

// A drive is asked once. Its answer is carried along, since the slot it is in now may be stored
// with another drive's identity, or with none.
u32 DescribeIdentity(DiskReading& disk) {
    const OwnedSet stored = FindSameDrive(disk);
    if (FindU32(stored.get(), SSPROP_FRU_READ_FLAG_U32) == kIdentityRead) {
        for (const PropertyId id : kIdentity) Copy(stored.get(), disk.set, id);
        FallBackOnInquiry(disk, /*readFailed=*/false);
        return SS_STATUS_SUCCESS;
    }
    LogIdentityRead(stored.get());
    const u32 status = sasGetAdiskFRUInfo(disk.set);
    PutMask32(disk.set, SSPROP_FRU_READ_FLAG_U32, kIdentityRead);
    if (!Has(disk.set, SSPROP_VENDOR_STRING)) FallBackOnInquiry(disk, status != SS_STATUS_SUCCESS);
    return status;
}

// The health log may overrule the state, the status and the attributes that the firmware led to.
void DescribeNvmeHealth(DiskReading& disk) {
    if (disk.busProtocol != SS_BUS_PCIE || Failed(disk)) return;
    CheckNvmeHealth(disk.set, disk.address.ctrlId, disk.address.deviceId);
}

void DescribeBridge(DiskReading& disk) {
    const MR_PD_INFO& info = disk.facts.info;
    if (!MODELS_SATA_BRIDGE_STRINGS.Contains(disk.facts.model)) return;
    if (info.notSupported || !info.satBridgeExists) return;
    PutUnlessEmpty(disk, SSPROP_BRIDGE_VENDOR_STRING, WithoutNonAscii(Trimmed(info.bridgeVendor)));
    PutUnlessEmpty(disk, SSPROP_BRIDGE_REVISION_STRING, Trimmed(info.bridgeProductRevisionLevel));
    PutUnlessEmpty(disk, SSPROP_BRIDGE_PRODUCT_ID_STRING,
                   Trimmed(info.bridgeProductIdentification));
}

}  // namespace sasmok
