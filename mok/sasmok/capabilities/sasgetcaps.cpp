#include "sasmok/capabilities/sasgetcaps.h"

#include "sasmok/capabilities/create_query.h"
#include "sasmok/capabilities/foreign_previews.h"
#include "sasmok/capabilities/reconfiguration.h"
#include "sasmok/capabilities/spare_candidates.h"
#include "sasmok/core/log.h"
#include "sasmok/core/slots.h"

namespace sasmok {

u32 sasGetcaps(_mokmulti* inp) {
    switch (SubCommandOf(inp)) {
        case SS_CMD_CREATE_VIRTUAL_DISK: return sasGetcapsCreate(inp);
        case SS_CMD_ASSIGN_GLOBAL_HOT_SPARE:
        case SS_CMD_ASSIGN_DEDICATED_HOT_SPARE:
        case SS_CMD_EDIT_DEDICATED_HOT_SPARES: return sasGetcapsHotSpare(inp);
        case SS_CMD_RECONFIGURE_VIRTUAL_DISK: return sasGetcapsReconfig(inp);
        case SS_CMD_GET_FOREIGN_CONFIGS: return sasGetcapsForeignConfigs(inp);
        case SS_CMD_GET_FOREIGN_VD_DISKS:
        case SS_CMD_GET_FOREIGN_VD_DEDICATED_SPARES: return sasGetcapsPDForForeignVD(inp);
        default: break;
    }
    DebugPrint("SASMOK:sasGetcaps: unsupported function");
    return SS_STATUS_UNSUPPORTED;
}

}  // namespace sasmok
