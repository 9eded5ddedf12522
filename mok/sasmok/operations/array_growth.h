// Growing an array to the size of its disks, which may have been replaced by larger ones since it
// was built. Any thread may do it.
#pragma once

#include "platform/storelib/configuration.h"
#include "sasmok/properties/disk_sizes.h"

namespace sasmok {

// Grows `array` to the smallest of `sizes`, provided that they are complete and include every one
// of its members. It never shrinks, and the record changes only when the controller has agreed.
// Returns the library's status, 0 when nothing was sent, and logs in the name of `function`.
u32 GrowArray(const char* function, u32 ctrlId, const DiskSizes& sizes, MR_ARRAY* array);

}  // namespace sasmok
