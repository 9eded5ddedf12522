#include "sasmok/operations/reconstruction.h"

#include "platform/host/disk_masks.h"
#include "sasmok/core/attributes.h"
#include "sasmok/core/common_requests.h"
#include "sasmok/core/outcome.h"

namespace sasmok {
namespace {

constexpr Refusal kReconstructionRefusals[] = {
    {MFI_STAT_INVALID_SEQUENCE_NUMBER, SS_STATUS_SEQUENCE_OUT_OF_SYNC},
    {MFI_STAT_DRIVE_TOO_SMALL, SS_STATUS_DISK_TOO_SMALL},
    {MFI_STAT_LD_CC_IN_PROGRESS, SS_STATUS_RECONSTRUCTION_BUSY},
    {MFI_STAT_LD_INIT_IN_PROGRESS, SS_STATUS_RECONSTRUCTION_BUSY},
    {MFI_STAT_LD_RBLD_IN_PROGRESS, SS_STATUS_RECONSTRUCTION_BUSY},
    {MFI_STAT_LD_RECON_IN_PROGRESS, SS_STATUS_RECONSTRUCTION_BUSY},
};

std::optional<std::vector<NamedDisk>> DisksOn(u32 ctrlId, std::optional<SetList> sets) {
    if (!sets) return std::nullopt;
    std::vector<NamedDisk> disks;
    for (const SDOConfig* set : *sets) {
        const std::optional<u16> deviceId = DeviceIdOn(ctrlId, set);
        if (!deviceId) return std::nullopt;
        disks.push_back({set, *deviceId, HasAttribute(set, ATTRIB_DISK_DEDICATED_SPARE)});
    }
    return disks;
}

bool Lists(std::span<const NamedDisk> disks, u16 deviceId) {
    return std::ranges::count(disks, deviceId, &NamedDisk::deviceId) != 0;
}

}  // namespace

std::vector<u16> Reconfiguration::Added() const {
    std::vector<u16> added;
    for (const NamedDisk& disk : requested) {
        if (disk.dedicatedSpare) {
            DebugPrint("SASMOK:sasReConfigVirtualDisk: ignoring a dhs in the drive list");
        } else if (!Lists(members, disk.deviceId)) {
            added.push_back(disk.deviceId);
        }
    }
    return added;
}

std::vector<u16> Reconfiguration::Removed() const {
    std::vector<u16> removed;
    for (const NamedDisk& member : members) {
        if (!Lists(requested, member.deviceId)) removed.push_back(member.deviceId);
    }
    return removed;
}

std::optional<Reconfiguration> ReconfigurationOf(const _mokmulti* inp) {
    const SDOConfig* virtualDisk = SetIn(inp->param0);
    const std::optional<DriveTarget> drive = DriveTargetOf(virtualDisk);
    if (!drive) return std::nullopt;
    auto members = DisksOn(drive->ctrlId, SetsIn(inp->param1, inp->param2));
    auto requested = DisksOn(drive->ctrlId, SetsIn(inp->param3, inp->param4));
    if (!members || !requested) return std::nullopt;
    std::erase_if(*members, [](const NamedDisk& disk) { return disk.dedicatedSpare; });
    return Reconfiguration{virtualDisk, *drive, std::move(*members), std::move(*requested)};
}

SDOConfig* ControllerIn(const StoreList& controllers) {
    if (!controllers.empty()) return *controllers.begin();
    DebugPrint("SASMOK:sasReConfigVirtualDisk: can't find controller?!?");
    return nullptr;
}

bool ListDisks(u32 ctrlId, std::span<const u16> deviceIds, MR_RECON* request) {
    if (deviceIds.size() > std::size(request->newPd)) return false;
    request->newPdCount = 0;
    for (const u16 deviceId : deviceIds) {
        u32 seqNum = 0;
        if (GetPDSequenceNumber(deviceId, ctrlId, &seqNum) != MFI_STAT_OK) return false;
        request->newPd[request->newPdCount++] = {deviceId, static_cast<u16>(seqNum)};
    }
    return true;
}

u32 StartReconstruction(DriveTarget drive, MR_RECON request) {
    u32 seqNum = 0;
    u32 status = GetLDSequenceNumber(drive.targetId, drive.ctrlId, &seqNum);
    if (status != MFI_STAT_OK) return SS_STATUS_RECONSTRUCTION_FAILED;
    request.ldRef = {.targetId = drive.targetId, .seqNum = static_cast<u16>(seqNum)};
    status = Request(drive.ctrlId, SL_START_RECONSTRUCTION)
                 .ForDrive(drive.targetId, request.ldRef.seqNum)
                 .Write(request);
    DebugPrint("SASMOK:sasReConfigVirtualDisk: reconstruction request returns %u", status);
    return HostStatusOf(status, kReconstructionRefusals, SS_STATUS_RECONSTRUCTION_FAILED);
}

}  // namespace sasmok
