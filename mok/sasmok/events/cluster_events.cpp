// Cluster events. The host has no alert for any of them, so they only reach the debug log.
#include "sasmok/core/log.h"
#include "sasmok/events/sasaen.h"

namespace sasmok {
namespace {

// Ownership moving between the nodes, or clustering switched on or off, is routine.
constexpr MR_EVT kRoutineEvents[] = {
    MR_EVT_CLUST_OWNERSHIP_CHANGE,
    MR_EVT_CLUSTER_ENABLED,
    MR_EVT_CLUSTER_DISABLED,
};

bool IsRoutine(u32 code) {
    for (const MR_EVT routine : kRoutineEvents) {
        if (routine == code) return true;
    }
    return false;
}

}  // namespace

void ProcessSlEventLocaleCluster(const SL_EVENT_DETAIL_T& event) {
    const u32 code = event.evtDetail.code;
    if (IsRoutine(code)) return;
    // A peer that went down would be an alert without a number, which the host cannot show.
    if (code == MR_EVT_CLUST_DOWN) {
        DebugPrint("SASMOK:ProcessSlEventLocaleCluster: the cluster of controller %u is down",
                   event.ctrlId);
        return;
    }
    DebugPrint("SASMOK:ProcessSlEventLocaleCluster: event %u of controller %u not processed", code,
               event.ctrlId);
}

}  // namespace sasmok
