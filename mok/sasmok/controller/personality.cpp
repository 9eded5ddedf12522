// The controller's personality: RAID, HBA or enhanced HBA.
#include "sasmok/controller/simple_ops.h"
#include "sasmok/core/log.h"
#include "sasmok/core/property_sets.h"
#include "sasmok/core/requests.h"
#include "sasmok/core/targets.h"

namespace sasmok {
namespace {

u8 PersonalityFor(s64 subCommand) {
    switch (subCommand) {
        case SS_CMD_SET_PERSONALITY_RAID: return MR_CTRL_PERSONALITY_RAID;
        case SS_CMD_SET_PERSONALITY_HBA: return MR_CTRL_PERSONALITY_HBA;
        case SS_CMD_SET_PERSONALITY_ENHANCED_HBA: return MR_CTRL_PERSONALITY_ENHANCED_HBA;
        default: return 0;
    }
}

}  // namespace

u32 sasControllerChangeMode(const SDOConfig* controller, s64 subCommand) {
    const std::optional<u32> cid = ControllerIdOf(controller);
    if (!cid) return SS_STATUS_FAILED;
    SL_DCMD_MAILBOX mailbox{};
    mailbox.words[0] = PersonalityFor(subCommand);
    const u32 status = SendDcmd(*cid, MR_DCMD_CTRL_PERSONALITY_SET, SL_DIR_NONE, {}, mailbox);
    DebugPrint("SASMOK:sasControllerChangeMode: personality %u, rc=%u", mailbox.words[0], status);
    // The firmware takes the new personality at its next boot, and says so.
    return status == MFI_STAT_OK || status == MFI_STAT_OK_REBOOT_REQUIRED ? SS_STATUS_SUCCESS
                                                                          : SS_STATUS_FAILED;
}

}  // namespace sasmok
