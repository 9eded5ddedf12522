// The whole of each of the five libraries. The build names the library and its entry.
#include "standin/controllers/simulator.h"

extern "C" u32 THIS_ENTRY(SL_LIB_CMD_PARAM_T* request) {
    return standin::ProcessRequest(Library::THIS_LIBRARY, request);
}
