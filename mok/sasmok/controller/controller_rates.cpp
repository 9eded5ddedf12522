// The command that changes one background-task rate of a controller.
#include <optional>

#include "platform/host/controller_masks.h"
#include "platform/storelib/controller.h"
#include "sasmok/controller/controller_properties.h"
#include "sasmok/core/outcome.h"
#include "sasmok/core/requests.h"
#include "sasmok/core/slots.h"
#include "sasmok/core/targets.h"
#include "sasmok/sasmok.h"

namespace sasmok {
namespace {

struct RateRow {
    PropertyId property;
    u8 MR_CTRL_PROP::*field;
    u32 alert;
};

constexpr RateRow kRateRows[] = {
    {SSPROP_REBUILD_RATE_U32, &MR_CTRL_PROP::rebuildRate, SS_ALERT_REBUILD_RATE_CHANGED},
    {SSPROP_PATROL_READ_RATE_U32, &MR_CTRL_PROP::patrolReadRate, SS_ALERT_PATROL_READ_RATE_CHANGED},
    {SSPROP_BGI_RATE_U32, &MR_CTRL_PROP::bgiRate, SS_ALERT_BGI_RATE_CHANGED},
    {SSPROP_CHECK_CONSISTENCY_RATE_U32, &MR_CTRL_PROP::ccRate,
     SS_ALERT_CONSISTENCY_CHECK_RATE_CHANGED},
    {SSPROP_RECONSTRUCTION_RATE_U32, &MR_CTRL_PROP::reconRate, SS_ALERT_RECONSTRUCT_RATE_CHANGED},
};

// The alert of the rate that was changed; SS_ALERT_NONE, a method that only ends the command, when
// the request named none.
u32 ApplyFirstRate(const SDOConfig* request, MR_CTRL_PROP& properties) {
    for (const RateRow& row : kRateRows) {
        if (const std::optional<u32> rate = FindU32(request, row.property)) {
            properties.*row.field = static_cast<u8>(*rate);
            return row.alert;
        }
    }
    return SS_ALERT_NONE;
}

// The firmware refuses a block that another writer has changed since it was read.
u32 WriteRates(u32 cid, const MR_CTRL_PROP& properties) {
    const u32 status =
        Request(cid, SL_SET_CTRL_PROPERTIES).ForRecordVersion(properties.seqNum).Write(properties);
    return HostStatusOf(status, STALE_SEQUENCE_ONLY, SS_STATUS_FAILED);
}

u32 SetRates(const SDOConfig* controller, const SDOConfig* request, u32* alert) {
    const std::optional<u32> cid = ControllerIdOf(controller);
    if (!cid) return SS_STATUS_FAILED;
    MR_CTRL_PROP properties;
    if (Request(*cid, SL_GET_CTRL_PROPERTIES).Read(&properties) != 0) return SS_STATUS_FAILED;
    *alert = ApplyFirstRate(request, properties);
    return WriteRates(*cid, properties);
}

}  // namespace

u32 sasSetControllerRates(_mokmulti* inp) {
    const SDOConfig* controller = SetIn(inp->param0);
    return RunAndCompleteWithAlert(__func__, controller, inp, [&](u32* alert) {
        return SetRates(controller, SetIn(inp->param1), alert);
    });
}

}  // namespace sasmok
