// The commands for one existing virtual disk. They run on the host's command threads.
//
// Each posts one method with the command set of `param8`, and returns the status that it posted.
// The comments name the other slots.
#pragma once

#include "platform/host/mokdefs.h"

namespace sasmok {

// `param0` is the virtual disk. What is to be cancelled is in the sub-command.
u32 sasDeleteVirtualDisk(_mokmulti* inp);
u32 sasCheckConsistencyVirtualDisk(_mokmulti* inp);
u32 sasCancelVirtualDiskOp(_mokmulti* inp);
u32 sasClearVdBadBlocks(_mokmulti* inp);

// `param0` is the virtual disk, and `param1` an optional set that forces the initialisation.
u32 sasInitVirtualDisk(_mokmulti* inp);

// `param0` is the virtual disk, and `param1` points to the operation: locate, or a slicing query.
u32 sasVirtualDiskSimpleOperation(_mokmulti* inp);

// `param0` is the virtual disk, and `param1` holds the policies that are to change.
u32 sasSetVirtualDiskPolicies(_mokmulti* inp);

// `param0` is the virtual disk, `param1` the member and `param2` the disk that is to replace it.
u32 sasSetMemberReplace(_mokmulti* inp);

// `param0` is an array that begins with the virtual disk.
u32 sasSecureVirtualDisk(_mokmulti* inp);

// The same, and `param2` is the new name. Without a command set nothing is posted.
u32 sasRenameVD(_mokmulti* inp);

}  // namespace sasmok
