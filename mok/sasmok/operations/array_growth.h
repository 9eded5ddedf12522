// Growing an array to the size of its disks, which may have been replaced by larger ones since it
// was built. Any thread may call these.
#pragma once

#include <span>
#include <vector>

#include "platform/storelib/configuration.h"
#include "sasmok/properties/device_values.h"

namespace sasmok {

// The sizes of some disks, as their controller reports them. The first failure ends the reading.
struct DiskSizes {
    std::vector<u16> read;               // device ids
    bool complete = false;               // no reading failed
    u64 smallest = 0;                    // coerced blocks
    u32 sectorSize = SMALL_SECTOR_SIZE;  // of the last disk read
};

DiskSizes ReadDiskSizes(u32 ctrlId, std::span<const u16> deviceIds);
DiskSizes ReadMemberSizes(u32 ctrlId, const MR_ARRAY& array);

// Grows `array` to the smallest of `sizes`, provided that they are complete and include every one
// of its members. It never shrinks, and the record changes only when the controller has agreed.
// Returns the library's status, 0 when nothing was sent, and logs in the name of `function`.
u32 GrowArray(const char* function, u32 ctrlId, const DiskSizes& sizes, MR_ARRAY* array);

}  // namespace sasmok
