// Requests about the battery of the controller's cache.
#include "standin/controllers/firmware/requests.h"

namespace standin {
namespace {

// Every request but these fails on a controller without a battery.
Battery* BatteryOf(Exchange& x) {
    std::optional<Battery>& battery = x.controller.battery;
    return battery ? &*battery : nullptr;
}

u32 GetStatus(Exchange& x) {
    const Battery* battery = BatteryOf(x);
    return battery ? Answer(x.data, battery->status) : MFI_STAT_NO_HW_PRESENT;
}

u32 GetProperties(Exchange& x) {
    const Battery* battery = BatteryOf(x);
    return battery ? Answer(x.data, battery->properties) : MFI_STAT_NO_HW_PRESENT;
}

// The firmware keeps its own clock for the next cycle; a writer cannot move it.
u32 SetProperties(Exchange& x) {
    Battery* battery = BatteryOf(x);
    if (!battery) return MFI_STAT_NO_HW_PRESENT;
    const auto wanted = Received<MR_BBU_PROPERTIES>(x.data);
    if (wanted.autoLearnMode > MR_BBU_AUTO_LEARN_WARN) return MFI_STAT_INVALID_PARAMETER;
    if (wanted.learnDelayInterval != 0 &&
        wanted.learnDelayInterval != battery->properties.learnDelayInterval) {
        LogEvent(x.controller, MakeEvent(MR_EVT_BBU_RELEARN_POSTPONED, MR_EVT_LOCALE_BBU,
                                         MR_EVT_CLASS_INFO, "Battery relearn postponed"));
    }
    battery->properties.learnDelayInterval = wanted.learnDelayInterval;
    battery->properties.autoLearnMode = wanted.autoLearnMode;
    return MFI_STAT_OK;
}

u32 StartLearn(Exchange& x) {
    Battery* battery = BatteryOf(x);
    if (!battery) return MFI_STAT_NO_HW_PRESENT;
    MR_BBU_FW_STATUS& status = battery->status.fwStatus;
    if (status.learnCycleActive) return MFI_STAT_WRONG_STATE;
    status.learnCycleActive = 1;
    LogEvent(x.controller, MakeEvent(MR_EVT_BBU_RELEARN_STARTED, MR_EVT_LOCALE_BBU,
                                     MR_EVT_CLASS_INFO, "Battery relearn started"));
    return MFI_STAT_OK;
}

constexpr RequestRow kRows[] = {
    {SL_GET_BBU_STATUS, EXACTLY<MR_BBU_STATUS>, GetStatus},
    {SL_GET_BBU_PROPERTIES, EXACTLY<MR_BBU_PROPERTIES>, GetProperties},
    {SL_SET_BBU_PROPERTIES, EXACTLY<MR_BBU_PROPERTIES>, SetProperties, SL_DIR_WRITE},
    {SL_BBU_LEARN, NO_DATA, StartLearn},
};

}  // namespace

RequestRows BatteryRequests() { return kRows; }

}  // namespace standin
