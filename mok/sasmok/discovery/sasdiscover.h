// Discovery publishes the controllers, and everything below them, in the host's store.
//
// Any thread may call these. Each takes the discovery mutex, so never call one while holding the
// cache mutex.
#pragma once

#include "platform/types.h"

namespace sasmok {

// The first discovery, and the only one that numbers controllers: publishes all that can be read,
// numbered from `firstNumber` up. `controllercount`, unless NULL, rises by one for each stored.
//
// A walk that fails ends the discovery with its status. Otherwise the status is that of the last
// step, so a later success hides a controller that was skipped.
u32 DiscoverAllControllers(u32 firstNumber, u32* controllercount);

// The same for the one controller that is stored under that number.
u32 sasDiscover(u32 globalcontrollernumber, u32* controllercount);

// Rediscovers one controller, once for a whole burst of events: until the event thread has passed
// the events that are waiting now, further requests for it are answered with 0 and no walk.
u32 sasDiscover(u32 globalcontrollernumber);

// Refreshes the controller object alone. SS_STATUS_ERROR when it is not stored under that number
// or cannot be read.
u32 discoverController(u32 cid, u32 globalcontrollernumber);

// Rediscovers each controller of the first library. Always 0.
u32 sasCompleteDiscover();

}  // namespace sasmok
