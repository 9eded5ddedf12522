// The mode of a controller's patrol read, which lives in its patrol-read properties.
#include <cstddef>

#include "platform/host/controller_masks.h"
#include "sasmok/controller/simple_ops.h"
#include "sasmok/core/log.h"
#include "sasmok/core/property_sets.h"
#include "sasmok/core/requests.h"
#include "sasmok/core/targets.h"

namespace sasmok {
namespace {

static_assert(offsetof(MR_PR_PROPERTIES, opMode) == 0 &&
              offsetof(MR_PR_PROPERTIES_EXT, opMode) == 0);
static_assert(sizeof(MR_PR_PROPERTIES_EXT) < sizeof(MR_PR_PROPERTIES));

std::span<u8> BytesOf(PatrolReadProperties& properties) {
    return sasmok::BytesOf(properties.record).first(properties.size);
}

}  // namespace

u32 GetPatrolReadProperties(const SDOConfig* controller, PatrolReadProperties* properties) {
    const std::optional<u32> cid = ControllerIdOf(controller);
    if (!properties || !cid) return SS_STATUS_FAILED;
    *properties = {};
    if (U32OrZero(controller, SSPROP_CTRL_FAMILY_MASK_U32) & FAMILY_MAX_EXT_LDS) {
        DebugPrint("SASMOK:GetPatrolReadProperties: response in EXT structure");
        properties->size = sizeof(MR_PR_PROPERTIES_EXT);
    }
    const u32 status =
        SendDcmd(*cid, MR_DCMD_CTRL_PR_GET_PROPERTIES, SL_DIR_READ, BytesOf(*properties));
    if (status == 0) return SS_STATUS_SUCCESS;
    DebugPrint("SASMOK:GetPatrolReadProperties: failed, rc=%u", status);
    return SS_STATUS_FAILED;
}

u32 SetPatrolReadMode(const SDOConfig* controller, u8 mode) {
    PatrolReadProperties properties;
    if (GetPatrolReadProperties(controller, &properties) != 0) return SS_STATUS_FAILED;
    properties.record.opMode = mode;
    const u32 cid = *ControllerIdOf(controller);
    const u32 status =
        SendDcmd(cid, MR_DCMD_CTRL_PR_SET_PROPERTIES, SL_DIR_WRITE, BytesOf(properties));
    return status == 0 ? SS_STATUS_SUCCESS : SS_STATUS_FAILED;
}

}  // namespace sasmok
