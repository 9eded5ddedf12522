// SATA drives.
#include "platform/drives/ata.h"

#include <numeric>

#include "standin/controllers/drives/devices.h"
#include "standin/controllers/firmware/requests.h"
#include "standin/controllers/model/text.h"

namespace standin {
namespace {

constexpr u16 kFixedDevice = 0x0040;
constexpr u16 kSupportsLba = 0x0200;
constexpr u16 kVersions4To8 = 0x01F0;
constexpr u16 kFeatureSmart = 0x0001;
constexpr u16 kWordIsValid = 0x4000;
constexpr u16 kHardDiskRpm = 7200;
constexpr u8 kIntegritySignature = 0xA5;
constexpr u16 kSmartRevision = 0x0010;
constexpr u8 kAttributePowerOnHours = 9;
constexpr u8 kAsNew = 100;

void SetAtaText(std::span<char> field, std::string_view text) {
    SetText(field, text, ' ');
    for (size_t i = 0; i < field.size(); i += 2) std::swap(field[i], field[i + 1]);
}

Bytes Sector(Bytes start) {
    start.resize(ATA_SECTOR_SIZE);
    return start;
}

// The last byte makes the sum of all 0.
Bytes WithChecksum(Bytes sector) {
    sector.back() = -std::accumulate(sector.begin(), sector.end() - 1, 0);
    return sector;
}

Bytes Identify(const Drive& drive) {
    const u16 writeCache = drive.health.writeCache ? ATA_FEATURE_WRITE_CACHE : 0;
    ATA_IDENTIFY_DATA data{
        .configuration = kFixedDevice,
        .capabilities = kSupportsLba,
        .majorVersion = kVersions4To8,
        .featuresSupported = {kFeatureSmart | ATA_FEATURE_WRITE_CACHE, kWordIsValid, kWordIsValid},
        .featuresEnabled = {static_cast<u16>(kFeatureSmart | writeCache), 0, kWordIsValid},
        .rotationRate =
            drive.media == MR_PD_MEDIA_SSD ? ATA_ROTATION_RATE_SOLID_STATE : kHardDiskRpm,
        .integritySignature = kIntegritySignature};
    SetAtaText(data.serial, drive.identity.serial);
    SetAtaText(data.revision, drive.identity.revision);
    SetAtaText(data.model, drive.identity.model);
    if (!drive.identity.makerName.empty()) SetAtaText(data.makerName, drive.identity.makerName);
    return WithChecksum(AsBytes(data));
}

std::optional<Bytes> ReadLog(const DriveIdentity& identity, const FIS_HOST_TO_DEVICE& command) {
    if (command.count != 1) return std::nullopt;
    if (command.lbaLow == ATA_LOG_MAKER_SIGNATURE && identity.makerSignature) {
        return Sector(AsBytes(ATA_MAKER_LOG{*identity.makerSignature}));
    }
    if (command.lbaLow == ATA_LOG_PART_ID && identity.vendorPage) {
        char partId[24];
        SetAtaText(partId, identity.partId);
        return Sector(AsBytes(partId));
    }
    return std::nullopt;
}

Bytes SmartData(const Drive& drive) {
    Bytes data = AsBytes(kSmartRevision);
    Append(data,
           ATA_SMART_ATTRIBUTE{.id = kAttributePowerOnHours, .current = kAsNew, .worst = kAsNew});
    if (drive.media == MR_PD_MEDIA_SSD && drive.health.lifeRemaining) {
        Append(data, ATA_SMART_ATTRIBUTE{.id = ATA_ATTRIBUTE_LIFE_REMAINING,
                                         .current = *drive.health.lifeRemaining});
    }
    return WithChecksum(Sector(data));
}

std::optional<Bytes> Smart(const Drive& drive, const FIS_HOST_TO_DEVICE& command,
                           FIS_DEVICE_TO_HOST* response) {
    if (!drive.health.smart || command.lbaMid != ATA_SMART_KEY_MID ||
        command.lbaHigh != ATA_SMART_KEY_HIGH) {
        return std::nullopt;
    }
    if (command.features == ATA_SMART_READ_DATA) return SmartData(drive);
    if (command.features != ATA_SMART_RETURN_STATUS) return std::nullopt;
    const bool failing = drive.health.predictedFailures > 0;
    response->lbaMid = failing ? ATA_SMART_EXCEEDED_MID : ATA_SMART_KEY_MID;
    response->lbaHigh = failing ? ATA_SMART_EXCEEDED_HIGH : ATA_SMART_KEY_HIGH;
    return Bytes{};
}

}  // namespace

std::optional<Bytes> AnswerAta(const Drive& drive, const FIS_HOST_TO_DEVICE& command,
                               FIS_DEVICE_TO_HOST* response) {
    switch (command.command) {
        case ATA_IDENTIFY_DEVICE: return Identify(drive);
        case ATA_READ_LOG_EXT: return ReadLog(drive.identity, command);
        case ATA_SMART: return Smart(drive, command, response);
        default: return std::nullopt;
    }
}

}  // namespace standin
