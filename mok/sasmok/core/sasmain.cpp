#include "sasmok/core/sasmain.h"

#include <cstring>

#include "platform/host/store.h"
#include "sasmok/core/admission.h"
#include "sasmok/core/clock.h"
#include "sasmok/core/command_table.h"
#include "sasmok/core/libraries.h"
#include "sasmok/core/lifecycle.h"
#include "sasmok/core/log.h"
#include "sasmok/core/state_word.h"
#include "sasmok/discovery/sasdiscover.h"
#include "sasmok/events/sasaen.h"

namespace sasmok {
namespace {

// The codes up to here are meant for other kinds of plug-in.
constexpr u32 kLastForeignCommand = 10;

u32 Initialize(_mokmulti* out) {
    const u32 status = sasInit();
    if (status == SS_STATUS_SUCCESS) {
        SetState(INIT_GLOBAL_INIT);
        cache->teb = RalGetTEBMode();
        DebugPrint("RAL:PopulatorDispatch: TEB flag=%u", cache->teb);
        AdmitCallers();
    }
    // The host learns whose answer this is from a plain u32, even when it is a failure.
    if (out) std::memcpy(static_cast<void*>(out), &SS_OWNER_SAS_PLUGIN, sizeof(u32));
    return status;
}

u32 Discover(const _mokmulti* in, const _mokmulti* out) {
    if (!in) return SS_STATUS_FAILED;
    u32 number = 0;  // `in` points to a plain u32
    std::memcpy(&number, static_cast<const void*>(in), sizeof number);
    auto* count = static_cast<u32*>(out ? out->param0 : nullptr);

    u64 uptime = 0;
    TimeIntervalSnapshotEX(&uptime);
    cache->LastDiscoveryTimeInMinutes = uptime / SECONDS_PER_MINUTE;

    // Held until the state word is cleared, so that only one Discover can be the first.
    const std::lock_guard lock(cache->discoveryMutex);
    const u32 status = ContainedStatus("sasDiscover", [&] {
        return StateHasAny(INIT_GLOBAL_INIT) ? DiscoverAllControllers(number, count)
                                             : sasDiscover(number, count);
    });
    ClearState(~0U);
    return status;
}

u32 SwitchDebug(bool start) {
    sasStartStopDebug(start);
    return SS_STATUS_SUCCESS;
}

u32 WhenAdmitted(auto&& run) {
    const Admission admission(Caller::Command);
    return admission ? run() : SS_STATUS_UNSUPPORTED;
}

u32 Dispatch(u32 code, _mokmulti* in, _mokmulti* out) {
    const auto command = static_cast<mokcmds>(code);
    if (code >= FIRST_OPERATION_COMMAND) {
        return WhenAdmitted([&] { return RunOperation(command, in, out); });
    }
    switch (command) {
        case mokcmds::Initialize: return Initialize(out);
        case mokcmds::Discover: return WhenAdmitted([&] { return Discover(in, out); });
        case mokcmds::Start_Monitoring: return WhenAdmitted([] { return sasStartMonitoring(); });
        case mokcmds::Terminate: return sasExit();
        case mokcmds::Stop_Monitoring: return sasStopMonitoring();
        case mokcmds::StartDebug: return SwitchDebug(true);
        case mokcmds::StopDebug: return SwitchDebug(false);
        default: return SS_STATUS_UNSUPPORTED;
    }
}

}  // namespace
}  // namespace sasmok

u32 libqmb_sm_sasmok_entry(u32 command, _mokmulti* in, _mokmulti* out) {
    using namespace sasmok;
    DebugPrint("SASMOK:sasmok_entry: entry, command=%u", command);
    if (command <= kLastForeignCommand) {
        DebugPrint("SASMOK:sasmok_entry: exit, unsupported command");
        return SS_STATUS_UNSUPPORTED;
    }
    const u32 status = ContainedStatus("sasmok_entry", [&] { return Dispatch(command, in, out); });
    DebugPrint("SASMOK:sasmok_entry: exit, return code=%u", status);
    return status;
}
