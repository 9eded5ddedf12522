// The disks of a virtual disk that is to be reconfigured, and the free disks that could join them.
// Everything here reads only the sets that it is given.
#pragma once

#include <vector>

#include "sasmok/core/slots.h"
#include "sasmok/properties/config_queries.h"

namespace sasmok {

// What a virtual disk asks of a new member.
struct MemberRequirements {
    PDMixCapability mixing = MIX_NOTHING;
    MemberKinds kinds;
    u64 length = 0;  // bytes
    bool secure = false;
    bool protectionInformation = false;
};

// With `checkSpares`, a hot spare is of as little use as a non-RAID disk.
bool isADiskNonRaid(const SDOConfig* disk, bool checkSpares);

// Each keeps the order of `disks`.
std::vector<const SDOConfig*> getFreeDiskList(SetList disks, const MemberRequirements& needs);
std::vector<const SDOConfig*> getNonSpareDisks(SetList disks);
std::vector<const SDOConfig*> getNonMemberDisks(SetList members, SetList disks);

// The used partitions of a disk: how many there are, and the bytes of one virtual disk's, or 0.
size_t getNumObjPartitions(const SDOConfig* disk);
u64 getPartitionLen(const SDOConfig* disk, u32 ldnum, u32 raidlevel);

}  // namespace sasmok
