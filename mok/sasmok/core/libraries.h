// The five controller libraries. They live outside the global state, so that Terminate can release
// them after a failed Initialize.
#pragma once

#include "platform/storelib/library.h"
#include "platform/storelib/request.h"

namespace sasmok {

// Opens all five; 0, or SS_STATUS_ERROR at the first that is missing. Those opened stay open.
u32 sasLoadSLlibs();

// Initialises each and returns the number of controllers that they list.
u32 InitializeLibraries();

// Exits and closes those that are open. No request may be under way.
void UnloadLibraries();

// Switches the libraries' own debug logs. Safe at any time, from any thread.
void sasStartStopDebug(bool start);

// Why the dynamic loader last failed on this thread; empty when it does not say.
const char* LoaderError();

// Whether the library that the id's top byte names listed the id at Initialize. Requests for any
// other id go nowhere: a library may answer for an id that it never listed, and the top bytes
// that name no library all fall to one of them.
bool IsListedController(u32 ctrlId);

// The library's status, or SS_STATUS_ERROR when it is not open.
u32 CallLibrary(Library library, SL_LIB_CMD_PARAM_T* request);

}  // namespace sasmok
