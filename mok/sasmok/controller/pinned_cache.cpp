// The discard of cache that the controller keeps for virtual disks that it cannot write to.
#include "platform/host/controller_masks.h"
#include "sasmok/controller/sascontroller.h"
#include "sasmok/core/log.h"
#include "sasmok/core/outcome.h"
#include "sasmok/core/requests.h"
#include "sasmok/core/slots.h"
#include "sasmok/core/targets.h"

namespace sasmok {
namespace {

// The mailbox of MR_DCMD_LD_DISCARD_PINNED: every drive's cache, and discard it.
constexpr u8 kEveryDrive = 0xFF;
constexpr u8 kDiscard = 1;

u32 Discard(u32 cid) {
    SL_DCMD_MAILBOX mailbox{};
    mailbox.bytes[0] = kEveryDrive;
    mailbox.bytes[1] = kDiscard;
    const u32 status = SendDcmd(cid, MR_DCMD_LD_DISCARD_PINNED, SL_DIR_NONE, {}, mailbox);
    if (status == 0) return SS_STATUS_SUCCESS;
    DebugPrint("SASMOK:sasDiscardPinnedCache discarding controller cache FAILED, rc=%u", status);
    return SS_STATUS_FAILED;
}

}  // namespace

// The cache may belong to the virtual disks of a foreign configuration, which an import would
// bring back; the host can ask to keep it for them.
u32 sasDiscardPinnedCache(_mokmulti* inp) {
    const SDOConfig* controller = SetIn(inp->param0);
    const std::optional<u32> cid = ControllerIdOf(controller);
    const std::optional<u32> force = FindU32(SetIn(inp->param1), SSPROP_DISCARD_CACHE_FORCE_U32);
    if (!cid || !force) {
        DebugPrint("SASMOK:sasDiscardPinnedCache: no controller id, or no force value");
        return SS_STATUS_NOT_FOUND;
    }
    if (*force == DISCARD_CACHE_UNLESS_FOREIGN &&
        (U32OrZero(controller, SSPROP_ATTRIBUTES_MASK_U32) & ATTRIB_CTRL_FOREIGN_CONFIG)) {
        return PostCompletion(__func__, SS_ALERT_FOREIGN_CONFIG_DETECTED,
                              SS_STATUS_FOREIGN_CONFIG_PRESENT, TryClone(controller),
                              CommandSetOf(inp));
    }
    return RunAndComplete(__func__, SS_ALERT_PINNED_CACHE_DISCARDED, controller, inp,
                          [&] { return Discard(*cid); });
}

}  // namespace sasmok
