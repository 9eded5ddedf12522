// A physical disk's partition list: which byte ranges belong to which virtual disk, and which are
// free. The arithmetic is in partition_layout.h.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "sasmok/core/property_sets.h"
#include "sasmok/properties/partition_layout.h"

namespace sasmok {

// The records of the disk's list, as far as its count goes. They stay the disk's.
std::vector<SDOConfig*> PartitionRecords(const SDOConfig* disk);

// Those of them that are not free.
std::vector<SDOConfig*> UsedPartitions(const SDOConfig* disk);

// A record of type SS_OBJ_PARTITION or SS_OBJ_FREE_PARTITION that names no drive yet.
OwnedSet NewPartition(u32 type, Extent extent);

// Inserts a record by its offset, splitting the record that holds it. The other records are
// rebuilt from their type, range and drive number alone. A record that finds no place is freed.
void AddPartition(SDOConfig* pSSArrayDisk, OwnedSet pssnewpartition);

// Appends a record that has no range, unless the list is full.
void AddPartition2(SDOConfig* pSSArrayDisk, OwnedSet pssnewpartition);

// Free space counts only within the first `arraysize` bytes; 0 sets no limit.
DiskSpace FindLargestFreeandContiguous(const SDOConfig* pSSArrayDisk, u64 arraysize);

// Where the largest free range begins; none on a full disk.
std::optional<u64> GetFreeSpaceOffsetForDisk(const SDOConfig* pSSArrayDisk);

// Makes the records of spanned virtual disks name the span child that lies on this disk.
// `virtualdisks` are the controller's; only those that the records name cost a request.
void FixupVDNumbers(SDOConfig* arraydisk, std::span<SDOConfig* const> virtualdisks);

// Adds to the stored members of each virtual disk the space that all of them have beyond their
// array. Runs under the discovery mutex.
void RecalculatePhysicalDriveAvailableSpace(const SDOConfig* controller);

}  // namespace sasmok
