// How large some disks are, by their controller's word. Any thread may ask.
#pragma once

#include <span>
#include <vector>

#include "platform/storelib/configuration.h"
#include "sasmok/properties/device_values.h"

namespace sasmok {

// The first failure ends the reading.
struct DiskSizes {
    std::vector<u16> read;               // device ids
    bool complete = false;               // no reading failed
    u64 smallest = 0;                    // coerced blocks
    u32 sectorSize = SMALL_SECTOR_SIZE;  // of the last disk read
};

DiskSizes ReadDiskSizes(u32 ctrlId, std::span<const u16> deviceIds);
DiskSizes ReadMemberSizes(u32 ctrlId, const MR_ARRAY& array);

}  // namespace sasmok
