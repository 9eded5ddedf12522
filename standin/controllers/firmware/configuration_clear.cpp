// The clear of a controller's whole configuration.
#include <algorithm>
#include <iterator>

#include "standin/controllers/firmware/requests.h"
#include "standin/controllers/model/drive_roles.h"
#include "standin/controllers/model/logical_drive_changes.h"

namespace standin {
namespace {

// Refused while a drive is being reshaped or holds cache that could not be written; the rest of
// what runs on the drives ends with them.
u32 ClearConfiguration(Exchange& x) {
    Controller& controller = x.controller;
    const auto& drives = controller.configuration.logicalDrives;
    if (std::ranges::any_of(drives, [](const auto& d) { return d.progress.active.recon; })) {
        return MFI_STAT_LD_RECON_IN_PROGRESS;
    }
    if (std::ranges::any_of(drives, [](const auto& d) { return d.config.params.isCachePinned; })) {
        return MFI_STAT_PINNED_CACHE_PRESENT;
    }
    while (!drives.empty()) DeleteLogicalDrive(controller, drives.back().TargetId());
    // Arrays without a drive and global spares are part of the configuration too.
    std::vector<u16> left;
    for (const Array& array : controller.configuration.arrays) {
        std::ranges::copy(array.members, std::back_inserter(left));
    }
    for (const Spare& spare : controller.configuration.spares) left.push_back(spare.deviceId);
    controller.configuration = {};
    for (const u16 deviceId : left) {
        if (Drive* drive = FindDrive(controller, deviceId)) {
            SetDriveState(controller, *drive, MR_PD_STATE_UNCONFIGURED_GOOD);
        }
    }
    LogEvent(controller, MakeEvent(MR_EVT_CFG_CLEARED, MR_EVT_LOCALE_CONFIG, MR_EVT_CLASS_INFO,
                                   "Configuration cleared"));
    return MFI_STAT_OK;
}

constexpr RequestRow kRows[] = {
    {SL_CLEAR_CONFIG, NO_DATA, ClearConfiguration},
};

}  // namespace

RequestRows ConfigurationClearRequests() { return kRows; }

}  // namespace standin
