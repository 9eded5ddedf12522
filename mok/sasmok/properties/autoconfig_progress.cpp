// The automatic configuration's progress on the published controller.
#include "platform/host/store.h"
#include "sasmok/core/log.h"
#include "sasmok/core/sasutil.h"
#include "sasmok/properties/controller.h"

namespace sasmok {

u32 setAutoConfigProgressState(u32 ctrlId, u32 state) {
    u32 number = 0;
    if (const u32 status = GetGlobalControllerNumber(ctrlId, &number)) {
        DebugPrint("SASMOK:setAutoConfigProgressState: controller %u is not stored.", ctrlId);
        return status;
    }
    // Only the one property is sent: the store merges, and a whole copy could undo a walk that
    // stored the controller meanwhile.
    const OwnedSet controller = ControllerKeys(number);
    PutU32(controller.get(), SSPROP_AUTOCONFIG_PROGRESS_STATE_U32, state);
    const u32 status = RalInsertObject(controller.get(), nullptr);
    if (status != SS_STATUS_SUCCESS) {
        DebugPrint(
            "SASMOK:setAutoConfigProgressState: Could not set the "
            "SSPROP_AUTOCONFIG_PROGRESS_STATE_U32 property.\n");
    }
    return status;
}

}  // namespace sasmok
