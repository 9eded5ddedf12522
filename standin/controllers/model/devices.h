// The drives and enclosures behind a simulated controller.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/drives/nvme.h"
#include "platform/storelib/physical_disk.h"

namespace standin {

inline constexpr u64 GIGABYTE = 1'000'000'000;

// How a device is cabled. A drive in an enclosure has the enclosure's connectors.
struct Wiring {
    u8 connector = 0;
    std::optional<u8> secondConnector;  // of a second path
    // What the firmware reports, where it is not to follow from the connectors and the device id.
    std::optional<u8> portBitmap;
    std::optional<std::array<u64, 2>> sasAddresses;
};

struct Enclosure {
    u16 deviceId = 32;
    u8 index = 1;     // `enclIndex`, also of its drives
    u8 position = 1;  // `enclPosition`
    u8 slots = 24;
    u8 scsiType = SCSI_DEVICE_ENCLOSURE;
    std::string vendor = "EXAMPLE";
    std::string productId = "BACKPLANE";
    std::string revision = "1.00";
    Wiring wiring;
    bool expander = true;
    bool fanout = false;  // else its expander is an edge expander
    u8 cableOrder = 0;    // on one connector, lower comes first; equal ones go by their list order
    bool sled = false;
    u32 zonedSlots = 0xFFFFFFFF;  // a bit for each slot of a sled that this controller may use
    u8 modules = 0;  // management modules, which another provider publishes to the host
    std::optional<std::string> moduleLog;  // in place of the line that the modules repeat
};

// The platform's inventory record of an NVMe drive.
struct DriveFru {
    std::string serial = "XX1234567";
    std::string partNumber = "0PN001A00";
};

// What a drive says of itself.
struct DriveIdentity {
    std::string vendor = "EXAMPLE";
    std::string model = "DISK";
    std::string serial = "SN00000000";
    std::string revision = "R100";
    std::string partId = "XX0PN0011234567A00";  // the TRID

    // Whether a SAS drive has vendor page 0xDC, and a SATA drive the log with the part id.
    bool vendorPage = true;
    std::string mediaVendor = "EXAMPLE MEDIA";
    std::string manufactureYear = "2021";
    std::string manufactureWeek = "14";
    std::string manufactureDay = "03";

    std::string makerName;              // SATA: words 169 to 172 of IDENTIFY
    std::optional<u16> makerSignature;  // SATA: the start of log 0x99; without one, no such log

    u16 pciVendorId = 0x1234;  // NVMe
    u16 pciSubsystemVendorId = 0x1235;
    std::optional<DriveFru> fru = DriveFru{};
};

// What an NVMe drive has counted and logged over its life.
struct NvmeHistory {
    NVME_COUNTER dataUnitsRead{};
    NVME_COUNTER dataUnitsWritten{};
    NVME_COUNTER hostReadCommands{};
    NVME_COUNTER hostWriteCommands{};
    NVME_COUNTER controllerBusyTime{};
    NVME_COUNTER powerCycles{};
    NVME_COUNTER powerOnHours{};
    NVME_COUNTER unsafeShutdowns{};
    NVME_COUNTER mediaErrors{};
    std::vector<NVME_ERROR_ENTRY> errors;  // the latest first
    u8 lastErrorLogEntry = 63;
};

struct DriveHealth {
    u32 predictedFailures = 0;
    bool lifePage = true;                   // SAS: log page 0x2F exists
    std::optional<u8> lifeRemaining = 100;  // per cent, of a solid-state drive that reports it
    bool writeCache = false;
    bool smart = true;                 // SATA: the drive answers SMART commands
    u8 criticalWarning = 0;            // NVMe, as in the health log
    std::optional<u8> percentageUsed;  // in place of what `lifeRemaining` leaves; may exceed 100
    u8 availableSpare = 100;
    u8 availableSpareThreshold = 10;
    u16 kelvin = 308;
    NvmeHistory history;
};

// A SAS-to-SATA bridge in front of a drive.
struct Bridge {
    std::string vendor = "EXAMPLE";
    std::string product = "BRIDGE";
    std::string revision = "B100";
};

struct Drive {
    u16 deviceId = 0;
    u16 seqNum = 1;
    u16 enclosure = MR_PD_INVALID;  // the enclosure's device id, or directly attached
    u8 slot = 0;
    Wiring wiring;

    u8 scsiType = SCSI_DEVICE_DISK;
    u8 interface = MR_PD_INTERFACE_SAS;
    u8 media = MR_PD_MEDIA_HDD;
    std::optional<u8> reportedMedia;  // where the firmware takes it for something else
    u64 size = 600 * GIGABYTE;        // bytes
    u16 blockSize = 512;
    u8 deviceSpeed = MR_PD_SPEED_12G;
    u8 linkSpeed = MR_PD_SPEED_12G;
    u8 maxWidth = MR_PD_WIDTH_UNKNOWN;
    u8 negotiatedWidth = MR_PD_WIDTH_UNKNOWN;
    std::optional<Bridge> bridge;
    DriveIdentity identity;
    DriveHealth health;

    // The firmware's view. Whether the drive is a member or a spare is in the configuration.
    u16 state = MR_PD_STATE_UNCONFIGURED_GOOD;
    bool locating = false;
    bool foreign = false;
    bool notSupported = false;
    bool notCertified = false;
    bool disabledForRemoval = false;
    bool unusableInCurrentConfig = false;
    bool badBlockTableFull = false;
    bool piEligible = false;
    bool ISECapable = false;
    u8 powerState = 0;
    MR_PD_SECURITY security{};
    std::string keyId;    // of the key that secures it
    std::string lockKey;  // that unlocks it: a passphrase, or a key server's key
    MR_PD_PROGRESS progress{};
    u16 copybackPartner = MR_PD_INVALID;          // of the source and of the destination
    std::optional<MR_PD_ALLOWED_OPS> allowedOps;  // in place of those that follow from its state

    u64 Blocks() const { return size / blockSize; }
    bool SpeaksAta() const { return interface == MR_PD_INTERFACE_SATA || bridge; }
};

}  // namespace standin
