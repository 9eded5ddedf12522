// The disk-health monitor: one item for each controller, which polls the health of its disks, keeps
// reminding of a predicted failure, and starts the periodic complete rediscovery.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/host/disk_masks.h"
#include "sasmok/core/clock.h"
#include "sasmok/core/event_queue.h"
#include "sasmok/core/log.h"
#include "sasmok/core/sasutil.h"
#include "sasmok/core/store.h"
#include "sasmok/discovery/sasdiscover.h"
#include "sasmok/discovery/senders.h"
#include "sasmok/events/monitors.h"
#include "sasmok/events/sasaen.h"
#include "sasmok/models/events.h"
#include "sasmok/properties/drive_health.h"
#include "sasmok/properties/nvme.h"
#include "sasmok/properties/platform_queries.h"
#include "sasmok/sasmok.h"

namespace sasmok {
namespace {

constexpr u32 kRunsBetweenLockdownChecks = 6;

// What a poll may change on a disk; nothing else of the listed copy is stored again.
constexpr PropertyId kHealthProperties[] = {
    SSPROP_ATTRIBUTES_MASK_U32,
    SSPROP_STATE_U64,
    SSPROP_STATUS_U32,
    SSPROP_LIFE_REMAINING_U32,
    SSPROP_LAST_LIFE_CHECK_TIME_U32,
    SSPROP_NO_LIFE_PAGE_U8,
    SSPROP_AVAILABLE_SPARE_U32,
    SSPROP_SMART_REMINDER_COUNTDOWN_U32,
};

// Shared by the items of all controllers. The lockdown byte last acted on is taken at the first
// run of any of them.
struct LockdownWatch {
    std::atomic<bool> known = false;
    std::atomic<u8> status = 0;
    std::atomic<u32> runs = 0;  // since the byte was last read
};
LockdownWatch lockdown;

// ---- The periodic complete rediscovery

void StartCompleteRediscoveryWhenDue() {
    const u32 interval = cache->MokDiscoverIntervalInMinutes;
    if (interval == 0) return;
    u64 seconds = 0;
    TimeIntervalSnapshotEX(&seconds);
    const u64 minute = seconds / SECONDS_PER_MINUTE;
    u64 last = cache->LastDiscoveryTimeInMinutes;
    if (minute < last + interval) return;
    // A Discover from the host may have moved it meanwhile; then that one counts.
    if (!cache->LastDiscoveryTimeInMinutes.compare_exchange_strong(last, minute)) return;
    if (AenMethodSubmit(SS_ALERT_START_DISCOVER, 0, nullptr, nullptr) != 0) {
        DebugPrint("SASMOK:SMARTMonitor: periodic rediscovery not queued");
    }
}

// ---- The lockdown byte

void RememberLockdownOnFirstRun() {
    if (lockdown.known.exchange(true)) return;
    lockdown.status = cache->configLockdown.load();
}

// A change of the lockdown changes what may be done with everything, so all is rediscovered.
void CheckLockdown() {
    if (lockdown.runs < kRunsBetweenLockdownChecks) return;
    if (const u32 status = GetSystemLockdown()) {
        DebugPrint("SASMOK:SMARTMonitor: GetSystemLockdown returns %u", status);
    }
    const u8 current = cache->configLockdown;
    if (current != lockdown.status) {
        DebugPrint("SASMOK:SMARTMonitor: lockdown %u -> %u", lockdown.status.load(), current);
        sasCompleteDiscover();
        lockdown.status.store(current);
    }
    lockdown.runs = 0;
}

// ---- One disk

bool IsFlagged(const SDOConfig* disk) {
    return (U32OrZero(disk, SSPROP_ATTRIBUTES_MASK_U32) & ATTRIB_DISK_PREDICTIVE_FAILURE) != 0;
}

bool IsFailed(const SDOConfig* disk) {
    return (U64OrZero(disk, SSPROP_STATE_U64) & SS_STATE_FAILED) != 0;
}

// The drive's own view. `askPrediction` reads the failure prediction too, which a flagged disk
// does not need.
void RefreshHealth(SDOConfig* disk, u32 ctrlId, bool askPrediction) {
    const bool failed = IsFailed(disk);
    if (FindU32(disk, SSPROP_BUS_PROTOCOL_U32) == SS_BUS_PCIE && !failed) {
        if (const std::optional<u32> deviceId = FindU32(disk, SSPROP_DEVICEID_U32)) {
            CheckNvmeHealth(disk, ctrlId, static_cast<u16>(*deviceId));
        }
        return;
    }
    if (askPrediction) sasGetAdiskSMARTInfo(disk);
    if (FindU32(disk, SSPROP_MEDIA_TYPE_U32) == SS_MEDIA_SSD && !failed) {
        sasCheckSMARTSSDAttributes(disk, ctrlId);
    }
}

bool Differs(const SDOConfig* before, const SDOConfig* after, PropertyId id) {
    const void* old = nullptr;
    const void* now = nullptr;
    u8 oldType = 0;
    u8 newType = 0;
    u32 oldSize = 0;
    u32 newSize = 0;
    const bool had = GetProperty2(before, id, &old, &oldType, &oldSize) == SS_STATUS_SUCCESS;
    const bool has = GetProperty2(after, id, &now, &newType, &newSize) == SS_STATUS_SUCCESS;
    if (!has) return false;  // a poll only adds or changes
    return !had || oldType != newType || oldSize != newSize || std::memcmp(old, now, newSize) != 0;
}

// The disk's keys and what the poll changed, or none when it changed nothing.
OwnedSet ChangesOf(const SDOConfig* before, const SDOConfig* after) {
    OwnedSet update = NewSet({{SSPROP_OBJECT_TYPE_U32, SS_OBJ_ARRAY_DISK},
                              {SSPROP_OWNER_PLUGIN_U32, SS_OWNER_SAS_PLUGIN}});
    bool changed = false;
    for (const PropertyId id : kHealthProperties) {
        if (Differs(before, after, id)) changed = Copy(after, update.get(), id) || changed;
    }
    if (!changed || !CopyKeys(after, update.get())) return nullptr;
    return update;
}

// The slow reads are over, and the disk may have gone meanwhile: storing the whole listed copy
// would bring it back. So only the changes are stored, and only onto the disk that is still there.
// False when it is not.
bool StoreChanges(const SDOConfig* before, const SDOConfig* after) {
    OwnedSet probe = NewSet({{SSPROP_OBJECT_TYPE_U32, SS_OBJ_ARRAY_DISK},
                             {SSPROP_OWNER_PLUGIN_U32, SS_OWNER_SAS_PLUGIN}});
    if (!CopyKeys(before, probe.get())) return false;
    const OwnedSet update = ChangesOf(before, after);

    const std::lock_guard lock(cache->discoveryMutex);
    const OwnedSet stored = Retrieve(probe.get());
    const std::optional<u32> deviceId = FindU32(before, SSPROP_DEVICEID_U32);
    if (!stored || FindU32(stored.get(), SSPROP_DEVICEID_U32) != deviceId) {
        DebugPrint("SASMOK:SMARTMonitor: disk %u is gone; nothing stored", deviceId.value_or(0));
        return false;
    }
    if (!update) return true;
    if (const u32 status = RalInsertObject(update.get(), nullptr)) {
        DebugPrint("SASMOK:SMARTMonitor: disk %u not stored (%u)", deviceId.value_or(0), status);
    }
    return true;
}

void SendPredictiveFailure(u32 ctrlId, const SDOConfig* disk) {
    const std::optional<u32> slot = FindU32(disk, SSPROP_SLOT_U32);
    const std::optional<u32> channel = FindU32(disk, SSPROP_CHANNEL_U32);
    const std::optional<u32> deviceId = FindU32(disk, SSPROP_DEVICEID_U32);
    if (!slot || !channel || !deviceId) {
        DebugPrint("SASMOK:SMARTMonitor: disk without slot, channel or device id - NO ALERT SENT!");
        return;
    }
    SendSasADUpdates({.ctrlId = ctrlId,
                      .channel = *channel,
                      .deviceId = *deviceId,
                      .slot = *slot,
                      .enclosureId = DIRECTLY_ATTACHED,
                      .alert = SS_ALERT_PREDICTIVE_FAILURE});
}

// The countdown is signed: a reminder interval set below 1 reminds at every poll.
s32 CountdownOf(u32 stored) { return static_cast<s32>(stored); }

// True when the alert is due. A flagged disk is reminded of every reminder interval.
bool PollFlagged(SDOConfig* disk, u32 ctrlId) {
    const std::optional<u32> countdown = FindU32(disk, SSPROP_SMART_REMINDER_COUNTDOWN_U32);
    const auto reminder = static_cast<u32>(cache->IRSmartReminderInterval);
    if (!countdown) {
        PutU32(disk, SSPROP_SMART_REMINDER_COUNTDOWN_U32, reminder);
        return true;
    }
    if (CountdownOf(*countdown) < 1) {
        PutU32(disk, SSPROP_SMART_REMINDER_COUNTDOWN_U32, reminder);
        RefreshHealth(disk, ctrlId, false);
        return true;
    }
    const s32 left = CountdownOf(*countdown) - cache->IRSmartPollInterval;
    PutU32(disk, SSPROP_SMART_REMINDER_COUNTDOWN_U32, static_cast<u32>(left));
    return false;
}

void PollDisk(u32 ctrlId, const SDOConfig* listed) {
    const OwnedSet disk = Clone(listed);
    bool alert = false;
    if (IsFlagged(listed)) {
        alert = PollFlagged(disk.get(), ctrlId);
    } else {
        RefreshHealth(disk.get(), ctrlId, true);
        alert = IsFlagged(disk.get());
    }
    if (StoreChanges(listed, disk.get()) && alert) SendPredictiveFailure(ctrlId, disk.get());
}

// ---- One controller

void PollController(u32 code) {
    OwnedSet controller;
    if (GetControllerObject(nullptr, code, &controller) != SS_STATUS_SUCCESS) return;
    const std::optional<u32> ctrlId = FindU32(controller.get(), SSPROP_CONTROLLERNUM_U32);
    if (!ctrlId) {
        DebugPrint("SASMOK:SMARTMonitor: controller without id");
        return;
    }
    if (Has(controller.get(), SSPROP_GLOBAL_CONTROLLERNUM_U32)) CheckLockdown();
    for (const SDOConfig* disk : StoreList(controller.get(), SS_OBJ_ARRAY_DISK)) {
        // A disk that cannot be polled for want of memory must not cost the others their poll.
        Contained("SMARTMonitor", [&] { PollDisk(*ctrlId, disk); });
    }
}

}  // namespace

int SMARTMonitor(void* context, s32* nextInterval) {
    StartCompleteRediscoveryWhenDue();
    if (!context || !nextInterval) return WORK_ITEM_END;
    auto& item = *static_cast<_BTM_IFUNCTION_PKT*>(context);
    RememberLockdownOnFirstRun();
    if (item.fStarted == 0) {
        *nextInterval = item.timeSetting;
        item.fStarted = 1;
        return WORK_ITEM_KEEP;
    }
    *nextInterval = item.fStarted == 1 ? item.timeSetting : cache->IRSmartPollInterval;
    ++lockdown.runs;
    PollController(item.code);
    return WORK_ITEM_KEEP;
}

int StartSmartMonitor() {
    const StoreList controllers(nullptr, SS_OBJ_CONTROLLER);
    if (controllers.status() != SS_STATUS_SUCCESS || controllers.empty()) {
        DebugPrint("SASMOK:StartSmartMonitor: no controllers (%u)", controllers.status());
        return -1;
    }
    lockdown.known = false;
    lockdown.runs = 0;
    const s32 interval = cache->IRSmartPollInterval;
    for (const SDOConfig* controller : controllers) {
        const std::optional<u32> ctrlId = FindU32(controller, SSPROP_CONTROLLERNUM_U32);
        if (!IsOurs(controller) || !ctrlId) continue;
        if (MODELS_WITHOUT_HEALTH_MONITOR.Contains(ModelOf(controller))) continue;
        if (!SubmitMonitor(SMARTMonitor, interval, *ctrlId)) {
            DebugPrint("SASMOK:StartSmartMonitor: no monitor for %08X", *ctrlId);
        }
    }
    return 0;
}

}  // namespace sasmok
