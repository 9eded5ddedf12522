// Importing and clearing the foreign configurations that a controller finds on its disks.
#pragma once

#include "platform/host/mokdefs.h"

namespace sasmok {

// Sub-commands 46, 47 and 55 of the controller's simple operation, with its block. Posts one method
// and returns its status.
u32 sasControllerForeignOps(_mokmulti* inp);

// Imports every foreign configuration of the controller and reports orphaned foreign disks, for a
// caller that has just unlocked disks. 0 or SS_STATUS_FOREIGN_IMPORT_FAILED; posts nothing.
u32 QKMImport(u32 ctrlId);

}  // namespace sasmok
