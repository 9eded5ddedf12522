// The controller's commands that change it in one step: the simple operations, the reset of its
// whole configuration, the discard of pinned cache and the drive-certification mode. They run on
// the host's thread; all but the last end the command by posting its outcome.
#pragma once

#include "platform/host/mokdefs.h"

namespace sasmok {

// `param0` the controller's set, `param8` the command set with the sub-command. Alarm, patrol read,
// log export, personality, automatic configuration and the enclosure-event callback; the foreign
// configurations go to sasControllerForeignOps.
u32 sasControllerSimpleOps(_mokmulti* inp);

// `param0` the controller's set, `param8` the command set. Clears every virtual disk.
u32 sasResetConfig(_mokmulti* inp);

// `param0` the controller's set, `param1` the request with SSPROP_DISCARD_CACHE_FORCE_U32.
u32 sasDiscardPinnedCache(_mokmulti* inp);

// `param0` a set with SSPROP_NONCERTIFIED_FLAG_STRING, "yes" or "no". Stores the setting and
// rediscovers every controller; answers only through its result.
u32 setNonZarnCertifiedMode(_mokmulti* inp);

// Rediscovers the controllers of every RAID library; the status of the last listing.
u32 completeSasDiscover();

}  // namespace sasmok
