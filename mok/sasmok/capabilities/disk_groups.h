// Groups of disks that may share a virtual disk: one for each existing array, and one for each kind
// of free disk. The disks' sets stay the host's.
#pragma once

#include <optional>
#include <vector>

#include "sasmok/capabilities/bounds.h"
#include "sasmok/capabilities/uneven_spans.h"
#include "sasmok/core/slots.h"
#include "sasmok/properties/config_queries.h"

namespace sasmok {

// The OR of the members' values, as a virtual disk carries it.
inline constexpr u32 BUS_SAS_AND_SATA = SS_BUS_SAS | SS_BUS_SATA;
inline constexpr u32 MEDIA_HDD_AND_SSD = SS_MEDIA_HDD | SS_MEDIA_SSD;

struct _DISKGROUP {
    u32 id = 0;  // the number of the array's first virtual disk, or a free-group id
    bool ok = true;
    u32 protocol = 0;
    u32 media = 0;
    u32 sector = 0;
    std::vector<const SDOConfig*> arraydisklist;
    std::optional<_SPANCONFIG> pSpanConfig;

    // Of an existing array.
    u32 raidlevel = 0;
    u32 spanLength = 0;
    u32 usedpartitions = 0;
    u64 length = 0;  // the bytes that a new virtual disk can take on every member

    u32 entries() const { return static_cast<u32>(arraydisklist.size()); }
};

using DiskGroups = std::vector<_DISKGROUP>;

// Free groups have the ids from -15 to -1.
constexpr bool IsFreeGroup(u32 id) { return id >= static_cast<u32>(-15); }

// None for a kind of disk from which nothing can be built.
std::optional<u32> FreeGroupId(const MemberKinds& disk, PDMixCapability mix);

// An uncertified disk counts: it never reports a normal status, however well it is.
bool IsHealthy(const SDOConfig* disk);

// Asks the controller of the first disk. MIX_NOTHING when that fails.
PDMixCapability MixCapabilityFor(SetList disks);

// Adds the disk to the group of that id. If there is none, the disk starts one when it `mayStart`
// and the table has room; otherwise it is left out.
void AddToGroup(DiskGroups* groups, u32 id, const SDOConfig* disk, bool mayStart);

// Once all disks are in: reads each existing array from the controller, and notes what kind of
// disks each group holds.
void DescribeGroups(DiskGroups* groups, PDMixCapability mix);

// Smallest first, and equal sizes by slot, unless the bounds ask for the order to stay.
void SortGroupBySize(_DISKGROUP* group, const _BOUNDS& bounds);

// The bits of SSPROP_PROTOCOL_MASK_U32 for a group's `protocol`.
u32 ProtocolMaskOf(u32 protocol);

}  // namespace sasmok
