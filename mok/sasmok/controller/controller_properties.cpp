#include "sasmok/controller/controller_properties.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/host/controller_masks.h"
#include "platform/storelib/controller.h"
#include "sasmok/controller/power_saving.h"
#include "sasmok/core/log.h"
#include "sasmok/core/outcome.h"
#include "sasmok/core/requests.h"
#include "sasmok/core/sasutil.h"
#include "sasmok/core/slots.h"
#include "sasmok/core/targets.h"
#include "sasmok/discovery/sasdiscover.h"
#include "sasmok/models/controller.h"
#include "sasmok/properties/connectors.h"
#include "sasmok/properties/controller_queries.h"
#include "sasmok/sasmok.h"

namespace sasmok {
namespace {

// What the host asks of a switch; 0 or a missing property asks nothing.
constexpr u32 REQUEST_ON = 1;
constexpr u32 REQUEST_OFF = 2;

// ---- Command 82: what the request changes in the block

// In the order in which their alerts are posted.
enum ChangeFlag : u8 {
    CHANGED_ABORT_CC,
    CHANGED_DISK_WRITE_CACHE,
    CHANGED_COPYBACK,
    CHANGED_SMART_COPYBACK,
    CHANGED_LOAD_BALANCE,
    CHANGED_MULTIPATH_VIEW,
    CHANGE_FLAGS,
};

constexpr std::array<u32, CHANGE_FLAGS> kFlagAlerts = {
    SS_ALERT_ABORT_CC_ON_ERROR_CHANGED, SS_ALERT_DISK_WRITE_CACHE_POLICY_CHANGED,
    SS_ALERT_COPYBACK_SETTING_CHANGED,  SS_ALERT_SMART_COPYBACK_CHANGED,
    SS_ALERT_LOAD_BALANCE_CHANGED,      SS_ALERT_MULTIPATH_VIEW_CHANGED,
};

struct Changes {
    std::array<bool, CHANGE_FLAGS> raised{};
    u32 persistentSpareAlert = SS_ALERT_NONE;
    u32 count = 0;  // of changes to the block; the multipath view is not in it
    u32 status = SS_STATUS_SUCCESS;

    void Raise(ChangeFlag flag) {
        raised[flag] = true;
        ++count;
    }
    bool AnyRaised() const { return std::ranges::find(raised, true) != raised.end(); }
};

struct Evaluation {
    const SDOConfig* controller;
    const SDOConfig* request;
    MR_CTRL_PROP& properties;
    Changes& changes;
};

// A switch that is on goes off for any request but "on"; one that is off goes on for any but "off".
std::optional<bool> Toggled(bool on, std::optional<u32> request) {
    if (!request || *request == 0) return std::nullopt;
    if (on && *request != REQUEST_ON) return false;
    if (!on && *request != REQUEST_OFF) return true;
    return std::nullopt;
}

bool IsHba(const SDOConfig* controller) {
    return FindU32(controller, SSPROP_CTRL_PERSONALITY_U32) == MR_CTRL_PERSONALITY_HBA;
}

void ChangePersistentSpare(Evaluation& e) {
    u8& restore = e.properties.restoreHotSpareOnInsertion;
    const std::optional<bool> wanted =
        Toggled(restore != 0, FindU32(e.request, SSPROP_PERSISTENT_HOTSPARE_U32));
    if (!wanted) return;
    restore = *wanted ? 1 : 0;
    e.changes.persistentSpareAlert =
        *wanted ? SS_ALERT_PERSISTENT_HOT_SPARE_ENABLED : SS_ALERT_PERSISTENT_HOT_SPARE_DISABLED;
    ++e.changes.count;
}

void ChangeAbortCheckOnError(Evaluation& e) {
    if (IsHba(e.controller)) return;
    u8& abort = e.properties.abortCCOnError;
    const std::optional<bool> wanted =
        Toggled(abort != 0, FindU32(e.request, SSPROP_ABORT_CC_ON_ERROR_U32));
    if (!wanted) return;
    abort = *wanted ? 1 : 0;
    e.changes.Raise(CHANGED_ABORT_CC);
}

void ChangeLoadBalance(Evaluation& e) {
    constexpr u32 kSettable = CTRL_CHANGE_LOAD_BALANCE_ON | CTRL_CHANGE_LOAD_BALANCE_OFF;
    if ((FindU32(e.controller, SSPROP_CTRL_METHOD_MASK_U32).value_or(0) & kSettable) == 0) return;
    u8& mode = e.properties.loadBalanceMode;
    const std::optional<u32> request = FindU32(e.request, SSPROP_LOAD_BALANCE_MODE_U32);
    if (mode != MR_LOAD_BALANCE_AUTO && request == REQUEST_ON) {
        mode = MR_LOAD_BALANCE_AUTO;
        e.changes.Raise(CHANGED_LOAD_BALANCE);
    } else if (mode == MR_LOAD_BALANCE_AUTO && request == REQUEST_OFF) {
        mode = 1;
        e.changes.Raise(CHANGED_LOAD_BALANCE);
    }
}

bool AnySmartCopyback(const MR_CTRL_PROP& properties) {
    return properties.SMARTerEnabled || properties.SSDSMARTerEnabled;
}

void SetSmartCopyback(MR_CTRL_PROP& properties, bool on) {
    properties.SMARTerEnabled = on ? 1 : 0;
    properties.SSDSMARTerEnabled = on ? 1 : 0;
}

// Copyback on predictive failure needs copyback: switching copyback off switches it off too, and
// then the request's own SMART setting is not looked at. True when that happened.
bool ChangeCopyback(Evaluation& e) {
    if (IsHba(e.controller)) return false;
    MR_CTRL_PROP& properties = e.properties;
    const std::optional<u32> request = FindU32(e.request, SSPROP_COPYBACK_DISABLED_U32);
    if (properties.copyBackDisabled && request == REQUEST_ON) {
        properties.copyBackDisabled = 0;
        e.changes.Raise(CHANGED_COPYBACK);
    } else if (!properties.copyBackDisabled && request == REQUEST_OFF) {
        properties.copyBackDisabled = 1;
        e.changes.Raise(CHANGED_COPYBACK);
        if (AnySmartCopyback(properties)) {
            SetSmartCopyback(properties, false);
            e.changes.Raise(CHANGED_SMART_COPYBACK);
            return true;
        }
    }
    return false;
}

void ChangeSmartCopyback(Evaluation& e) {
    MR_CTRL_PROP& properties = e.properties;
    if (properties.copyBackDisabled) return;
    const std::optional<u32> request = FindU32(e.request, SSPROP_SMART_COPYBACK_U32);
    const bool both = properties.SMARTerEnabled && properties.SSDSMARTerEnabled;
    if (both && request == REQUEST_OFF) {
        SetSmartCopyback(properties, false);
        e.changes.Raise(CHANGED_SMART_COPYBACK);
    } else if (!both && request == REQUEST_ON) {
        SetSmartCopyback(properties, true);
        e.changes.Raise(CHANGED_SMART_COPYBACK);
    }
}

struct RateField {
    PropertyId property;
    u8 MR_CTRL_PROP::*field;
};

constexpr RateField kRateFields[] = {
    {SSPROP_BGI_RATE_U32, &MR_CTRL_PROP::bgiRate},
    {SSPROP_RECONSTRUCTION_RATE_U32, &MR_CTRL_PROP::reconRate},
    {SSPROP_CHECK_CONSISTENCY_RATE_U32, &MR_CTRL_PROP::ccRate},
    {SSPROP_REBUILD_RATE_U32, &MR_CTRL_PROP::rebuildRate},
};

// Rates raise no flag of their own.
void ChangeRates(Evaluation& e) {
    for (const RateField& rate : kRateFields) {
        const std::optional<u32> value = FindU32(e.request, rate.property);
        if (!value || *value == e.properties.*rate.field) continue;
        e.properties.*rate.field = static_cast<u8>(*value);
        ++e.changes.count;
    }
}

void ChangeNonRaidDiskCache(Evaluation& e) {
    const std::optional<u32> policy = FindU32(e.request, SSPROP_NONRAID_DISK_CACHE_POLICY_U32);
    if (!policy || *policy == e.properties.diskCacheSettingForSysPDs) return;
    e.properties.diskCacheSettingForSysPDs = static_cast<u8>(*policy);
    e.changes.Raise(CHANGED_DISK_WRITE_CACHE);
}

void SwitchMultipathViewOff(const SDOConfig* controller, u32 cid) {
    const OwnedSet clone = Clone(controller);
    setSasMultipathLogicalConnectorView(clone.get(), false, nullptr, false);
    u32 number = 0;
    u32 status = GetGlobalControllerNumber(cid, &number);
    if (status == SS_STATUS_SUCCESS) status = sasDiscover(number);
    if (status != SS_STATUS_SUCCESS) {
        DebugPrint("SASMOK:sasSetChangeControllerProperties: rediscovery failed, %u", status);
    }
}

// The view is not in the block: it is switched, and the controller rediscovered, at once. A model
// whose view is fixed refuses a request that would change nothing else.
void ChangeMultipathView(Evaluation& e, u32 cid) {
    const std::optional<u32> request = FindU32(e.request, SSPROP_MULTIPATH_U32);
    if (!request || *request == 0) return;
    if (MODELS_FIXED_MULTIPATH_VIEW.Contains(ModelOf(e.controller)) && e.changes.count == 0) {
        e.changes.status = SS_STATUS_UNSUPPORTED;
        e.changes.raised[CHANGED_MULTIPATH_VIEW] = true;
        return;
    }
    // The controller publishes 0 while its connectors are shown as one.
    const bool viewOn = FindU32(e.controller, SSPROP_MULTIPATH_U32).value_or(0) == 0;
    if (*request != REQUEST_OFF || !viewOn) return;
    e.changes.raised[CHANGED_MULTIPATH_VIEW] = true;
    SwitchMultipathViewOff(e.controller, cid);
}

Changes Evaluate(const SDOConfig* controller, const SDOConfig* request, MR_CTRL_PROP& properties,
                 u32 cid) {
    Changes changes;
    Evaluation e{controller, request, properties, changes};
    ChangePersistentSpare(e);
    ChangeAbortCheckOnError(e);
    ChangeLoadBalance(e);
    if (!ChangeCopyback(e)) ChangeSmartCopyback(e);
    ChangeRates(e);
    ChangeNonRaidDiskCache(e);
    ChangeMultipathView(e, cid);
    return changes;
}

// ---- Command 82: the alerts

// The first method that is meant to complete the command takes the command set with it, and the
// others are plain alerts. Should it not reach the event thread, the next method takes the set.
class Poster {
  public:
    Poster(const SDOConfig* controller, _mokmulti* inp, u32 status)
        : controller_(controller), command_(CommandSetOf(inp)), status_(status) {}

    void Post(u32 alert) {
        owed_ = true;
        Send(alert);
    }
    void PostPlain(u32 alert) { Send(alert); }

    // A method meant to complete the command has not reached the event thread, nor has a later one.
    bool Lost() const { return owed_; }

  private:
    void Send(u32 alert) {
        if (status_ != SS_STATUS_SUCCESS) alert = SS_EVENT_COMMAND_FAILED;
        OwnedSet object = TryClone(controller_);
        // Without its object, the method would refresh another controller.
        if (!object && alert != SS_EVENT_COMMAND_FAILED) {
            DebugPrint("SASMOK:sasSetChangeControllerProperties: alert %u dropped", alert);
            return;
        }
        SDOConfig* command = owed_ ? command_ : nullptr;
        if (PostMethod("sasSetChangeControllerProperties", alert, status_, std::move(object),
                       command) &&
            owed_) {
            command_ = nullptr;
            owed_ = false;
        }
    }

    const SDOConfig* controller_;
    SDOConfig* command_;
    u32 status_;
    bool owed_ = false;
};

// The status of the command: SS_STATUS_ERROR when its completion could not be posted.
u32 PostChanges(const SDOConfig* controller, _mokmulti* inp, const Changes& changes) {
    Poster poster(controller, inp, changes.status);
    bool first = true;
    for (size_t flag = 0; flag < CHANGE_FLAGS; ++flag) {
        if (!changes.raised[flag]) continue;
        if (first) {
            poster.Post(kFlagAlerts[flag]);
        } else {
            poster.PostPlain(kFlagAlerts[flag]);
        }
        first = false;
    }
    if (changes.persistentSpareAlert != SS_ALERT_NONE) {
        poster.PostPlain(changes.persistentSpareAlert);
    }
    if (!changes.AnyRaised() && changes.count > 0) {
        poster.Post(SS_ALERT_CONTROLLER_PROPERTIES_CHANGED);
    }
    return poster.Lost() ? SS_STATUS_ERROR : changes.status;
}

bool HasPowerSavingRequest(const SDOConfig* request) {
    return std::ranges::any_of(POWER_SAVING_REQUESTS,
                               [&](PropertyId id) { return Has(request, id); });
}

// The host learns of the failure under SS_STATUS_ERROR, and the command returns SS_STATUS_FAILED;
// SS_STATUS_ERROR only when nothing could be posted.
u32 FailedBlock(const SDOConfig* controller, _mokmulti* inp) {
    const bool posted = PostMethod("sasSetChangeControllerProperties", SS_EVENT_COMMAND_FAILED,
                                   SS_STATUS_ERROR, TryClone(controller), CommandSetOf(inp));
    return posted ? SS_STATUS_FAILED : SS_STATUS_ERROR;
}

u32 ChangeProperties(_mokmulti* inp, u32 cid) {
    const SDOConfig* controller = SetIn(inp->param0);
    const SDOConfig* request = SetIn(inp->param1);
    MR_CTRL_PROP properties;
    if (Request(cid, SL_GET_CTRL_PROPERTIES).Read(&properties) != 0) {
        return FailedBlock(controller, inp);
    }
    const Changes changes = Evaluate(controller, request, properties, cid);
    // Written without a sequence number: the block was read just now.
    if (changes.count > 0 && Request(cid, SL_SET_CTRL_PROPERTIES).Write(properties) != 0) {
        return FailedBlock(controller, inp);
    }
    return PostChanges(controller, inp, changes);
}

}  // namespace

u32 sasSetChangeControllerProperties(_mokmulti* inp) {
    const std::optional<u32> cid = ControllerIdOf(SetIn(inp->param0));
    if (!cid) {
        DebugPrint("SASMOK:sasSetChangeControllerProperties Get Controller Details FAILED");
        return SS_STATUS_FAILED;
    }
    if (HasPowerSavingRequest(SetIn(inp->param1))) {
        return sasSetChangeDSWControllerProperties(inp, *cid);
    }
    return ContainedStatus(__func__, [&] { return ChangeProperties(inp, *cid); });
}

}  // namespace sasmok
