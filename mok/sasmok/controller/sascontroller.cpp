#include "sasmok/controller/sascontroller.h"

#include <algorithm>

#include "sasmok/controller/foreign_ops.h"
#include "sasmok/controller/simple_ops.h"
#include "sasmok/core/log.h"
#include "sasmok/core/outcome.h"
#include "sasmok/core/requests.h"
#include "sasmok/core/slots.h"
#include "sasmok/core/targets.h"
#include "sasmok/sasmok.h"

namespace sasmok {
namespace {

u32 Outcome(u32 libraryStatus) { return libraryStatus == 0 ? SS_STATUS_SUCCESS : SS_STATUS_FAILED; }

// An operation that is one firmware command without data.
template <u32 opcode>
u32 SendAlone(const SDOConfig* controller, s64) {
    const std::optional<u32> cid = ControllerIdOf(controller);
    if (!cid) return SS_STATUS_FAILED;
    return Outcome(SendDcmd(*cid, opcode, SL_DIR_NONE, {}));
}

// The event translator tells a stop that the host asked for from one of the firmware's own by this
// flag, so it is raised before the firmware can log the stop.
u32 StopPatrolRead(const SDOConfig* controller, s64 subCommand) {
    if (!ControllerIdOf(controller)) return SS_STATUS_FAILED;
    cache->patrolAbortFlag = true;
    return SendAlone<MR_DCMD_CTRL_PR_STOP>(controller, subCommand);
}

template <u8 mode>
u32 SetMode(const SDOConfig* controller, s64) {
    return SetPatrolReadMode(controller, mode);
}

u32 ExportLog(const SDOConfig* controller, s64) { return sasControllerDumpLog(controller); }
u32 AutoConfigureOnce(const SDOConfig* controller, s64) { return autoConfigureRAID0(controller); }

struct SimpleOperation {
    s64 code;
    u32 alert;
    u32 (*perform)(const SDOConfig* controller, s64 code);
};

// clang-format off
constexpr SimpleOperation kOperations[] = {
    {SS_CMD_ENABLE_ALARM, SS_ALERT_ALARM_ENABLED, SendAlone<MR_DCMD_CTRL_ALARM_ENABLE>},
    {SS_CMD_DISABLE_ALARM, SS_ALERT_ALARM_DISABLED, SendAlone<MR_DCMD_CTRL_ALARM_DISABLE>},
    {SS_CMD_SILENCE_ALARM, SS_ALERT_ALARM_SILENCED, SendAlone<MR_DCMD_CTRL_ALARM_SILENCE>},
    {SS_CMD_TEST_ALARM, SS_ALERT_ALARM_TESTED, SendAlone<MR_DCMD_CTRL_ALARM_TEST>},
    {SS_CMD_SET_PATROL_READ_MANUAL, SS_ALERT_PATROL_READ_MODE_CHANGED, SetMode<MR_PR_OPMODE_MANUAL>},
    {SS_CMD_SET_PATROL_READ_AUTO, SS_ALERT_PATROL_READ_MODE_CHANGED, SetMode<MR_PR_OPMODE_AUTO>},
    {SS_CMD_DISABLE_PATROL_READ, SS_ALERT_PATROL_READ_MODE_CHANGED, SetMode<MR_PR_OPMODE_DISABLED>},
    {SS_CMD_START_PATROL_READ, SS_ALERT_PATROL_READ_STARTED, SendAlone<MR_DCMD_CTRL_PR_START>},
    {SS_CMD_STOP_PATROL_READ, SS_ALERT_PATROL_READ_STOPPED, StopPatrolRead},
    {SS_CMD_EXPORT_CONTROLLER_LOG, SS_ALERT_CONTROLLER_LOG_EXPORTED, ExportLog},
    // Method code 0: the command's completion is all that the host hears.
    {SS_CMD_SET_PERSONALITY_ENHANCED_HBA, SS_ALERT_NONE, sasControllerChangeMode},
    {SS_CMD_SET_PERSONALITY_HBA, SS_ALERT_NONE, sasControllerChangeMode},
    {SS_CMD_SET_PERSONALITY_RAID, SS_ALERT_NONE, sasControllerChangeMode},
    {SS_CMD_AUTO_CONFIGURE_RAID0, SS_ALERT_NONE, AutoConfigureOnce},
    {SS_CMD_SET_AUTO_CONFIG_OFF, SS_ALERT_NONE, setAutoconfigureBehavior},
    {SS_CMD_SET_AUTO_CONFIG_RAID0, SS_ALERT_NONE, setAutoconfigureBehavior},
    {SS_CMD_SET_AUTO_CONFIG_NON_RAID, SS_ALERT_NONE, setAutoconfigureBehavior},
};
// clang-format on

bool IsForeignOperation(s64 subCommand) {
    return subCommand == SS_CMD_REMOVE_FOREIGN_CONFIG ||
           subCommand == SS_CMD_IMPORT_FOREIGN_CONFIG ||
           subCommand == SS_CMD_RECOVER_FOREIGN_CONFIG;
}

// The enclosure provider hands in the function that hears of its enclosures' events.
u32 SetEnclosureEventCallback(const SDOConfig* controller) {
    const std::optional<u64> address = FindU64(controller, SSPROP_AEN_CALLBACK_ADDRESS_U64);
    if (!address) return SS_STATUS_FAILED;
    cache->seAenCallback = reinterpret_cast<SASEMOKCALLBACK>(static_cast<uintptr_t>(*address));
    return SS_STATUS_SUCCESS;
}

}  // namespace

u32 sasControllerSimpleOps(_mokmulti* inp) {
    const s64 subCommand = SubCommandOf(inp);
    const SDOConfig* controller = SetIn(inp->param0);
    DebugPrint("SASMOK:sasControllerSimpleOps: sub-command %lld",
               static_cast<long long>(subCommand));
    if (IsForeignOperation(subCommand)) return sasControllerForeignOps(inp);
    if (subCommand == SS_CMD_SET_ENCLOSURE_EVENT_CALLBACK) {
        return SetEnclosureEventCallback(controller);
    }

    const auto* operation = std::ranges::find(kOperations, subCommand, &SimpleOperation::code);
    if (operation == std::end(kOperations)) {
        return RunAndComplete(__func__, SS_ALERT_NONE, controller, inp,
                              [] { return SS_STATUS_FAILED; });
    }
    return RunAndComplete(__func__, operation->alert, controller, inp,
                          [&] { return operation->perform(controller, subCommand); });
}

}  // namespace sasmok
