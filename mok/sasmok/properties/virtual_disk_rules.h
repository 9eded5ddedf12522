// What the firmware's facts about a logical drive mean to the host: its health, its policies and
// what may be done with it. Functions of plain values.
#pragma once

#include <optional>
#include <string>

#include "platform/host/objects.h"
#include "platform/storelib/logical_drive.h"

namespace sasmok {

// What a scan of a drive's member disks has found.
struct MemberFacts {
    bool canBlink = false;  // all of them were read, and sit in enclosures
    bool badBlockTableFull = false;
    bool canCopyBack = false;
};

// Everything that decides a virtual disk's health and operations.
struct VirtualDiskFacts {
    MR_LD_INFO info{};
    MR_LD_ALLOWED_OPS allowed{};
    MemberFacts members;
    u32 level = 0;  // an SS_RAID bit

    // Its controller and the host.
    u32 model = 0;
    bool onStorelib = true;
    bool hasLocalKey = false;
    bool copybackEnabled = false;
    bool tebMode = false;
    bool lockdown = false;

    const MR_LD_PARAMETERS& params() const { return info.ldConfig.params; }
};

struct VirtualDiskHealth {
    u64 state = 0;
    u32 status = SS_HEALTH_UNKNOWN;

    friend bool operator==(const VirtualDiskHealth&, const VirtualDiskHealth&) = default;
};

struct VirtualDiskMethods {
    u32 supported = 0;
    u32 current = 0;  // allowed now

    friend bool operator==(const VirtualDiskMethods&, const VirtualDiskMethods&) = default;
};

VirtualDiskHealth HealthOf(const VirtualDiskFacts& drive);
VirtualDiskMethods MethodsOf(const VirtualDiskFacts& drive);
u32 AttributesOf(const VirtualDiskFacts& drive);

// Only some models keep track of them.
bool HasBadBlocks(const VirtualDiskFacts& drive);

std::string NameOf(const VirtualDiskFacts& drive, u8 targetId);

// In blocks; none where a stripe means nothing.
std::optional<u32> StripeSizeOf(const VirtualDiskFacts& drive);

// `protocol` is that of the drive's members.
u32 DiskCachePolicyOf(const VirtualDiskFacts& drive, u32 protocol);

// From a set of MR_LD_CACHE bits.
u32 WritePolicyOf(u8 cachePolicy);
u32 ReadPolicyOf(u8 cachePolicy);

}  // namespace sasmok
