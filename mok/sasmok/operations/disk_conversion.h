// Turning non-RAID disks into RAID-capable ones, and back.
#pragma once

#include "sasmok/core/slots.h"

namespace sasmok {

// Each tries every disk, and posts a method for each that completes no command. From the first
// failure on, those methods and the result are SS_STATUS_FAILED; converted disks stay converted.
u32 sasConvertNonRAIDtoRAID(SetList disks);
u32 sasConvertRAIDtoNonRAID(SetList disks);

}  // namespace sasmok
