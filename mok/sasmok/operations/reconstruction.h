// The firmware's reconstruction request, with which virtual disks and caches are reconfigured.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "platform/storelib/logical_drive.h"
#include "sasmok/core/slots.h"
#include "sasmok/core/store.h"
#include "sasmok/core/targets.h"

namespace sasmok {

struct NamedDisk {
    const SDOConfig* set;  // the host's
    u16 deviceId;
    bool dedicatedSpare;
};

// What a reconfiguration command names.
struct Reconfiguration {
    const SDOConfig* virtualDisk;
    DriveTarget drive;
    std::vector<NamedDisk> members;  // without its dedicated spares
    std::vector<NamedDisk> requested;

    // Device ids. A dedicated spare among the requested disks is never added.
    std::vector<u16> Added() const;
    std::vector<u16> Removed() const;
};

// None unless the block names a virtual disk, and disks that are all on its controller.
std::optional<Reconfiguration> ReconfigurationOf(const _mokmulti* inp);

// The entry of `controllers`, the store's listing for a virtual disk; NULL when there is none.
SDOConfig* ControllerIn(const StoreList& controllers);

// Enters the disks with their present sequence numbers. False when the request cannot hold them
// all, or one of them cannot be read.
bool ListDisks(u32 ctrlId, std::span<const u16> deviceIds, MR_RECON* request);

// Sends `request` with the drive's present sequence number, and returns the host's status.
u32 StartReconstruction(DriveTarget drive, MR_RECON request);

}  // namespace sasmok
