#include "sasmok/operations/thresholds.h"

#include <string>

#include "sasmok/core/event_queue.h"
#include "sasmok/core/log.h"
#include "sasmok/core/slots.h"
#include "sasmok/properties/life_thresholds.h"

namespace sasmok {
namespace {

struct Threshold {
    PropertyId property;
    Setting setting;
    u32 alert;
};

struct ThresholdCommand {
    Threshold thresholds[2];
    u32 least;  // per cent
    u32 most;
};

constexpr ThresholdCommand kWear{
    {{SSPROP_RRWE_THRESHOLD_SASSATA_U32, SAS_SATA_WEAR_THRESHOLD, SS_ALERT_SSD_RRWE_THRESHOLD_SET},
     {SSPROP_RRWE_THRESHOLD_PCIE_U32, PCIE_WEAR_THRESHOLD, SS_ALERT_PCIE_SSD_RRWE_THRESHOLD_SET}},
    0,
    100};

constexpr ThresholdCommand kAvailableSpare{
    {{SSPROP_AVAILSPARE_WARNING_THRESHOLD_U32, PCIE_SPARE_WARNING_THRESHOLD,
      SS_ALERT_PCIE_SSD_AVAILSPARE_WARNING_THRESHOLD_SET},
     {SSPROP_AVAILSPARE_CRITICAL_THRESHOLD_U32, PCIE_SPARE_CRITICAL_THRESHOLD,
      SS_ALERT_PCIE_SSD_AVAILSPARE_CRITICAL_THRESHOLD_SET}},
    1,
    99};

u32 Store(const char* function, const Threshold& threshold, const std::string& text,
          const SDOConfig* values) {
    // Cloned first, so that a lack of memory cannot hide a write that was made.
    OwnedSet command = Clone(values);
    const Setting& setting = threshold.setting;
    const u32 status = SSSetPrivateIniValue(setting.section, setting.key, text.c_str());
    DebugPrint("SASMOK:%s: setting %s to %s returns %u", function, setting.key, text.c_str(),
               status);
    const u32 alert = status == SS_STATUS_SUCCESS ? threshold.alert : SS_EVENT_COMMAND_FAILED;
    if (!PostMethod(function, alert, status, nullptr, command.get())) return SS_STATUS_ERROR;
    HandedOver(command);
    return status;
}

// The status of the last write; none when there was nothing to write.
std::optional<u32> StoreChanged(const char* function, const ThresholdCommand& command,
                                const SDOConfig* values) {
    std::optional<u32> status;
    for (const Threshold& threshold : command.thresholds) {
        const std::optional<u32> value = FindU32(values, threshold.property);
        if (!value || *value < command.least || *value > command.most) continue;
        const std::string text = std::to_string(*value);
        if (FindSetting(threshold.setting) == text) continue;
        status = Store(function, threshold, text, values);
        if (status != SS_STATUS_SUCCESS) break;
    }
    return status;
}

}  // namespace

u32 sasSetRRWEThreshold(_mokmulti* inp) {
    if (!inp->param0) return SS_STATUS_FAILED;
    return StoreChanged(__func__, kWear, SetIn(inp->param0)).value_or(SS_STATUS_SUCCESS);
}

u32 setAvailSpareThreshold(_mokmulti* inp) {
    if (!inp->param0) return SS_STATUS_FAILED;
    const std::optional<u32> written = StoreChanged(__func__, kAvailableSpare, SetIn(inp->param0));
    std::string critical;
    return written ? *written : ReadSetting(PCIE_SPARE_CRITICAL_THRESHOLD, &critical);
}

}  // namespace sasmok
