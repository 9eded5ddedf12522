/*
 * Reads and rewrites the partition list in a physical disk's property set, where the records are
 * child sets and a separate count says how many of them hold. Readers borrow the records through
 * PartitionRecords and turn them into plain Partition values for the layout arithmetic. Writers
 * first build a complete list of owned records, cloned or rebuilt, and then hand it to PutRecords,
 * which replaces list and count together. AddPartition rebuilds existing records without the
 * parent number that FixupVDNumbers adds, so the fixup has to follow the insertions. Changes stay
 * in the set passed in; storing it is left to the caller.
 */
#include "sasmok/properties/free_space.h"

#include <algorithm>

#include "platform/host/disk_masks.h"
#include "sasmok/core/log.h"
#include "sasmok/properties/virtual_disk.h"

namespace sasmok {
namespace {

// Stands in a rebuilt used record whose old record named no drive.
constexpr u32 kNoDriveNumber = 0xFFFFFFFF;

// The copies are independent of the disk, so they can be changed and then put back in place of the
// list they came from.
std::vector<OwnedSet> CloneRecords(const SDOConfig* disk) {
    std::vector<OwnedSet> clones;
    for (const SDOConfig* record : PartitionRecords(disk)) clones.push_back(Clone(record));
    return clones;
}

// What does not fit the list is dropped.
void PutRecords(SDOConfig* disk, std::vector<OwnedSet> records) {
    // The minimum means that this only ever shortens. The count below is taken after the cut, so
    // it matches the list that PartitionRecords will read.
    records.resize(std::min(records.size(), MAX_PARTITIONS));
    PutU32(disk, SSPROP_PARTITION_COUNT_U32, static_cast<u32>(records.size()));
    PutSets(disk, SSPROP_PARTITION_LIST_SDO, std::move(records));
}

// Shared by both ways of adding, for a disk whose list yields no records; the new record is then
// dropped.
void LogMissingList() {
    DebugPrint("SASMOK:AddPartition: exit, failed to retrieve partition property");
}

Partition PartitionOf(const SDOConfig* record) {
    return {U32OrZero(record, SSPROP_OBJECT_TYPE_U32),
            {U64OrZero(record, SSPROP_OFFSET_U64), U64OrZero(record, SSPROP_SIZE_U64)}};
}

std::vector<Partition> PartitionsOf(const SDOConfig* disk) {
    std::vector<Partition> partitions;
    for (const SDOConfig* record : PartitionRecords(disk))
        partitions.push_back(PartitionOf(record));
    return partitions;
}

// Carries over type, offset and size, and for a used record the drive number. Anything else in the
// old record is lost, including a parent drive number.
OwnedSet RebuildRecord(const SDOConfig* old) {
    const Partition partition = PartitionOf(old);
    OwnedSet record = NewPartition(partition.type, partition.extent);
    if (partition.type == SS_OBJ_PARTITION) {
        PutU32(record.get(), SSPROP_LOGICAL_DRIVE_NUMBER_U32,
               FindU32(old, SSPROP_LOGICAL_DRIVE_NUMBER_U32).value_or(kNoDriveNumber));
    }
    return record;
}

// Skips empty remainders, so a new record that starts or ends flush with the old one leaves no
// zero-length free record beside it.
void AppendFree(std::vector<OwnedSet>& records, Extent extent) {
    if (extent.length > 0) records.push_back(NewPartition(SS_OBJ_FREE_PARTITION, extent));
}

// Shortens a record that reaches past the end of the disk, and returns its extent.
Extent FitRecord(SDOConfig* record, u64 diskSize) {
    // Only the size is written back, and only if the cut changed it. The extent returned is the
    // one to split by, so it agrees with what the record now says.
    const Extent asked = PartitionOf(record).extent;
    DebugPrint("SASMOK:AddPartition: newlength=%llu newoffset=%llu disklength=%llu",
               Wide(asked.length), Wide(asked.offset), Wide(diskSize));
    const Extent extent = CutToDisk(asked, diskSize);
    if (extent != asked) PutU64(record, SSPROP_SIZE_U64, extent.length);
    return extent;
}

std::vector<OwnedSet> WithInserted(std::span<SDOConfig* const> oldRecords, const SDOConfig* record,
                                   Extent extent) {
    // Builds the new list in the old order. A free record at offset 0 with length 1000 that
    // receives a record at 200 with length 300 becomes free 0/200, the new record 200/300 and free
    // 500/500. If no old record can be split by the extent, the result holds the rebuilt old
    // records alone.
    std::vector<OwnedSet> records;
    for (const SDOConfig* old : oldRecords) {
        if (const std::optional<Remainders> rest = Split(PartitionOf(old).extent, extent)) {
            AppendFree(records, rest->before);
            records.push_back(Clone(record));
            AppendFree(records, rest->after);
        } else {
            records.push_back(RebuildRecord(old));
        }
    }
    return records;
}

// The child of virtual disk `number` whose span is the given array.
std::optional<u32> SpanChildOn(u32 arrayRef, u32 number, std::span<SDOConfig* const> virtualdisks) {
    // Finds the parent first, so children are fetched for one virtual disk at most, and not at all
    // when the number is unknown.
    const auto parent = std::ranges::find_if(virtualdisks, [&](const SDOConfig* drive) {
        return FindU32(drive, SSPROP_LOGICAL_DRIVE_NUMBER_U32) == number;
    });
    if (parent == virtualdisks.end()) return std::nullopt;
    std::vector<OwnedSet> children;
    GetChildVdiskProps(*parent, &children);
    for (const OwnedSet& child : children) {
        // A child without an array reference never matches, because an empty optional differs from
        // a number.
        if (FindU32(child.get(), SSPROP_ARRAY_REF_U32) == arrayRef) {
            return FindU32(child.get(), SSPROP_LOGICAL_DRIVE_NUMBER_U32);
        }
    }
    return std::nullopt;
}

}  // namespace

// The shortest of list, count and MAX_PARTITIONS wins: a count of 5 over a list of 3 gives 3
// records, and a missing count gives none. The pointers are borrowed, so they must not be used
// once PutRecords has replaced the list.
std::vector<SDOConfig*> PartitionRecords(const SDOConfig* disk) {
    std::vector<SDOConfig*> records = FindSets(disk, SSPROP_PARTITION_LIST_SDO);
    const size_t count = U32OrZero(disk, SSPROP_PARTITION_COUNT_U32);
    records.resize(std::min({records.size(), count, MAX_PARTITIONS}));
    return records;
}

std::vector<SDOConfig*> UsedPartitions(const SDOConfig* disk) {
    std::vector<SDOConfig*> partitions = PartitionRecords(disk);
    // A record without a type reads as 0 and is judged by that value.
    std::erase_if(partitions, [](const SDOConfig* partition) {
        return U32OrZero(partition, SSPROP_OBJECT_TYPE_U32) != SS_OBJ_PARTITION;
    });
    return partitions;
}

OwnedSet NewPartition(u32 type, Extent extent) {
    OwnedSet partition = NewSet({{SSPROP_OBJECT_TYPE_U32, type}});
    PutU64(partition.get(), SSPROP_OFFSET_U64, extent.offset);
    PutU64(partition.get(), SSPROP_SIZE_U64, extent.length);
    return partition;
}

void AddPartition(SDOConfig* pSSArrayDisk, OwnedSet pssnewpartition) {
    LOG_DETAIL("AddPartition: entry, new partition follows...");
    DumpSet(pssnewpartition.get());
    // The count decides, not the list. With a count of 0 the record becomes the whole list as it
    // is, without being fitted to the disk size or split into anything.
    if (U32OrZero(pSSArrayDisk, SSPROP_PARTITION_COUNT_U32) == 0) {
        std::vector<OwnedSet> records;
        records.push_back(std::move(pssnewpartition));
        return PutRecords(pSSArrayDisk, std::move(records));
    }
    const std::vector<SDOConfig*> oldRecords = PartitionRecords(pSSArrayDisk);
    // Here the count claims records but the list has none, so there is nothing to split.
    if (oldRecords.empty()) return LogMissingList();
    const u64 diskSize = U64OrZero(pSSArrayDisk, SSPROP_SIZE_U64);
    // Must come before WithInserted, which clones the record: the clone then carries the shortened
    // size. The old records are read while the disk still holds them, and the list is replaced
    // last.
    const Extent extent = FitRecord(pssnewpartition.get(), diskSize);
    PutRecords(pSSArrayDisk, WithInserted(oldRecords, pssnewpartition.get(), extent));
}

void AddPartition2(SDOConfig* pSSArrayDisk, OwnedSet pssnewpartition) {
    // Unlike AddPartition, this keeps the existing records whole, with all their properties, and
    // needs at least one of them. On a full list PutRecords cuts off the last entry, which is the
    // new one.
    std::vector<OwnedSet> records = CloneRecords(pSSArrayDisk);
    if (records.empty()) return LogMissingList();
    records.push_back(std::move(pssnewpartition));
    PutRecords(pSSArrayDisk, std::move(records));
    LOG_DETAIL("AddPartition2: exit");
}

DiskSpace FindLargestFreeandContiguous(const SDOConfig* pSSArrayDisk, u64 arraysize) {
    const std::vector<Partition> partitions = PartitionsOf(pSSArrayDisk);
    DebugPrint("SASMOK:FindLargestFreeandContiguous: numpart=%u",
               static_cast<u32>(partitions.size()));
    const DiskSpace space = SumSpace(partitions, arraysize);
    DebugPrint("SASMOK:FindLargestFreeandContiguous: exit, free=%llu contig=%llu", Wide(space.free),
               Wide(space.contiguous));
    return space;
}

std::optional<u64> GetFreeSpaceOffsetForDisk(const SDOConfig* pSSArrayDisk) {
    // No array size limit applies here, so the range found can lie beyond the limit given to
    // FindLargestFreeandContiguous.
    const std::optional<Extent> largest = LargestFreeExtent(PartitionsOf(pSSArrayDisk));
    return largest ? std::optional(largest->offset) : std::nullopt;
}

void FixupVDNumbers(SDOConfig* arraydisk, std::span<SDOConfig* const> virtualdisks) {
    // A disk with no array reference is treated like one marked NO_ARRAY and left untouched.
    const u32 arrayRef = FindU32(arraydisk, SSPROP_ARRAY_REF_U32).value_or(NO_ARRAY);
    if (arrayRef == NO_ARRAY) return;
    std::vector<OwnedSet> records = CloneRecords(arraydisk);
    for (const OwnedSet& record : records) {
        const std::optional<u32> number = FindU32(record.get(), SSPROP_LOGICAL_DRIVE_NUMBER_U32);
        if (!number) continue;
        // For a record naming drive 7 whose child on this array is 12, the parent number becomes 7
        // and the drive number 12. A drive without a child on this array keeps its record
        // unchanged.
        if (const std::optional<u32> child = SpanChildOn(arrayRef, *number, virtualdisks)) {
            PutU32(record.get(), SSPROP_PARENT_LOGICAL_DRIVE_NUMBER_U32, *number);
            PutU32(record.get(), SSPROP_LOGICAL_DRIVE_NUMBER_U32, *child);
        }
    }
    // An empty list is not written, so a disk without records gains neither a list nor a count.
    if (!records.empty()) PutRecords(arraydisk, std::move(records));
}

}  // namespace sasmok
