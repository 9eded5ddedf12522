// The query for the ways in which an existing virtual disk can be changed.
#pragma once

#include "platform/host/mokdefs.h"

namespace sasmok {

// SSPROP_RULES_U32: what is asked.
enum ReconfigurationRule : u32 {
    RECONFIG_ADDABLE_DISKS = 3,  // which of the requested disks can be added
    RECONFIG_ADD_DISKS = 4,      // which levels the members and the added disks allow
    RECONFIG_TRANSFORM = 5,      // which levels the members alone allow
    RECONFIG_EXPAND = 6,         // how far it can grow without new disks
};

// param0 is the virtual disk, param1 and param2 its disks (dedicated spares included) and their
// count, param3 and param4 the requested disks and theirs, param5 the parameters, param6 the
// controller.
//
// With SSPROP_SILENT_U32 among the parameters nothing is posted. Whatever the status, param6 then
// no longer holds the controller but NULL, or an answer that the caller frees with FreeAnswer.
u32 sasGetcapsReconfig(_mokmulti* inp);

}  // namespace sasmok
