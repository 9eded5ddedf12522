// The identity of a SATA drive. ATA has no vendor field, so only the maker's own drives get one.

#include <array>
#include <cstdlib>

#include "sasmok/core/log.h"
#include "sasmok/core/property_sets.h"
#include "sasmok/core/settings.h"
#include "sasmok/core/text.h"
#include "sasmok/models/properties.h"
#include "sasmok/properties/drive_identity.h"
#include "sasmok/properties/passthrough.h"

namespace sasmok {
namespace {

// One for each of the maker's two product groups; in the settings, four hexadecimal digits.
struct MakerSignature {
    Setting setting;
    u16 preset;
};

constexpr MakerSignature kMakerSignatures[] = {
    {{SETTINGS_OWN, "MakerDriveSignature1", sizeof "0xFFFF"}, 0x5A01},
    {{SETTINGS_OWN, "MakerDriveSignature2", sizeof "0xFFFF"}, 0x5A02},
};

// 0 is what an empty log holds, so it is no signature.
u16 ValueOf(const MakerSignature& signature) {
    const std::string text = FindSetting(signature.setting).value_or("");
    const auto value = static_cast<u16>(std::strtoul(text.c_str(), nullptr, 16));
    return value != 0 ? value : signature.preset;
}

// A drive sends the two characters of each word in reverse order.
std::string WithPairsSwapped(std::string text) {
    for (size_t i = 0; i + 1 < text.size(); i += 2) std::swap(text[i], text[i + 1]);
    return text;
}

std::string AtaText(std::span<const char> field) {
    return WithoutOuterBlanks(FixedText(WithPairsSwapped({field.begin(), field.end()})));
}

std::string TridOf(std::span<const u8> log) {
    std::string printable;
    for (const u8 c : log) {
        if (c > ' ' && c <= '~') printable += static_cast<char>(c);
    }
    return WithPairsSwapped(printable);
}

bool ReadLog(const char* function, DeviceAddress drive, u8 address, std::span<u8> log) {
    const AtaOutcome outcome =
        SendAta(drive, {.command = ATA_READ_LOG_EXT, .lbaLow = address, .count = 1}, log);
    if (outcome.status != MFI_STAT_OK) return false;
    if (outcome.response.status.err) {
        DebugPrint("SASMOK:%s: The command failed.  The ATA error register is 0x%x", function,
                   outcome.response.error);
        return false;
    }
    return true;
}

// True when the drive names the maker, who is then its vendor.
bool PublishIdentifyData(SDOConfig* disk, DeviceAddress drive) {
    ATA_IDENTIFY_DATA identity;
    const AtaOutcome outcome = IdentifyDevice(drive, &identity);
    if (outcome.status != MFI_STAT_OK || outcome.Faulted()) return false;

    PutString(disk, SSPROP_SERIAL_NUMBER_STRING, AtaText(identity.serial));
    PutString(disk, SSPROP_FIRMWARE_REVISION_STRING, AtaText(identity.revision));
    PutString(disk, SSPROP_PRODUCT_ID_STRING, AtaText(identity.model));

    const std::string maker = WithoutNonAscii(AtaText(identity.makerName));
    if (maker.find("ZARN") == maker.npos && maker.find("Zarn") == maker.npos) return false;
    PutString(disk, SSPROP_VENDOR_STRING, maker);
    return true;
}

// Likewise, for a drive that has the maker's signature.
bool PublishMakerBySignature(SDOConfig* disk, DeviceAddress drive, u32 model) {
    if (MODELS_SATA_IDENTITY_NEW.Contains(model)) return false;
    if (IsZarnSataDrive(drive.ctrlId, drive.deviceId) != SS_STATUS_SUCCESS) return false;
    DebugPrint("SASMOK:Get_SATAdisk_FRUInfo: it isZarnSatadrive");
    PutString(disk, SSPROP_VENDOR_STRING, "ZARN");
    return true;
}

u32 PublishTrid(SDOConfig* disk, DeviceAddress drive, bool hasVendor) {
    std::array<u8, ATA_SECTOR_SIZE> log;
    if (!ReadLog("Get_SATAdisk_FRUInfo", drive, ATA_LOG_PART_ID, log)) return SS_STATUS_FAILED;
    const std::string trid = TridOf(log);
    if (trid.empty()) return SS_STATUS_SUCCESS;
    if (!hasVendor) {
        DebugPrint(
            "SASMOK:Get_SATAdisk_FRUInfo: As TRID present....as a secondory check...treat this as "
            "ZARN drive");
        PutString(disk, SSPROP_VENDOR_STRING, "ZARN(tm)");
    }
    PutString(disk, SSPROP_TRID_STRING, trid);
    return SS_STATUS_SUCCESS;
}

const char* FailureText(u32 status) {
    switch (status) {
        case MFI_STAT_INVALID_PARAMETER: return "returns MFI_STAT_INVALID_PARAMETER";
        case MFI_STAT_NO_HW_PRESENT: return "returns MFI_STAT_NO_HW_PRESENT";
        default: return "rc in default error case";
    }
}

}  // namespace

u32 Get_SATAdisk_FRUInfo(SDOConfig* pArrayDisk) {
    const std::optional<DeviceAddress> drive = AddressOf(__func__, pArrayDisk);
    if (!drive) return SS_STATUS_NOT_FOUND;

    const bool namesMaker = PublishIdentifyData(pArrayDisk, *drive);
    const std::optional<u32> model = FindU32(pArrayDisk, SSPROP_CONTROLLER_MODEL_U32);
    if (!model) {
        DebugPrint("SASMOK:Get_SATAdisk_FRUInfo: get controller number failed");
        return SS_STATUS_FAILED;
    }
    const bool hasVendor = namesMaker || PublishMakerBySignature(pArrayDisk, *drive, *model);
    return PublishTrid(pArrayDisk, *drive, hasVendor);
}

u32 IsZarnSataDrive(u32 ControllerNum, u16 targetId) {
    ATA_MAKER_LOG log;
    if (!ReadLog(__func__, {ControllerNum, targetId}, ATA_LOG_MAKER_SIGNATURE, BytesOf(log))) {
        return SS_STATUS_FAILED;
    }
    for (const MakerSignature& signature : kMakerSignatures) {
        if (log.signature == ValueOf(signature)) return SS_STATUS_SUCCESS;
    }
    return SS_STATUS_FAILED;
}

u32 IsSATASSDDisk(u16 targetId, u32 ControllerNum) {
    ATA_IDENTIFY_DATA identity;
    const AtaOutcome outcome = IdentifyDevice({ControllerNum, targetId}, &identity);
    if (outcome.status != MFI_STAT_OK) {
        DebugPrint("SASMOK:IsSATASSDDisk: CallStorelib %s", FailureText(outcome.status));
        return SS_STATUS_ERROR;
    }
    if (outcome.Faulted()) {
        DebugPrint("SASMOK:IsSATASSDDisk: check for fault error");
        return SS_STATUS_ERROR;
    }
    if (identity.rotationRate != ATA_ROTATION_RATE_SOLID_STATE) {
        DebugPrint("SASMOK:IsSATASSDDisk: no its a HDD");
        return SS_STATUS_ERROR;
    }
    DebugPrint("SASMOK:IsSATASSDDisk: yes it is a SSD");
    return SS_STATUS_SUCCESS;
}

}  // namespace sasmok
