// Requests about logical drives.
#include <algorithm>

#include "standin/controllers/firmware/requests.h"
#include "standin/controllers/model/text.h"

namespace standin {
namespace {

// A handler for the logical drive that the request's reference names.
template <u32 (*answer)(Exchange&, LogicalDrive&)>
u32 ForLogicalDrive(Exchange& x) {
    LogicalDrive* drive = FindLogicalDrive(x.controller.configuration, x.request.ldRef.targetId);
    return drive ? answer(x, *drive) : MFI_STAT_DEVICE_NOT_FOUND;
}

u32 GetList(Exchange& x) {
    std::vector<MR_LD_LIST_ENTRY> entries;
    for (const LogicalDrive& drive : x.controller.configuration.logicalDrives) {
        entries.push_back({drive.config.properties.ldRef});
    }
    return AnswerBytes(x.data, Joined(MR_LD_LIST{static_cast<u32>(entries.size())}, entries));
}

u32 GetInfo(Exchange& x, LogicalDrive& drive) {
    const u64 size = DataBlocks(x.controller.configuration, drive);
    return Answer(x.data, MR_LD_INFO{drive.config, size, drive.progress});
}

u32 GetProperties(Exchange& x, LogicalDrive& drive) {
    return Answer(x.data, drive.config.properties);
}

u32 GetMembers(Exchange& x, LogicalDrive& drive) {
    SL_PD_IN_LD_T list{};
    for (const u16 deviceId : MembersOf(x.controller.configuration, drive)) {
        if (list.count < std::size(list.deviceId)) list.deviceId[list.count++] = deviceId;
    }
    return Answer(x.data, list);
}

u32 GetReconstruction(Exchange& x, LogicalDrive& drive) {
    if (!drive.progress.active.recon) return MFI_STAT_WRONG_STATE;
    MR_RECON reconstruction = drive.reconstruction;
    reconstruction.ldRef = drive.config.properties.ldRef;
    return Answer(x.data, reconstruction);
}

bool AloneOnOneArray(const Configuration& configuration, const LogicalDrive& drive) {
    const auto sharers = std::ranges::count_if(
        configuration.logicalDrives,
        [&](const LogicalDrive& other) { return LiesOn(other, drive.config.span[0].arrayRef); });
    return drive.config.params.spanDepth == 1 && sharers == 1;
}

bool CanBeSecured(const Controller& controller, const LogicalDrive& drive) {
    const auto selfEncrypting = [&](u16 deviceId) {
        const Drive* member = FindDrive(controller, deviceId);
        return member && member->security.fdeCapable;
    };
    return controller.info.adapterStatus.lockKeyAssigned &&
           drive.config.params.encryptionType == MR_LD_ENCRYPTION_NONE &&
           std::ranges::all_of(MembersOf(controller.configuration, drive), selfEncrypting);
}

MR_LD_ALLOWED_OPS AllowedOperations(const Controller& controller, const LogicalDrive& drive) {
    if (drive.allowedOps) return *drive.allowedOps;
    const MR_LD_PARAMETERS& params = drive.config.params;
    if (controller.kind != ControllerKind::Raid) return {.deleteLD = 1};
    if (params.characteristics.isEPD) {
        return {.deleteLD = 1, .secure = CanBeSecured(controller, drive)};
    }
    const auto& active = drive.progress.active;
    const bool idle = !active.cc && !active.bgi && !active.fgi && !active.recon;
    const bool optimal = params.state == MR_LD_STATE_OPTIMAL;
    return {
        .deleteLD = !active.recon,
        .startRecon = idle && optimal && AloneOnOneArray(controller.configuration, drive),
        .startCC = idle && optimal && params.PRL != MR_PRL_RAID0,
        .stopCC = active.cc,
        .startFGI = idle && params.state != MR_LD_STATE_OFFLINE,
        .stopFGI = active.fgi,
        .secure = CanBeSecured(controller, drive),
    };
}

u32 GetAllowedOperations(Exchange& x) {
    const LogicalDrive* drive = FindLogicalDrive(x.controller.configuration, x.mailbox.bytes[0]);
    if (!drive) return MFI_STAT_DEVICE_NOT_FOUND;
    const MR_LD_ALLOWED_OPS allowed = AllowedOperations(x.controller, *drive);
    if (x.data.size() == sizeof allowed) return Answer(x.data, allowed);
    return Answer(x.data, MR_LD_ALLOWED_OPS_EXT{allowed});
}

u32 GetPlainOperationsList(Exchange& x) {
    if (x.data.size() != sizeof(SL_ALL_LDS_ALLOWED_OPER_T)) return SL_ERR_INVALID_DATA_SIZE;
    SL_ALL_LDS_ALLOWED_OPER_T list{};
    for (const LogicalDrive& drive : x.controller.configuration.logicalDrives) {
        if (list.count == std::size(list.ldAllowedOps)) break;
        list.ldAllowedOps[list.count++] = {drive.TargetId(),
                                           AllowedOperations(x.controller, drive)};
    }
    return Answer(x.data, list);
}

u32 GetExtendedOperationsList(Exchange& x) {
    std::vector<MR_LD_ALLOWED_OPS_EXT> entries;
    for (const LogicalDrive& drive : x.controller.configuration.logicalDrives) {
        if (entries.size() <= drive.TargetId()) entries.resize(drive.TargetId() + 1U);
        entries[drive.TargetId()] = {AllowedOperations(x.controller, drive)};
    }
    const u32 count = entries.size();
    const u32 size = sizeof(MR_LD_ALLOWED_OPS_LIST_EXT) + count * sizeof(MR_LD_ALLOWED_OPS_EXT);
    return AnswerWhatFits(x.data, Joined(MR_LD_ALLOWED_OPS_LIST_EXT{size, count}, entries));
}

u32 GetOperationsList(Exchange& x) {
    return x.controller.info.adapterOperations2.supportExtLDAllowedOps
               ? GetExtendedOperationsList(x)
               : GetPlainOperationsList(x);
}

u32 GetOsDevices(Exchange& x, bool passThrough) {
    SL_DRIVE_DISTRIBUTION_T map{};
    for (const LogicalDrive& drive : x.controller.configuration.logicalDrives) {
        if (map.mappedDevicesCount == std::size(map.mappedDevices)) break;
        if (!drive.osDevice || drive.config.params.characteristics.isEPD != passThrough) continue;
        SL_OS_DEVICE_T& entry = map.mappedDevices[map.mappedDevicesCount++];
        entry.ldNumber = drive.TargetId();
        entry.osDriveNumber = drive.osDevice->number;
        entry.osDriveChannel = drive.TargetId() / SL_TARGETS_PER_OS_CHANNEL;
        entry.osDriveTarget = drive.TargetId() % SL_TARGETS_PER_OS_CHANNEL;
        SetText(entry.osDiskName, drive.osDevice->name);
    }
    return map.mappedDevicesCount == 0 ? SL_ERR_NO_OS_DEVICES : Answer(x.data, map);
}

u32 GetLogicalDriveMap(Exchange& x) { return GetOsDevices(x, false); }
u32 GetPassThroughMap(Exchange& x) { return GetOsDevices(x, true); }

constexpr RequestRow kRows[] = {
    {SL_GET_LD_LIST, ANY_SIZE, GetList},
    {SL_GET_LD_INFO, EXACTLY<MR_LD_INFO>, ForLogicalDrive<GetInfo>},
    {SL_GET_LD_PROPERTIES, EXACTLY<MR_LD_PROPERTIES>, ForLogicalDrive<GetProperties>},
    {SL_GET_PD_IN_LD, EXACTLY<SL_PD_IN_LD_T>, ForLogicalDrive<GetMembers>},
    {SL_GET_RECONSTRUCTION_INFO, EXACTLY<MR_RECON>, ForLogicalDrive<GetReconstruction>},
    {MR_DCMD_LD_GET_ALLOWED_OPS,
     {sizeof(MR_LD_ALLOWED_OPS), sizeof(MR_LD_ALLOWED_OPS_EXT)},
     GetAllowedOperations},
    {SL_GET_ALL_LDS_ALLOWED_OPERATION, AT_LEAST<MR_LD_ALLOWED_OPS_LIST_EXT>, GetOperationsList},
    {SL_LD_DISTRIBUTION, EXACTLY<SL_DRIVE_DISTRIBUTION_T>, GetLogicalDriveMap},
    {SL_PD_DISTRIBUTION, EXACTLY<SL_DRIVE_DISTRIBUTION_T>, GetPassThroughMap},
};

}  // namespace

RequestRows LogicalDriveRequests() { return kRows; }

}  // namespace standin
