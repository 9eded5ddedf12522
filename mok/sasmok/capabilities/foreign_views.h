// What a controller says about its foreign configurations and disks.
//
// A view is the configuration as it would be after an import, so it also holds the virtual disks
// that are configured already. A request that lacks memory throws std::bad_alloc.
#pragma once

#include <optional>
#include <vector>

#include "platform/storelib/configuration.h"
#include "sasmok/core/requests.h"

namespace sasmok {

using ConfigView = Reply<MR_CONFIG_DATA>;

struct ForeignViews {
    u32 ctrlId = 0;
    u32 maxVirtualDisks = 0;
    u32 foreignGUIDcount = 0;  // a GUID for each foreign configuration
    Reply<MR_CONFIG_DATA> current;

    // One for all configurations; one for each when they do not fit the controller together; none
    // when they cannot be shown.
    std::vector<ConfigView> views;
    u32 countAfterImport = 0;             // of virtual disks
    std::optional<u32> countBeyondLimit;  // of the foreign ones, when it is they that do not fit
};

// None when the controller does not answer.
std::optional<ForeignViews> ReadForeignViews(u32 ctrlId, u32 maxVirtualDisks);

// Reads the views one by one into `foreign`, whose other answers are in, and counts their virtual
// disks. SS_STATUS_VD_LIMIT_REACHED, SS_STATUS_VD_LIMIT_EXCEEDED_BY_IMPORT, or else the status of
// the last read.
u32 sasForeignConfigMaxVD(ForeignViews* foreign, u32* foreignVDcount);

// The configured virtual disk that has the target id of `drive`, or null.
const MR_LD_CONFIG* ConfiguredCounterpart(const ForeignViews& foreign, const MR_LD_CONFIG& drive);

// The dedicated spares of the view that serve an array.
std::vector<u16> DedicatedSparesOf(const ConfigView& view, u16 arrayRef);

struct ScannedDisk {
    u16 deviceId;
    bool foreign;
    bool locked;
};

// The controller's disks, without its other devices. None when any device cannot be read.
std::optional<std::vector<ScannedDisk>> ScanDisks(u32 ctrlId);

// False when it cannot be read.
bool IsForeignDisk(u32 ctrlId, u16 deviceId);

}  // namespace sasmok
