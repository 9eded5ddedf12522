// What importing a controller's foreign configurations would bring.
//
// Both queries take the controller in `param0`, hold `discoveryMutex` and answer in chunks. Each
// returns the status that it posted, unless it says otherwise.
#pragma once

#include "platform/host/mokdefs.h"

namespace sasmok {

// Lists the foreign virtual disks, their spans and the orphan disks, each under a number, and marks
// the stored disks with those numbers. The marks hold until the next such query or disk walk.
u32 sasGetcapsForeignConfigs(_mokmulti* inp);

// Lists the members, or the dedicated spares, that are marked with the number in `param1`. When
// there are none it posts a success without an answer and returns SS_STATUS_NO_SPARE_CANDIDATE.
u32 sasGetcapsPDForForeignVD(_mokmulti* inp);

}  // namespace sasmok
