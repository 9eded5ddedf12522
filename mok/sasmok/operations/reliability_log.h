// Exporting an NVMe drive's identity, health log and error log into the host's log directory.
#pragma once

#include "sasmok/core/property_sets.h"
#include "sasmok/operations/disk_requests.h"

namespace sasmok {

// Appends the report to the file that `paramset` names, or else to one named after the drive and
// the time. Never throws.
DiskOutcome SasExportReliabilityLog(const SDOConfig* DiskObj, OwnedSet paramset);

}  // namespace sasmok
