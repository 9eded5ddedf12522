// Arrays, the logical drives on them, and spares.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/storelib/configuration.h"
#include "platform/storelib/physical_disk.h"

namespace standin {

// A member, and where it sits.
struct Occupant {
    u16 deviceId = MR_PD_INVALID;
    u16 enclosure = MR_PD_INVALID;
    u8 slot = 0xFF;
};

struct Array {
    u16 ref = 0;
    u64 blocks = 0;                         // of each member
    std::vector<u16> members;               // device ids; MR_PD_INVALID for a missing one
    std::map<u32, Occupant> pulledMembers;  // by their place in `members`
};

// The block device that the operating system made of a logical drive.
struct OsDevice {
    u8 number = 0;  // unique in the machine
    std::string name;
    u32 partitions = 0;
    u32 bootPartitions = 0;  // the first so many of them
};

struct LogicalDrive {
    MR_LD_CONFIG config{};
    MR_LD_PROGRESS progress{};
    MR_RECON reconstruction{};  // while `progress.active.recon`
    bool locating = false;
    std::optional<OsDevice> osDevice;
    std::optional<MR_LD_ALLOWED_OPS> allowedOps;  // in place of those that follow from its state

    u8 TargetId() const { return config.properties.ldRef.targetId; }
    std::vector<MR_SPAN> Spans() const;
};

struct Spare {
    u16 deviceId = 0;
    std::vector<u16> arrays;  // none for a global spare
    bool revertible = false;
    bool enclosureAffinity = false;
};

struct Configuration {
    std::vector<Array> arrays;
    std::vector<LogicalDrive> logicalDrives;
    std::vector<Spare> spares;
};

// What another controller wrote on some of the drives. See foreign.h.
struct ForeignConfiguration {
    Configuration configuration;  // with that controller's array references and target ids
    std::map<u16, u16> states;    // of its members and spares there, by device id
    std::vector<u16> stale;       // members that missed its last changes
};

// Each gives null when there is none.
const Array* FindArray(const Configuration& configuration, u16 ref);
const Array* ArrayOf(const Configuration& configuration, u16 deviceId);
const Spare* FindSpare(const Configuration& configuration, u16 deviceId);
const LogicalDrive* FindLogicalDrive(const Configuration& configuration, u32 targetId);
LogicalDrive* FindLogicalDrive(Configuration& configuration, u32 targetId);

bool LiesOn(const LogicalDrive& drive, u16 arrayRef);

// Device ids, span after span.
std::vector<u16> MembersOf(const Configuration& configuration, const LogicalDrive& drive);

// What a span of so many members holds, if each gives `blocksEach`.
u64 DataBlocks(u8 primaryLevel, u64 members, u64 blocksEach);
u64 DataBlocks(const Configuration& configuration, const LogicalDrive& drive);

}  // namespace standin
