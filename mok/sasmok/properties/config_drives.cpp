// Configuration queries about what a logical drive is made of.
#include <utility>

#include "platform/host/codes.h"
#include "sasmok/core/common_requests.h"
#include "sasmok/core/log.h"
#include "sasmok/core/replies.h"
#include "sasmok/core/store.h"
#include "sasmok/core/targets.h"
#include "sasmok/models/properties.h"
#include "sasmok/properties/config_queries.h"
#include "sasmok/properties/device_values.h"
#include "sasmok/properties/drive_identity.h"

namespace sasmok {
namespace {

struct LevelRow {
    u8 primary;
    u8 qualifier;
    u32 oneSpan;
    u32 spanned;
};

constexpr LevelRow kLevels[] = {
    {MR_PRL_RAID0, MR_RLQ_SIMPLE, SS_RAID0, SS_RAID0},
    {MR_PRL_RAID1, MR_RLQ_SIMPLE, SS_RAID1, SS_RAID10},
    {MR_PRL_RAID5, MR_RLQ_ROTATING_PARITY, SS_RAID5, SS_RAID50},
    {MR_PRL_RAID6, MR_RLQ_ROTATING_PARITY, SS_RAID6, SS_RAID60},
    {MR_PRL_RAID1E, MR_RLQ_SIMPLE, SS_RAID1E, SS_RAID10},
};

u32 UnspannedRaid1ELevel(const MR_LD_PARAMETERS& params, u32 model) {
    if (params.spanDepth == 1 && RAID1E_AS_RAID10_MODELS.Contains(model)) return SS_RAID10;
    return params.SRL == MR_SRL_STRIPED || params.SRL == MR_SRL_SPANNED ? SS_RAID1E : 0;
}

std::optional<MemberKinds> PublishedKinds(const SDOConfig* set) {
    const MemberKinds kinds = KindsOf(set);
    if (kinds.protocol == 0 || kinds.media == 0 || !FindU32(set, SSPROP_SECTOR_SIZE_U32)) {
        return std::nullopt;
    }
    return kinds;
}

// Some firmware calls every SATA drive a hard disk.
bool IsDisguisedSsd(u32 cid, u16 deviceId, const MR_PD_INFO& disk) {
    if (disk.state.ddf.pdType.intf != MR_PD_INTERFACE_SATA) return false;
    DebugPrint("SASMOK:GetVirtualDiskProtocol: If SATA HDD double check if this is really a HDD");
    DebugPrint("SASMOK:GetVirtualDiskProtocol: ATASSDDisk command");
    if (IsSATASSDDisk(deviceId, cid) != SS_STATUS_SUCCESS) return false;
    DebugPrint("SASMOK:GetVirtualDiskProtocol: looks like this is of SSD type");
    return true;
}

// A member of unknown media makes the media so far unknown too.
u32 MediaWith(u32 media, u32 cid, u16 deviceId, const MR_PD_INFO& disk) {
    switch (disk.mediaType) {
        case MR_PD_MEDIA_HDD:
            return media | SS_MEDIA_HDD | (IsDisguisedSsd(cid, deviceId, disk) ? SS_MEDIA_SSD : 0);
        case MR_PD_MEDIA_SSD: return media | SS_MEDIA_SSD;
        default: return 0;
    }
}

void AddMember(MemberKinds& kinds, DriveMembers& members, u32 slot) {
    const u16 deviceId = members.List()[slot];
    if (deviceId == MR_PD_INVALID) return;
    const std::optional<MR_PD_INFO>& disk = members.Disk(slot);
    if (!disk) return;
    if (disk->fwState == MR_PD_STATE_FAILED) {
        DebugPrint("SASMOK:GetVirtualDiskProtocol: PD state at index %d of %d is %d",
                   static_cast<int>(slot), static_cast<int>(members.List().size()), disk->fwState);
        return;
    }
    kinds.protocol |= BusProtocolOf(*disk);
    DebugPrint("SASMOK:GetVirtualDiskProtocol: pdinfo.mediaType type for arraydisk %u is %u", slot,
               disk->mediaType);
    kinds.media = MediaWith(kinds.media, members.cid(), deviceId, *disk);
    DebugPrint("SASMOK:GetVirtualDiskProtocol: disk media type for arraydisk %u is %u", slot,
               kinds.media);
    kinds.sector = SectorSizeOf(*disk);
    DebugPrint("SASMOK:GetVirtualDiskProtocol: disk sector size for arraydisk %u is %u", slot,
               kinds.sector);
}

bool IsFullyMixed(const MemberKinds& kinds) {
    return kinds.protocol == (SS_BUS_SAS | SS_BUS_SATA) &&
           kinds.media == (SS_MEDIA_HDD | SS_MEDIA_SSD);
}

MemberKinds KindsFromMembers(DriveMembers& members) {
    MemberKinds kinds;
    if (members.ReadList() != SS_STATUS_SUCCESS) return kinds;
    for (u32 slot = 0; slot < members.List().size() && !IsFullyMixed(kinds); ++slot) {
        AddMember(kinds, members, slot);
    }
    return kinds;
}

// What the set or the store already says. Logs it.
std::optional<MemberKinds> PublishedKindsOf(const SDOConfig* virtualdisk) {
    LOG_DETAIL("GetVirtualDiskProtocol: entry, vd follows...");
    DumpSet(virtualdisk);
    if (const std::optional<MemberKinds> own = PublishedKinds(virtualdisk)) {
        DebugPrint("SASMOK:GetVirtualDiskProtocol: protocol=%u already set in sdo", own->protocol);
        DebugPrint("SASMOK:GetVirtualDiskProtocol: exit, media=%u already set in sdo", own->media);
        DebugPrint("SASMOK:GetVirtualDiskProtocol: exit, sector size=%u already set in sdo",
                   own->sector);
        return own;
    }
    if (const std::optional<MemberKinds> stored = PublishedKinds(Retrieve(virtualdisk).get())) {
        DebugPrint(
            "SASMOK:GetVirtualDiskProtocol: exit, protocol=%u media=%u sector size=%u already set "
            "in dm cache",
            stored->protocol, stored->media, stored->sector);
        return stored;
    }
    return std::nullopt;
}

MemberKinds LogKindsOfMembers(MemberKinds kinds) {
    DebugPrint(
        "SASMOK:GetVirtualDiskProtocol: exit, pd of this vd reports a protocol of %u, media of %u "
        "and sector size of %u",
        kinds.protocol, kinds.media, kinds.sector);
    return kinds;
}

}  // namespace

u32 GetRAIDLevel(const MR_LD_PARAMETERS& params, u32 controllerModel) {
    for (const LevelRow& row : kLevels) {
        if (row.primary != params.PRL || row.qualifier != params.RLQ) continue;
        const u32 level = params.spanDepth > 1 ? row.spanned : row.oneSpan;
        return level == SS_RAID1E ? UnspannedRaid1ELevel(params, controllerModel) : level;
    }
    return 0;
}

MemberKinds KindsOf(const SDOConfig* disk) {
    return {U32OrZero(disk, SSPROP_BUS_PROTOCOL_U32), U32OrZero(disk, SSPROP_MEDIA_TYPE_U32),
            U32OrZero(disk, SSPROP_SECTOR_SIZE_U32)};
}

MemberKinds KindsWithSectorOf(const SDOConfig* disk) {
    MemberKinds kinds = KindsOf(disk);
    if (kinds.sector == 0) kinds.sector = SMALL_SECTOR_SIZE;
    return kinds;
}

u32 DriveMembers::ReadList() {
    if (!listStatus_) {
        listStatus_ = GetPDsInLD(cid_, targetId_, &list_);
        if (*listStatus_ != SS_STATUS_SUCCESS) list_ = {};
        disks_.resize(List().size());
    }
    return *listStatus_;
}

std::span<const u16> DriveMembers::List() const { return Members(list_); }

const std::optional<MR_PD_INFO>& DriveMembers::Disk(size_t slot) {
    std::optional<std::optional<MR_PD_INFO>>& disk = disks_.at(slot);
    if (!disk) {
        MR_PD_INFO info;
        const bool read = GetPDInfo(List()[slot], cid_, &info) == SS_STATUS_SUCCESS;
        disk = read ? std::optional(info) : std::nullopt;
    }
    return *disk;
}

MemberKinds GetVirtualDiskProtocol(const SDOConfig* virtualdisk) {
    if (const std::optional<MemberKinds> published = PublishedKindsOf(virtualdisk)) {
        return *published;
    }
    const std::optional<u32> cid = FindU32(virtualdisk, SSPROP_CONTROLLERNUM_U32);
    const std::optional<u8> targetId = TargetIdOf(virtualdisk);
    if (!cid || !targetId) return LogKindsOfMembers({});
    DriveMembers members(*cid, *targetId);
    return LogKindsOfMembers(KindsFromMembers(members));
}

MemberKinds GetVirtualDiskProtocol(const SDOConfig* virtualdisk, DriveMembers& members) {
    if (const std::optional<MemberKinds> published = PublishedKindsOf(virtualdisk)) {
        return *published;
    }
    return LogKindsOfMembers(KindsFromMembers(members));
}

void getPIPropertyValueForAllVd(u32 cid, const Reply<MR_LD_LIST>& ldlist,
                                std::span<u32> vdPIEnable) {
    DebugPrint("SASMOK:getPIPropertyValueForAllVd: entry");
    const std::span<const MR_LD_LIST_ENTRY> drives = Drives(ldlist);
    for (u32 i = 0; i < std::min(drives.size(), vdPIEnable.size()); ++i) {
        DebugPrint("SASMOK:getPIPropertyValueForAllVd: calling storlib for associated pds...");
        MR_LD_INFO info;
        if (GetLDInfo(cid, drives[i].ref.targetId, &info) != SS_STATUS_SUCCESS) {
            DebugPrint(
                "SASMOK:getPIPropertyValueForAllVd: Failed to add Vdisk (index = %u) PI enable "
                "property",
                i);
            continue;
        }
        vdPIEnable[i] = info.ldConfig.params.piType != MR_LD_PI_NONE;
        DebugPrint(
            "SASMOK:getPIPropertyValueForAllVd: Added Vdisk (index = %u) PI enable (=%u) property",
            i, vdPIEnable[i]);
    }
    DebugPrint("SASMOK:getPIPropertyValueForAllVd: exit");
}

}  // namespace sasmok
