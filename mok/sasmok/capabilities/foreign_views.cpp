/*
 * Asks a controller what its configuration would be after an import and counts the virtual disks
 * in it. ReadForeignViews scans, tries one view of all foreign configurations together, and then
 * reads the present configuration. Only when the firmware reports the virtual disk limit does it
 * fall back to one view for each configuration. Foreign virtual disks are told from configured
 * ones by target id, so the present configuration must be read before anything is counted.
 */
#include "sasmok/capabilities/foreign_views.h"

#include <algorithm>

#include "platform/storelib/controller.h"
#include "sasmok/core/common_requests.h"
#include "sasmok/core/log.h"
#include "sasmok/core/replies.h"
#include "sasmok/core/sasutil.h"

namespace sasmok {
namespace {

// Lack of memory must not pass for a refusal. Some refusals leave the preview without a view, and
// the members of sound virtual disks would then be shown as orphans.
bool Succeeded(const char* what, u32 status) {
    if (status == SS_STATUS_NO_MEMORY) throw std::bad_alloc();
    if (status != MFI_STAT_OK) DebugPrint("SASMOK:sasGetcaps: %s failed with %u", what, status);
    return status == MFI_STAT_OK;
}

u32 AddView(ForeignViews* foreign, u8 index) {
    ConfigView view;
    const u32 status = ReadConfigAfterImport(foreign->ctrlId, index, &view);
    // A failed read adds no view, so there can be fewer views than foreign configurations. The
    // status is returned even then, because ReadForeignViews picks its next step by it.
    if (Succeeded("reading the view", status)) foreign->views.push_back(std::move(view));
    return status;
}

// An enhanced HBA goes on after any refusal, though without a view. The controller is looked up
// only when the status alone has not settled the matter.
bool CanGoOnAfter(u32 viewStatus, u32 ctrlId) {
    return viewStatus == MFI_STAT_OK || viewStatus == MFI_STAT_FOREIGN_CONFIG_INCOMPLETE ||
           viewStatus == MFI_STAT_LD_MAX_CONFIGURED ||
           FindU32(FindController(ctrlId).get(), SSPROP_CTRL_PERSONALITY_U32) ==
               MR_CTRL_PERSONALITY_ENHANCED_HBA;
}

u32 ForeignCountOf(const ForeignViews& foreign, const ConfigView& view) {
    const auto configured = std::ranges::count_if(LogicalDrives(view), [&](const auto& drive) {
        return ConfiguredCounterpart(foreign, drive) != nullptr;
    });
    // A view of 5 virtual disks, 2 of them configured already, counts 3 foreign ones.
    return view->logDrvCount - static_cast<u32>(configured);
}

void ReadViewsOneByOne(ForeignViews* foreign) {
    u32 count = 0;
    // SS_STATUS_VD_LIMIT_REACHED leaves countBeyondLimit empty, since there the configured virtual
    // disks alone fill the controller.
    if (sasForeignConfigMaxVD(foreign, &count) == SS_STATUS_VD_LIMIT_EXCEEDED_BY_IMPORT) {
        foreign->countBeyondLimit = count;
    }
    foreign->countAfterImport = foreign->current->logDrvCount + count;
}

}  // namespace

std::optional<ForeignViews> ReadForeignViews(u32 ctrlId, u32 maxVirtualDisks) {
    MR_FOREIGN_CFG_GUIDS found;
    if (!Succeeded("the scan", Request(ctrlId, SL_SCAN_FOR_FOREIGN_CONFIG).Read(&found))) {
        return std::nullopt;
    }
    ForeignViews foreign{.ctrlId = ctrlId,
                         .maxVirtualDisks = maxVirtualDisks,
                         .foreignGUIDcount = std::min(found.count, MR_MAX_FOREIGN_CONFIGS)};

    const u32 status = AddView(&foreign, MR_ALL_FOREIGN_CONFIGS);
    if (!CanGoOnAfter(status, ctrlId)) return std::nullopt;
    if (!Succeeded("reading the configuration", ReadConfig(ctrlId, &foreign.current))) {
        return std::nullopt;
    }
    // After MFI_STAT_FOREIGN_CONFIG_INCOMPLETE neither of these lines applies: the views stay
    // empty and the count stays 0.
    if (status == MFI_STAT_OK) foreign.countAfterImport = foreign.views.front()->logDrvCount;
    if (status == MFI_STAT_LD_MAX_CONFIGURED) ReadViewsOneByOne(&foreign);
    return foreign;
}

u32 sasForeignConfigMaxVD(ForeignViews* foreign, u32* foreignVDcount) {
    u32 status = MFI_STAT_OK;
    for (u32 index = 0; index < foreign->foreignGUIDcount; ++index) {
        status = AddView(foreign, static_cast<u8>(index));
    }
    *foreignVDcount = 0;
    for (const ConfigView& view : foreign->views) *foreignVDcount += ForeignCountOf(*foreign, view);

    const u32 current = foreign->current->logDrvCount;
    // Tested first, because a full controller with foreign virtual disks waiting would also pass
    // the next test. With a limit of 64, 64 configured ones give this status, and 60 configured
    // plus 5 foreign give the next.
    if (current == foreign->maxVirtualDisks) return SS_STATUS_VD_LIMIT_REACHED;
    if (current + *foreignVDcount > foreign->maxVirtualDisks) {
        return SS_STATUS_VD_LIMIT_EXCEEDED_BY_IMPORT;
    }
    return status;
}

// The pointer leads into foreign.current and is good only while that reply is left alone.
const MR_LD_CONFIG* ConfiguredCounterpart(const ForeignViews& foreign, const MR_LD_CONFIG& drive) {
    for (const MR_LD_CONFIG& own : LogicalDrives(foreign.current)) {
        if (own.properties.ldRef.targetId == drive.properties.ldRef.targetId) return &own;
    }
    return nullptr;
}

std::vector<u16> DedicatedSparesOf(const ConfigView& view, u16 arrayRef) {
    std::vector<u16> deviceIds;
    for (const MR_SPARE& spare : Spares(view)) {
        if (spare.spareType.isDedicated && std::ranges::count(ArrayRefs(spare), arrayRef) != 0) {
            deviceIds.push_back(spare.ref.deviceId);
        }
    }
    return deviceIds;
}

std::optional<std::vector<ScannedDisk>> ScanDisks(u32 ctrlId) {
    Reply<MR_PD_LIST> list;
    if (!Succeeded("listing the disks", GetPDList(ctrlId, &list))) return std::nullopt;
    std::vector<ScannedDisk> disks;
    for (const MR_PD_ADDRESS& device : Devices(list)) {
        MR_PD_INFO info;
        // The type is known only from this reply, so a device that is no disk must be readable too
        // before it can be skipped.
        if (!Succeeded("reading a disk", GetPDInfo(device.deviceId, ctrlId, &info))) {
            return std::nullopt;
        }
        if (info.scsiDevType != SCSI_DEVICE_DISK) continue;
        disks.push_back({.deviceId = device.deviceId,
                         .foreign = info.state.ddf.pdType.isForeign != 0,
                         .locked = info.security.locked != 0});
    }
    return disks;
}

bool IsForeignDisk(u32 ctrlId, u16 deviceId) {
    MR_PD_INFO info;
    return deviceId != MR_PD_INVALID && GetPDInfo(deviceId, ctrlId, &info) == MFI_STAT_OK &&
           info.scsiDevType == SCSI_DEVICE_DISK && info.state.ddf.pdType.isForeign;
}

}  // namespace sasmok
