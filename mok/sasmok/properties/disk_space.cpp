// A disk's size, and which virtual disks use it.
#include <algorithm>

#include "platform/host/disk_masks.h"
#include "sasmok/core/common_requests.h"
#include "sasmok/core/log.h"
#include "sasmok/core/replies.h"
#include "sasmok/models/properties.h"
#include "sasmok/properties/device_values.h"
#include "sasmok/properties/disk_reading.h"
#include "sasmok/properties/free_space.h"

namespace sasmok {
namespace {

// Calls `visit` with each span that lies on the array, and with the span's logical drive.
void ForEachSpanOn(const DiskReading& disk, u16 arrayRef, auto&& visit) {
    for (const MR_LD_CONFIG& drive : LogicalDrives(disk.Config())) {
        for (const MR_SPAN& span : Spans(drive)) {
            if (span.arrayRef == arrayRef) visit(drive, span);
        }
    }
}

const MR_ARRAY* FindArray(const DiskReading& disk) {
    for (const MR_ARRAY& array : Arrays(disk.Config())) {
        DebugPrint("SASMOK:GetAdiskProps: pConfigData -> arrayCount=%u",
                   u32{disk.Config()->arrayCount});
        for (const MR_ARRAY_MEMBER& member : Members(array)) {
            if (member.ref.deviceId == disk.address.deviceId) return &array;
        }
    }
    return nullptr;
}

void AddUsedPartition(DiskReading& disk, const MR_LD_CONFIG& drive, const MR_SPAN& span) {
    OwnedSet partition = NewPartition(
        SS_OBJ_PARTITION, {disk.sectorSize * span.startBlock, disk.sectorSize * span.numBlocks});
    PutU32(partition.get(), SSPROP_PARTITION_USED_FLAG_U32, 1);
    PutU32(partition.get(), SSPROP_LOGICAL_DRIVE_NUMBER_U32, drive.properties.ldRef.targetId);
    AddPartition(disk.set, std::move(partition));
}

void NoteDrive(DiskFacts& facts, const MR_LD_PARAMETERS& drive) {
    DebugPrint("SASMOK:GetAdiskProps: Adprops pitype=%u", u32{drive.piType});
    if (drive.piType != MR_LD_PI_NONE) facts.protectionInformation = true;
    if (drive.PRL != MR_PRL_RAID0) facts.redundant = true;
    if (drive.state != MR_LD_STATE_OPTIMAL) facts.driveState = drive.state;
}

bool DescribeMember(DiskReading& disk) {
    DebugPrint("SASMOK:GetAdiskProps: Disk is part of VD/EPD-PT drive");
    const MR_ARRAY* array = FindArray(disk);
    if (!array) return false;
    PutU32(disk.set, SSPROP_ARRAY_REF_U32, array->arrayRef);
    disk.arraySize = disk.sectorSize * array->size;
    ForEachSpanOn(disk, array->arrayRef, [&](const MR_LD_CONFIG& drive, const MR_SPAN& span) {
        AddUsedPartition(disk, drive, span);
        NoteDrive(disk.facts, drive.params);
    });
    return true;
}

void LinkDedicatedSpare(DiskReading& disk) {
    const std::span<const MR_SPARE> spares = Spares(disk.Config());
    const auto spare = std::ranges::find_if(
        spares, [&](const MR_SPARE& entry) { return entry.ref.deviceId == disk.address.deviceId; });
    if (spare == spares.end()) return;
    for (const u16 arrayRef : ArrayRefs(*spare)) {
        ForEachSpanOn(disk, arrayRef, [&](const MR_LD_CONFIG& drive, const MR_SPAN&) {
            LinkToDrive(disk, drive.properties.ldRef.targetId);
        });
    }
}

DiskSpace SpaceOf(const DiskReading& disk) {
    if (disk.facts.IsSpare() || disk.facts.info.properties.isEPD) return {.used = disk.size};
    if (!disk.facts.InOwnVirtualDisk()) return {.free = disk.size, .contiguous = disk.size};
    const DiskSpace space = FindLargestFreeandContiguous(disk.set, disk.arraySize);
    DebugPrint("SASMOK:GetAdiskProps: arraysize=%llu, length=%llu, free=%llu", Wide(disk.arraySize),
               Wide(disk.size), Wide(space.free));
    return space;
}

// Free space invites the host to create virtual disks, which these adapters cannot.
bool HidesFreeSpace(const DiskFacts& facts) {
    return MODELS_NONRAID_DISKS.Contains(facts.model) && !MODELS_LEGACY_HBA.Contains(facts.model) &&
           !facts.teb && !facts.InOwnVirtualDisk();
}

}  // namespace

const Reply<MR_CONFIG_DATA>& DiskReading::Config() const {
    static const Reply<MR_CONFIG_DATA> kNone;
    return configured ? walk->Configuration() : kNone;
}

void DescribeSize(DiskReading& disk) {
    const u32 sectorSize = SectorSizeOf(disk.facts.info);
    disk.sectorSize = sectorSize;
    disk.size = disk.sectorSize * disk.facts.info.coercedSize;
    PutU32(disk.set, SSPROP_SECTOR_SIZE_U32, sectorSize);
    PutU64(disk.set, SSPROP_SIZE_U64, disk.size);
    PutU32(disk.set, SSPROP_PARTITION_COUNT_U32, 0);
    AddPartition(disk.set, NewPartition(SS_OBJ_FREE_PARTITION, {0, disk.size}));
}

u32 ReadConfiguration(DiskReading& disk) {
    if (MODELS_NO_CONFIGURATION.Contains(disk.facts.model) || disk.facts.hbaPersonality) {
        return MFI_STAT_OK;
    }
    disk.configured = true;
    return disk.walk->ReadConfiguration();
}

bool DescribeMembership(DiskReading& disk) {
    DiskFacts& facts = disk.facts;
    facts.member = disk.Config() && (facts.type().inVD || facts.info.properties.isEPD) &&
                   !facts.type().isForeign;
    if (facts.member) return DescribeMember(disk);
    PutU32(disk.set, SSPROP_ARRAY_REF_U32, NO_ARRAY);
    if (facts.type().isSpare) LinkDedicatedSpare(disk);
    return true;
}

void LinkToDrive(DiskReading& disk, u32 targetId) {
    AddPartition2(disk.set, NewSet({{SSPROP_OBJECT_TYPE_U32, SS_OBJ_PARTITION},
                                    {SSPROP_LOGICAL_DRIVE_NUMBER_U32, targetId}}));
}

void DescribeFreeSpace(DiskReading& disk) {
    const DiskSpace space = SpaceOf(disk);
    PutU64(disk.set, SSPROP_USED_SPACE_U64, space.used);
    if (HidesFreeSpace(disk.facts)) return;
    PutU64(disk.set, SSPROP_ARRAY_SIZE_U64, disk.arraySize);
    PutU64(disk.set, SSPROP_FREE_SPACE_U64, space.free);
    PutU64(disk.set, SSPROP_LARGESTCONTIGUOUSFREESPACE_U64, space.contiguous);
}

void DescribeAssociations(DiskReading& disk) {
    PutU32(disk.set, SSPROP_ASSOCIATED_LD_COUNT_U32, 0);
    if (disk.facts.IsSpare()) return;
    for (const SDOConfig* partition : FindSets(disk.set, SSPROP_PARTITION_LIST_SDO)) {
        if (CopyAs(partition, SSPROP_LOGICAL_DRIVE_NUMBER_U32, disk.set,
                   SSPROP_MEMBER_LOGICAL_DRIVE_U32))
            return;
    }
}

}  // namespace sasmok
