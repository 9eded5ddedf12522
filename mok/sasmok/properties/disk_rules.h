// What the firmware's view of a physical disk means to the host: attributes, state and status, the
// operations on offer, and the alerts of the first discovery. Functions of plain values.
#pragma once

#include <optional>

#include "platform/storelib/logical_drive.h"
#include "platform/storelib/physical_disk.h"
#include "sasmok/properties/device_values.h"

namespace sasmok {

// What the administrator has said about drives that are not certified.
enum class CertificationPolicy : u8 { Unset, Alert, Ignore };

struct DiskFacts {
    MR_PD_INFO info{};
    bool unsupportedSsd = false;  // a SATA SSD that this controller model cannot handle
    u32 storedAttributes = 0;

    // Its controller.
    u32 model = 0;
    bool hbaPersonality = false;
    bool securityCapable = false;
    bool passThroughAllowed = false;
    bool jbodSupported = false;
    bool jbodEnabled = false;

    // The virtual disks on its array.
    bool member = false;
    bool protectionInformation = false;
    bool redundant = false;
    u8 driveState = MR_LD_STATE_OPTIMAL;  // of the last one that is not optimal
    bool offlineRefused = false;
    bool beingAdded = false;  // by a running reconstruction

    // The host.
    bool firstDiscovery = false;
    bool reportsAlertsOnStart = false;
    bool teb = false;
    bool lockdown = false;
    CertificationPolicy certification = CertificationPolicy::Unset;

    const MR_PD_DDF_TYPE& type() const { return info.state.ddf.pdType; }
    bool IsSpare() const { return type().isSpare || type().isGlobalSpare; }
    bool InOwnVirtualDisk() const { return type().inVD && !type().isForeign; }
    bool SelfEncrypting() const {
        return info.security.fdeCapable && !info.security.fdeNotSupported;
    }
    bool InEnclosure() const { return NamesEnclosure(info.enclDeviceId); }
};

struct DiskHealth {
    u64 state;
    u32 status;

    friend bool operator==(const DiskHealth&, const DiskHealth&) = default;
};

// Whether the model offers to clear a disk, and shows it while it does.
bool ShowsClearing(u32 model);

// The firmware's state, or none when something else says more about the disk: it is unsupported,
// without size, foreign, prepared for removal or being cleared.
std::optional<u16> DecidingFirmwareState(const DiskFacts& disk);

// State and status before any warning.
DiskHealth BasicHealth(const DiskFacts& disk);

// The status with the warnings for a predicted failure and for a drive that is not certified.
DiskHealth HealthWithWarnings(const DiskFacts& disk);

u32 DiskAttributes(const DiskFacts& disk);

// The alert that the first discovery raises for a drive that is not certified.
std::optional<u32> CertificationAlert(const DiskFacts& disk);

// Whether it serves as a pass-through disk, and whether an unconfigured disk can become one.
bool IsOnlinePassThrough(const DiskFacts& disk);
bool OffersPassThrough(const DiskFacts& disk);

// What can be done with the disk now, and what its controller can ever do with it.
u32 CurrentDiskMethods(const DiskFacts& disk);
u32 SupportedDiskMethods(const DiskFacts& disk);

}  // namespace sasmok
