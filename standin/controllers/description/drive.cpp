// What a drive is, and the condition it is in.
#include "standin/controllers/description/drive.h"

namespace standin {
namespace {

constexpr Word kTypes[] = {{"disk", SCSI_DEVICE_DISK}, {"tape", SCSI_DEVICE_TAPE}};
constexpr Word kInterfaces[] = {
    {"sas", MR_PD_INTERFACE_SAS}, {"sata", MR_PD_INTERFACE_SATA}, {"nvme", MR_PD_INTERFACE_PCIE}};
constexpr Word kMedia[] = {{"hdd", MR_PD_MEDIA_HDD}, {"ssd", MR_PD_MEDIA_SSD}};
constexpr Word kSpeeds[] = {
    {"1.5G", MR_PD_SPEED_1_5G},
    {"3G", MR_PD_SPEED_3G},
    {"6G", MR_PD_SPEED_6G},
    {"12G", MR_PD_SPEED_12G},
    {"2.5GT", MR_PD_SPEED_PCIE_2_5GT},
    {"5GT", MR_PD_SPEED_PCIE_5GT},
    {"8GT", MR_PD_SPEED_PCIE_8GT},
    {"16GT", MR_PD_SPEED_PCIE_16GT},
};
// The values are codes and not lane counts: x4 is stored as 3 and x8 as 4.
constexpr Word kWidths[] = {
    {"x1", MR_PD_WIDTH_X1}, {"x2", MR_PD_WIDTH_X2}, {"x4", MR_PD_WIDTH_X4}, {"x8", MR_PD_WIDTH_X8}};
constexpr Word kStates[] = {
    {"ready", MR_PD_STATE_UNCONFIGURED_GOOD}, {"bad", MR_PD_STATE_UNCONFIGURED_BAD},
    {"spare", MR_PD_STATE_HOT_SPARE},         {"offline", MR_PD_STATE_OFFLINE},
    {"failed", MR_PD_STATE_FAILED},           {"rebuild", MR_PD_STATE_REBUILD},
    {"online", MR_PD_STATE_ONLINE},           {"copyback", MR_PD_STATE_COPYBACK},
    {"nonRaid", MR_PD_STATE_SYSTEM},
};

// Has to run between reading the interface and the fields it sets, or it would overwrite what the
// description gives. SATA changes only the device speed, SAS keeps the defaults of Drive, and NVMe
// becomes an SSD at 8GT with four lanes.
void TakeInterfaceDefaults(Drive& drive) {
    if (drive.interface == MR_PD_INTERFACE_SATA) drive.deviceSpeed = MR_PD_SPEED_6G;
    if (drive.interface != MR_PD_INTERFACE_PCIE) return;
    drive.media = MR_PD_MEDIA_SSD;
    drive.deviceSpeed = MR_PD_SPEED_PCIE_8GT;
    drive.maxWidth = drive.negotiatedWidth = MR_PD_WIDTH_X4;
}

void ReadBridge(JsonObject& object, Bridge& bridge) {
    object.Read("vendor", bridge.vendor);
    object.Read("product", bridge.product);
    object.Read("revision", bridge.revision);
}

void ReadLink(JsonObject& object, Drive& drive) {
    object.Read("interface", drive.interface, kInterfaces);
    TakeInterfaceDefaults(drive);
    object.Read("deviceSpeed", drive.deviceSpeed, kSpeeds);
    // The link runs at the device's speed unless told otherwise: a deviceSpeed of 12G alone gives
    // a 12G link. The copy must follow the reading of deviceSpeed and precede that of linkSpeed.
    drive.linkSpeed = drive.deviceSpeed;
    object.Read("linkSpeed", drive.linkSpeed, kSpeeds);
    object.Read("maxWidth", drive.maxWidth, kWidths);
    object.Read("negotiatedWidth", drive.negotiatedWidth, kWidths);
    ReadPart(object, "bridge", drive.bridge, ReadBridge);
}

void ReadMedium(JsonObject& object, Drive& drive) {
    object.Read("type", drive.scsiType, kTypes);
    // Overrides the medium that TakeInterfaceDefaults chose for NVMe, so ReadLink has to come
    // first.
    object.Read("media", drive.media, kMedia);
    // Kept apart from the real medium, which still decides the default model name. A plain number
    // is accepted too, so a drive can report a medium that has no word here.
    if (const auto media = object.Find("reportedMedia")) {
        drive.reportedMedia = media->WordOrNumber<u8>(kMedia);
    }
    if (const auto size = object.Find("size")) drive.size = size->Size();
    object.Read("blockSize", drive.blockSize);
    // Fetches the value again so that the error names blockSize and not the whole drive.
    if (drive.blockSize == 0) object.Require("blockSize").Fail("expected at least 1");
}

// The order of the tests matters: a tape is TAPE on any interface, and an NVMe drive is NVME-SSD
// even if its medium was given as hdd. For the rest, SpeaksAta and the medium choose, for example,
// SATA-SSD or SAS-HDD.
std::string ModelOf(const Drive& drive) {
    if (drive.scsiType == SCSI_DEVICE_TAPE) return "TAPE";
    if (drive.interface == MR_PD_INTERFACE_PCIE) return "NVME-SSD";
    return std::string(drive.SpeaksAta() ? "SATA" : "SAS") +
           (drive.media == MR_PD_MEDIA_SSD ? "-SSD" : "-HDD");
}

void ReadFru(JsonObject& object, DriveFru& fru) {
    object.Read("serial", fru.serial);
    object.Read("partNumber", fru.partNumber);
}

// Derives a serial and a model first and then lets the description replace them. The device id,
// interface, SCSI type and medium must be settled by then.
void ReadIdentity(JsonObject& object, Drive& drive) {
    DriveIdentity& identity = drive.identity;
    const std::string number = std::to_string(drive.deviceId);
    // Writes the device id over the end of the default serial, keeping its length: one ending in
    // 0000 ends in 0012 for id 12. The default needs at least as many characters as the id has
    // digits, up to five, or the position underflows and replace throws.
    identity.serial.replace(identity.serial.size() - number.size(), number.size(), number);
    identity.model = ModelOf(drive);
    object.Read("vendor", identity.vendor);
    object.Read("model", identity.model);
    object.Read("serial", identity.serial);
    object.Read("revision", identity.revision);
    object.Read("partId", identity.partId);
    object.Read("vendorPage", identity.vendorPage);
    object.Read("mediaVendor", identity.mediaVendor);
    object.Read("manufactureYear", identity.manufactureYear);
    object.Read("manufactureWeek", identity.manufactureWeek);
    object.Read("manufactureDay", identity.manufactureDay);
    object.Read("makerName", identity.makerName);
    object.Read("makerSignature", identity.makerSignature);
    object.Read("pciVendorId", identity.pciVendorId);
    object.Read("pciSubsystemVendorId", identity.pciSubsystemVendorId);
    ReadPart(object, "fru", identity.fru, ReadFru);
}

// A number, or its low and high 64 bits as a list.
void ReadCounter(JsonObject& object, const char* key, NVME_COUNTER& counter) {
    const auto value = object.Find(key);
    if (!value) return;
    if (!value->IsList()) {
        // A single number fills the low half and resets the high one to zero.
        counter = {value->As<u64>()};
        return;
    }
    const std::vector<JsonValue> halves = value->Items();
    if (halves.size() != 2) value->Fail("expected the low and the high half");
    // The low half comes first, so the list 5, 1 stands for 2^64 + 5.
    counter = {halves[0].As<u64>(), halves[1].As<u64>()};
}

void ReadCounters(JsonObject& object, NvmeHistory& history) {
    ReadCounter(object, "dataUnitsRead", history.dataUnitsRead);
    ReadCounter(object, "dataUnitsWritten", history.dataUnitsWritten);
    ReadCounter(object, "hostReadCommands", history.hostReadCommands);
    ReadCounter(object, "hostWriteCommands", history.hostWriteCommands);
    ReadCounter(object, "controllerBusyTime", history.controllerBusyTime);
    ReadCounter(object, "powerCycles", history.powerCycles);
    ReadCounter(object, "powerOnHours", history.powerOnHours);
    ReadCounter(object, "unsafeShutdowns", history.unsafeShutdowns);
    ReadCounter(object, "mediaErrors", history.mediaErrors);
}

NVME_ERROR_ENTRY ReadError(JsonObject& object, u64 number) {
    // The number is only the default and gives way to an errorCount in the description.
    NVME_ERROR_ENTRY error{.errorCount = number};
    READ_FIELD(object, error, errorCount);
    READ_FIELD(object, error, submissionQueueId);
    READ_FIELD(object, error, commandId);
    READ_FIELD(object, error, status);
    READ_FIELD(object, error, byteInCommand);
    READ_FIELD(object, error, bitInCommand);
    READ_FIELD(object, error, lba);
    READ_FIELD(object, error, namespaceId);
    READ_FIELD(object, error, vendorLogPage);
    return error;
}

// Only the counters have an object of their own; lastErrorLogEntry and errors are keys of the
// drive itself.
void ReadHistory(JsonObject& object, NvmeHistory& history) {
    object.ReadObject("counters", [&](JsonObject& fields) { ReadCounters(fields, history); });
    object.Read("lastErrorLogEntry", history.lastErrorLogEntry);
    std::vector<NVME_ERROR_ENTRY>& errors = history.errors;
    for (const JsonValue& item : object.Items("errors")) {
        Repeat(item, [&](JsonObject& fields, u32) {
            // Errors are described oldest first but kept newest first, as in an NVMe error log.
            // Three without an errorCount are stored as 3, 2, 1. The default number comes from the
            // length of the list, so an explicit errorCount does not shift the ones after it.
            errors.insert(errors.begin(), ReadError(fields, errors.size() + 1));
        });
    }
}

void ReadHealth(JsonObject& object, DriveHealth& health) {
    object.Read("predictedFailures", health.predictedFailures);
    object.Read("lifePage", health.lifePage);
    object.Read("lifeRemaining", health.lifeRemaining);
    object.Read("writeCache", health.writeCache);
    object.Read("smart", health.smart);
    object.Read("criticalWarning", health.criticalWarning);
    object.Read("percentageUsed", health.percentageUsed);
    object.Read("availableSpare", health.availableSpare);
    object.Read("availableSpareThreshold", health.availableSpareThreshold);
    object.Read("kelvin", health.kelvin);
    ReadHistory(object, health.history);
}

// Takes the whole drive because the key id and the unlocking key lie outside the MR_PD_SECURITY
// bits.
void ReadSecurity(JsonObject& object, Drive& drive) {
    // These are bit-fields, to which no reference can be bound, so they go through the macro and
    // not through Read.
    READ_FIELD(object, drive.security, fdeCapable);
    READ_FIELD(object, drive.security, secured);
    READ_FIELD(object, drive.security, locked);
    READ_FIELD(object, drive.security, foreign);
    READ_FIELD(object, drive.security, needsEKM);
    READ_FIELD(object, drive.security, fdeType);
    READ_FIELD(object, drive.security, fdeNotSupported);
    object.Read("keyId", drive.keyId);
    // What unlocks it: the passphrase of its escrow, or a key server's key.
    object.Read("passphrase", drive.lockKey);
    // Shares its field with the passphrase and is read after it.
    ReadKey(object, "key", drive.lockKey);
}

void ReadOperations(JsonObject& object, MR_PD_PROGRESS& progress) {
    READ_PROGRESS(object, progress, rbld, rbld);
    // A copyback sets its own active bit but shares the rebuild's counter, as MR_PD_PROGRESS has
    // none for it. A description should therefore give progress for one of the two.
    READ_PROGRESS(object, progress, copyBack, rbld);
    READ_PROGRESS(object, progress, patrol, patrol);
    READ_PROGRESS(object, progress, clear, clear);
}

void ReadAllowedOperations(JsonObject& object, MR_PD_ALLOWED_OPS& allowed) {
    READ_FIELD(object, allowed, makeSpare);
    READ_FIELD(object, allowed, makeSystem);
    READ_FIELD(object, allowed, startCopyBack);
    READ_FIELD(object, allowed, reprovision);
    READ_FIELD(object, allowed, startSecureEraseNonSED);
    READ_FIELD(object, allowed, T10PowerModeSupported);
}

void ReadCondition(JsonObject& object, Drive& drive) {
    // Sets the state alone. For a spare, AddDrives adds the matching entry to the configuration
    // afterwards; a drive from ParseDrive gets none there.
    object.Read("state", drive.state, kStates);
    object.Read("seqNum", drive.seqNum);
    // Separate from the foreign key inside security, which sets a bit of MR_PD_SECURITY; neither
    // changes the other.
    object.Read("foreign", drive.foreign);
    object.Read("notSupported", drive.notSupported);
    object.Read("notCertified", drive.notCertified);
    object.Read("disabledForRemoval", drive.disabledForRemoval);
    object.Read("unusableInCurrentConfig", drive.unusableInCurrentConfig);
    object.Read("badBlockTableFull", drive.badBlockTableFull);
    object.Read("piEligible", drive.piEligible);
    object.Read("ISECapable", drive.ISECapable);
    // Has no words, so the description gives the firmware's number, such as 1 for a drive that is
    // spun down.
    object.Read("powerState", drive.powerState);
    object.ReadObject("security", [&](JsonObject& fields) { ReadSecurity(fields, drive); });
    object.ReadObject("progress",
                      [&](JsonObject& fields) { ReadOperations(fields, drive.progress); });
    ReadPart(object, "allowedOps", drive.allowedOps, ReadAllowedOperations);
}

}  // namespace

// The caller must have set the device id, which goes into the serial. ReadLink comes first for its
// NVMe defaults, then ReadMedium, then ReadIdentity, which names the model after both. All five
// read keys of the same JSON object, and a key that is left out keeps the default or derived
// value.
void ReadDriveFacts(JsonObject& object, Drive& drive) {
    ReadLink(object, drive);
    ReadMedium(object, drive);
    ReadIdentity(object, drive);
    ReadHealth(object, drive.health);
    ReadCondition(object, drive);
}

}  // namespace standin
