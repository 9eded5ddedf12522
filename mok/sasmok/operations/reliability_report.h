// The text of an NVMe drive's reliability report, and the name of its file. The labels are
// part of the format, odd ones included.
#pragma once

#include <ctime>
#include <span>
#include <string>

#include "platform/drives/nvme.h"

namespace sasmok {

struct ReportedDrive {
    std::string model;
    std::string revision;
    std::string serial;
    std::string vendor;
    u32 subsystemVendorId = 0;
    u32 channel = 0;
    u32 enclosureId = 0;
    u32 slot = 0;
};

// The errors are listed up to the first entry that is not in use.
std::string ReliabilityReport(const ReportedDrive& drive, const NVME_HEALTH_LOG& health,
                              std::span<const NVME_ERROR_ENTRY> errors);

// A count of data units as "1.25 TB".
std::string HelperPrintInLargerMemoryUnits(NVME_COUNTER dataUnits);

// Without directory and extension. Whatever the serial number holds, it has no slash.
std::string DefaultReportName(std::string serial, const std::tm& time);

}  // namespace sasmok
