#include "sasmok/capabilities/sasgetcaps.h"

#include "sasmok/capabilities/create_query.h"
#include "sasmok/core/log.h"
#include "sasmok/core/slots.h"

namespace sasmok {

u32 sasGetcaps(_mokmulti* inp) {
    switch (SubCommandOf(inp)) {
        case SS_CMD_CREATE_VIRTUAL_DISK: return sasGetcapsCreate(inp);
        default: break;
    }
    DebugPrint("SASMOK:sasGetcaps: unsupported function");
    return SS_STATUS_UNSUPPORTED;
}

}  // namespace sasmok
