// What the firmware's facts about a foreign virtual disk mean to the host. Functions of plain
// values.
#pragma once

#include <string_view>

#include "platform/storelib/configuration.h"
#include "sasmok/properties/virtual_disk_rules.h"

namespace sasmok {

// What stands in the way of an import.
struct ImportObstacles {
    bool partiallyForeign = false;
    bool tooManyVirtualDisks = false;
    bool missingSpan = false;
    bool notImportable = false;  // the firmware's verdict, for which the next two may account
    bool missingDisk = false;
    bool staleDisk = false;
};

// The SS_FOREIGN_REASON_ of the weightiest, or 0.
u32 ImportReasonOf(const ImportObstacles& obstacles);

VirtualDiskHealth ForeignHealthOf(u8 firmwareState, u32 importReason);

// An SS_RAID bit, or the primary level itself where the host has none.
u32 ForeignLevelOf(const MR_LD_PARAMETERS& params);

bool isVDnameContainsUnsupportedChar(std::string_view name);
std::string_view ForeignNameOf(const MR_LD_PROPERTIES& properties);

// From an MR_PD_STATE in the view to an SS_STATE bit.
u64 MemberStateAfterImport(u16 firmwareState);
u64 SpareStateAfterImport(u16 firmwareState);

}  // namespace sasmok
