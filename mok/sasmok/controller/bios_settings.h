// The settings that the controller's BIOS and PCIe interface use: the virtual disk to boot from,
// what the BIOS does on an error at start-up, and the PCIe link speed. These commands answer only
// through their return value: they post nothing, and the host reads the new state from the next
// controller read. Each returns the library's status as it stands, or SS_STATUS_ERROR for a
// missing input, and then sends nothing.
#pragma once

#include "platform/host/mokdefs.h"
#include "platform/host/property_set.h"

namespace sasmok {

// Writes the target id of the boot virtual disk to `answer`. `out` is not used.
u32 getcontrollerbootVdID(SDOConfig* controller, _mokmulti* out, u32* answer);

// Makes the virtual disk of `virtualDisk` the one to boot from, on the controller that it names.
u32 setcontrollerbootVdID(SDOConfig* controller, SDOConfig* virtualDisk);

// `param0` of `out` points to the new mode, a _MR_BIOS_CONT_ON_ERROR.
u32 setMRBiosContinueOnError(SDOConfig* controller, _mokmulti* out);

// The speed is SSPROP_PCIE_LINK_SPEED_U32 of the set, a _MR_PCI_LINK_SPEED. A controller that
// reports no fastest speed of its own is left as it is, and the answer is 0.
u32 setPCIGENlinkspeed(SDOConfig* controller);

}  // namespace sasmok
