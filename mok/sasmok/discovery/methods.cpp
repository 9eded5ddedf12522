/*
 * Carries out what has to follow a finished command: a pause, a refresh of the store, an alert and
 * the completion sent to the host. ProcessMethodEvent looks up the steps for the method's number,
 * TakeSteps runs them in order, and TakePayload decides whether the method's object goes along
 * with the completion. That object is shared by all of these and can be used up on the way,
 * because a successful alert releases it. The controller's numbers are therefore read from it at
 * the very start.
 */
#include "sasmok/discovery/methods.h"

#include "sasmok/core/clock.h"
#include "sasmok/core/log.h"
#include "sasmok/core/state_word.h"
#include "sasmok/core/store.h"
#include "sasmok/core/text.h"
#include "sasmok/discovery/completion.h"
#include "sasmok/discovery/device_walk.h"
#include "sasmok/discovery/method_table.h"
#include "sasmok/discovery/protection_policy.h"
#include "sasmok/discovery/sasdiscover.h"
#include "sasmok/discovery/senders.h"
#include "sasmok/discovery/virtual_disk_walk.h"
#include "sasmok/properties/config_queries.h"
#include "sasmok/properties/drive_health.h"

namespace sasmok {
namespace {

constexpr std::chrono::seconds kPauseAfterDelete{2};
constexpr std::chrono::seconds kPauseAfterCreate{5};  // in TEB mode only

// A create's result holds more properties only when the host is to go on and assign spares.
constexpr u32 kBareCreateResult = 2;

// Longer texts are cut, not rejected: 12345678 would be quoted as 1234567.
constexpr size_t kLongestThresholdText = 7;

struct Target {
    u32 gcn;
    u32 cid;
};

// A missing number is logged and becomes 0, so the steps that follow then go to controller 0.
u32 NumberOrDefault(const SDOConfig* object, PropertyId id, const char* name) {
    const std::optional<u32> number = FindU32(object, id);
    if (!number) DebugPrint("SASMOK:ProcessMethodEvent: default %s=0", name);
    return number.value_or(0);
}

Target TargetOf(const SDOConfig* object) {
    return {NumberOrDefault(object, SSPROP_GLOBAL_CONTROLLERNUM_U32, "gcn"),
            NumberOrDefault(object, SSPROP_CONTROLLERNUM_U32, "cid")};
}

// Runs before Refresh takes the discovery mutex, so the sleep does not hold up the walks of other
// threads.
void Pause(MethodPause pause) {
    if (pause == MethodPause::AfterDelete) Sleep(kPauseAfterDelete);
    if (pause == MethodPause::AfterCreate && cache->teb) Sleep(kPauseAfterCreate);
}

void UpdateProgress(MethodProgress progress, const SDOConfig* object) {
    if (progress == MethodProgress::Remove) RemoveStoredProperty(object, SSPROP_PROGRESS_U32);
    if (progress != MethodProgress::Start) return;
    // The zero progress goes onto a copy, so the method's own object, which may later be the
    // payload, does not gain the property.
    const OwnedSet started = Clone(object);
    PutU32(started.get(), SSPROP_PROGRESS_U32, 0);
    RalInsertObject(started.get(), nullptr);
}

// The bits are independent and the order of the lines is the order of the walks: 0x6 reads the
// virtual disks and then the devices. Note that sasDiscover goes by the global controller number,
// while the walks that take cid go by the controller's own.
void RunWalks(u32 refresh, Target target) {
    if (refresh & REFRESH_CONTROLLER_OBJECT) discoverController(target.cid, target.gcn);
    if (refresh & REFRESH_VIRTUAL_DISKS) vdDiscoverAll(target.cid);
    if (refresh & REFRESH_DEVICES) pdDiscoverAll(target.cid);
    if (refresh & REFRESH_WHOLE_CONTROLLER) sasDiscover(target.gcn);
    if (refresh & REFRESH_ALL_CONTROLLERS) sasCompleteDiscover();
    if (refresh & REFRESH_PATROL_READ) UpdatePRStatus(target.cid);
    if (refresh & REFRESH_PROTECTION_POLICY) CheckProtectionPolicyforALLVDs();
}

void Refresh(const MethodSteps& steps, const SDOConfig* object, Target target) {
    // Without any refresh the progress and the state bits are skipped too, so a method that needs
    // them must also ask for a refresh.
    if (steps.refresh == 0) return;
    // Without an object to mark as started, the readers have to find the progress themselves.
    const bool findProgress = steps.progress == MethodProgress::Start && !object;

    // The mutex comes first, so that no other thread's walk sees these bits or loses its own.
    const std::lock_guard lock(cache->discoveryMutex);
    // Destroyed before the lock, so the bits are put back while the mutex is still held.
    const ScopedState state(steps.state | (findProgress ? INIT_DISCOVER_PROGRESS : 0));
    if (object) UpdateProgress(steps.progress, object);
    RunWalks(steps.refresh, target);
}

// The RRWE thresholds are printed as signed, so 0xFFFFFFFF reads as -1; the spare thresholds are
// unsigned. The values come from the command, so this has to run before Complete gives it away.
std::string ThresholdText(const _AEN_METHOD& method) {
    const auto read = [&](PropertyId id) { return U32OrZero(method.cmdsdo.get(), id); };
    switch (method.alert) {
        case SS_ALERT_SSD_RRWE_THRESHOLD_SET:
            return Format("%d", static_cast<int>(read(SSPROP_RRWE_THRESHOLD_SASSATA_U32)));
        case SS_ALERT_PCIE_SSD_RRWE_THRESHOLD_SET:
            return Format("%d", static_cast<int>(read(SSPROP_RRWE_THRESHOLD_PCIE_U32)));
        case SS_ALERT_PCIE_SSD_AVAILSPARE_WARNING_THRESHOLD_SET:
            return Format("%u", read(SSPROP_AVAILSPARE_WARNING_THRESHOLD_U32));
        default: return Format("%u", read(SSPROP_AVAILSPARE_CRITICAL_THRESHOLD_U32));
    }
}

bool CertificationMatters() { return NonCertifiedDriveSetting() == "yes"; }

u32 RaiseAlert(MethodAlert alert, _AEN_METHOD* method) {
    switch (alert) {
        case MethodAlert::None: break;
        case MethodAlert::BeforeRefresh:
        case MethodAlert::OnObject: return AenMethodSendAlert(method);
        case MethodAlert::IfCertificationMatters:
            // An alert that is not wanted counts as success, but the method keeps its object,
            // unlike after one that was sent.
            return CertificationMatters() ? AenMethodSendAlert(method) : SS_STATUS_SUCCESS;
        case MethodAlert::WithoutObject: return sendGlobalTaskAlerts(nullptr, method->alert);
        case MethodAlert::WithThreshold:
            return sendGlobalTaskAlerts(
                ThresholdText(*method).substr(0, kLongestThresholdText).c_str(), method->alert);
    }
    return SS_STATUS_SUCCESS;
}

// The alert and the refresh are contained one by one: neither may cost the other, or the host its
// completion.
void TakeSteps(const MethodSteps& steps, _AEN_METHOD* method, Target target) {
    const auto alert = [&] {
        const u32 status =
            ContainedStatus("ProcessMethodEvent", [&] { return RaiseAlert(steps.alert, method); });
        if (status != SS_STATUS_SUCCESS) {
            DebugPrint("SASMOK:ProcessMethodEvent: alert %u not sent (%u)", method->alert, status);
        }
    };
    Pause(steps.pause);
    if (steps.alert == MethodAlert::BeforeRefresh) alert();
    // The object is fetched only now: an alert sent before the refresh has released it, and
    // Refresh then sees NULL and takes its path without an object.
    Contained("ProcessMethodEvent", [&] { Refresh(steps, method->nexus.get(), target); });
    // Sent after the refresh, so the senders find the updated store.
    if (steps.alert != MethodAlert::BeforeRefresh) alert();
}

void LogMissingPayload(MethodPayload kind, u32 number) {
    DebugPrint("SASMOK:ProcessMethodEvent: No Payload attached - %s %d",
               kind == MethodPayload::Chunk ? "for partial payload" : "code",
               static_cast<int>(number));
}

OwnedAnswer TakePayload(MethodPayload kind, _AEN_METHOD* method) {
    const SDOConfig* object = method->nexus.get();
    if (kind == MethodPayload::None) return nullptr;
    if (kind == MethodPayload::CreatedDisk) {
        // A create's result with 2 properties is not sent, one with 3 is.
        if (!object || SMSDOConfigGetCount(object) <= kBareCreateResult) return nullptr;
    } else if (!object) {
        LogMissingPayload(kind, method->alert);
    } else if (kind == MethodPayload::Chunk) {
        DebugPrint("SASMOK:ProcessMethodEvent: partial payload of %u bytes",
                   SMSDOConfigGetBinarySize(object));
    }
    // Without an object this hands over an empty payload, so the completion still goes out.
    return std::move(method->nexus);
}

// A partial buffer keeps its own event number, so the host can tell it from the completion of a
// command. The command's set is given away here and cannot be read afterwards.
void Complete(_AEN_METHOD* method, OwnedAnswer payload) {
    const bool partial = method->alert == SS_EVENT_COMMAND_BUFFER_RECEIVED;
    SendCompletion(partial ? SS_EVENT_COMMAND_BUFFER_RECEIVED : SS_EVENT_COMMAND_COMPLETE,
                   method->code, std::move(method->cmdsdo), std::move(payload));
}

}  // namespace

// The method's alert field serves twice: as the number that selects the steps and as the alert
// that they raise.
void ProcessMethodEvent(_AEN_METHOD* method) {
    if (!method) return;
    const int number = static_cast<int>(method->alert);
    DebugPrint("SASMOK:ProcessMethodEvent: method %d, status %u", number, method->code);
    const Target target = TargetOf(method->nexus.get());

    OwnedAnswer payload;
    if (const MethodSteps* steps = FindMethodSteps(method->alert)) {
        TakeSteps(*steps, method, target);
        payload = TakePayload(steps->payload, method);
    } else {
        // An unknown number has no steps, but its command is still completed below, with no
        // payload.
        DebugPrint("SASMOK:ProcessMethodEvent: Code not processed %d", number);
    }
    // Without a command set there is nothing to complete, and the method ends with its steps.
    if (method->cmdsdo) Complete(method, std::move(payload));
}

}  // namespace sasmok
