#include "sasmok/controller/sasbattery.h"

#include <algorithm>

#include "platform/storelib/battery.h"
#include "sasmok/core/outcome.h"
#include "sasmok/core/requests.h"
#include "sasmok/core/slots.h"
#include "sasmok/core/targets.h"

namespace sasmok {
namespace {

// A learn cycle may wait a week at most.
constexpr u32 kLongestLearnDelay = 168;  // hours

struct Operation {
    s32 code;
    u32 alert;
};

constexpr Operation kOperations[] = {
    {SS_CMD_START_BATTERY_LEARN, SS_ALERT_BATTERY_LEARN_STARTED},
    {SS_CMD_SET_LEARN_MODE_AUTO, SS_ALERT_BATTERY_LEARN_MODE_AUTO},
    {SS_CMD_SET_LEARN_MODE_WARN, SS_ALERT_BATTERY_LEARN_MODE_WARN},
};

std::optional<u8> LearnModeFor(u32 operation) {
    switch (static_cast<s32>(operation)) {
        case SS_CMD_SET_LEARN_MODE_AUTO: return MR_BBU_AUTO_LEARN_AUTO;
        case SS_CMD_SET_LEARN_MODE_WARN: return MR_BBU_AUTO_LEARN_WARN;
        default: return std::nullopt;
    }
}

u32 Outcome(u32 libraryStatus) { return libraryStatus == 0 ? SS_STATUS_SUCCESS : SS_STATUS_FAILED; }

// Reads the battery's properties, lets `change` alter them, and writes them back whole.
u32 ChangeProperties(const SDOConfig* battery, auto&& change) {
    const std::optional<u32> cid = ControllerIdOf(battery, SS_OBJ_BATTERY);
    if (!cid) return SS_STATUS_FAILED;
    MR_BBU_PROPERTIES properties;
    if (Request(*cid, SL_GET_BBU_PROPERTIES).Read(&properties) != 0) return SS_STATUS_FAILED;
    change(properties);
    return Outcome(Request(*cid, SL_SET_BBU_PROPERTIES).Write(properties));
}

}  // namespace

u32 StartBatteryLearn(const SDOConfig* battery) {
    const std::optional<u32> cid = ControllerIdOf(battery, SS_OBJ_BATTERY);
    if (!cid) return SS_STATUS_FAILED;
    return Outcome(Request(*cid, SL_BBU_LEARN).Send());
}

u32 SetBatteryLearnMode(const SDOConfig* battery, u32 operation) {
    const std::optional<u8> mode = LearnModeFor(operation);
    if (!mode) return SS_STATUS_FAILED;
    return ChangeProperties(
        battery, [&](MR_BBU_PROPERTIES& properties) { properties.autoLearnMode = *mode; });
}

u32 DelayBatteryLearn(const SDOConfig* battery, const SDOConfig* request) {
    const std::optional<u32> hours = FindU32(request, SSPROP_LEARN_DELAY_HOURS_U32);
    if (!hours || *hours > kLongestLearnDelay) return SS_STATUS_FAILED;
    return ChangeProperties(battery, [&](MR_BBU_PROPERTIES& properties) {
        properties.learnDelayInterval = static_cast<u8>(*hours);
    });
}

u32 sasBatterySimpleOperation(_mokmulti* inp) {
    const std::optional<u32> code = NumberIn(inp->param1);
    const Operation* operation =
        code ? std::ranges::find(kOperations, static_cast<s32>(*code), &Operation::code)
             : std::end(kOperations);
    if (operation == std::end(kOperations)) return SS_STATUS_UNSUPPORTED;

    const SDOConfig* battery = SetIn(inp->param0);
    return RunAndComplete(__func__, operation->alert, battery, inp, [&] {
        return operation->code == SS_CMD_START_BATTERY_LEARN
                   ? StartBatteryLearn(battery)
                   : SetBatteryLearnMode(battery, static_cast<u32>(operation->code));
    });
}

u32 sasDelayBatteryLearn(_mokmulti* inp) {
    const SDOConfig* battery = SetIn(inp->param0);
    return RunAndComplete(__func__, SS_ALERT_BATTERY_LEARN_POSTPONED, battery, inp,
                          [&] { return DelayBatteryLearn(battery, SetIn(inp->param1)); });
}

}  // namespace sasmok
