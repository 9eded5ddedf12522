/*
 * Registers for the controllers' events through a work item that runs once, then starts the
 * monitors. A walk over the stored controllers collects the registration input of each library and
 * the sequence number window of each controller to be registered; the windows go to cache->abt
 * before the first registration. The libraries are then registered in turn, their ids kept in
 * cache->aenid, and the statuses decide which monitors start and what is returned. A later start
 * uses those ids and cache->startedMonitors to replace registrations and to leave out monitors
 * already marked as started.
 */
#include "sasmok/events/registration.h"

#include <algorithm>

#include "platform/host/codes.h"
#include "sasmok/core/clock.h"
#include "sasmok/core/event_queue.h"
#include "sasmok/core/log.h"
#include "sasmok/core/requests.h"
#include "sasmok/core/scheduler.h"
#include "sasmok/core/store.h"
#include "sasmok/models/events.h"
#include "sasmok/sasmok.h"

namespace sasmok {
namespace {

// The start item runs once, at once; the interval only matters to an item that stays.
constexpr s32 kStartInterval = 0x7FFFFFFF;
constexpr s32 kIdleInterval = 600000;

// A longer backlog is fetched apart rather than replayed through the callback.
constexpr u32 kReplayLimit = 128;

// No pause follows the last try, so a library that keeps refusing holds the scheduler thread for
// four pauses, 8 seconds, besides the calls themselves.
constexpr u32 kRegistrationTries = 5;
constexpr auto kRetryPause = std::chrono::seconds(2);

// Every locale, from debug up.
constexpr MR_EVT_CLASS_LOCALE kAllEvents{.locale = MR_EVT_LOCALE_ALL,
                                         .eventClass = MR_EVT_CLASS_DEBUG};

// The two members are judged apart: a library can have a controller and still no filled slot, for
// example when the log could not be read. Outcome and StartMonitors depend on that difference.
struct LibrarySlots {
    SL_REG_AEN_INPUT_T input{};
    bool hadController = false;
};

struct Walk {
    std::array<LibrarySlots, SL_LIBRARIES.size()> libraries{};
    std::vector<AEN_BOOT_TRACKING> windows;
    // The model of the last own controller walked, even of one that is then skipped; the battery
    // monitor is chosen by this one model.
    u32 lastModel = 0;
    RegistrationIds held;  // from an earlier start
};

LibrarySlots& SlotsOf(Walk& walk, Library library) { return walk.libraries.at(IndexOf(library)); }

const char* SkipText(Library library) {
    switch (library) {
        case Library::Storelib: return "skipping NOLQ controller";
        case Library::StorelibIr2: return "skipping IR2 controller";
        case Library::StorelibIr3: return "skipping IR3 controller";
        case Library::StorelibIt: return "skipping IT controller";
        case Library::StorelibIr: break;
    }
    return "skipping IR controller";
}

// ---- The walk

std::optional<MR_EVT_LOG_INFO> ReadLogInfo(u32 ctrlId) {
    MR_EVT_LOG_INFO info;
    if (Request(ctrlId, SL_GET_EVENT_SEQUENCE_INFO).Read(&info) != 0) return std::nullopt;
    return info;
}

// Those of the IR library whose log cannot be read are registered as if it were empty.
std::optional<MR_EVT_LOG_INFO> LogInfoToRegister(u32 ctrlId, u32 model) {
    const Library library = LibraryOf(ctrlId);
    if (std::optional<MR_EVT_LOG_INFO> info = ReadLogInfo(ctrlId)) return info;
    if (library == Library::StorelibIr && MODELS_IR_SEQINFO_OPTIONAL.Contains(model)) {
        // The zeroed info has newestSeqNum 0, so PlanReplay lets the callback start at 1.
        return MR_EVT_LOG_INFO{};
    }
    DebugPrint("SASMOK:SASStartAEN: %s 0x%08x", SkipText(library), ctrlId);
    return std::nullopt;
}

void AddController(Walk* walk, u32 ctrlId, u32 model) {
    const Library library = LibraryOf(ctrlId);
    // Leaves before hadController is set, so an IR controller of another model counts neither as a
    // failed registration in Outcome nor as an IR controller in StartMonitors.
    if (library == Library::StorelibIr && !MODELS_IR_EVENT_REGISTRATION.Contains(model)) return;
    LibrarySlots& slots = SlotsOf(*walk, library);
    // Set before the checks that may still drop the controller, so that Outcome can tell "none
    // registered" from "none there".
    slots.hadController = true;
    // The count is also the index of the next entry, so a full input must be left before the write
    // below.
    if (slots.input.count == SL_MAX_CONTROLLERS) {
        DebugPrint("SASMOK:SASStartAEN: no slot left for controller 0x%08x", ctrlId);
        return;
    }
    const std::optional<MR_EVT_LOG_INFO> log = LogInfoToRegister(ctrlId, model);
    if (!log) return;

    // What was delivered under the earlier registration is not replayed again.
    const bool replay = cache->BootToAen && !walk->held.at(IndexOf(library));
    const ReplayPlan plan = PlanReplay(library, replay, *log);
    slots.input.regAenInfo[slots.input.count++] = {ctrlId, kAllEvents, plan.start};
    const u32 newest = library == Library::StorelibIr ? 0 : log->newestSeqNum;
    walk->windows.push_back(
        {.controllerId = ctrlId, .lastSeqNum = newest, .regSeqNum = plan.start});
    // The callback then starts just behind the newest event and this fetch ends with it, so no
    // event comes both ways: with newest 500, the fetch ends at 500 and the callback starts at
    // 501.
    if (plan.fetchFrom) GetPastEventsStart(ctrlId, *plan.fetchFrom, log->newestSeqNum);
}

void WalkController(Walk* walk, const SDOConfig* controller) {
    if (!IsOurs(controller)) return;
    const u32 model = U32OrZero(controller, SSPROP_CONTROLLER_MODEL_U32);
    walk->lastModel = model;
    const std::optional<u32> ctrlId = FindU32(controller, SSPROP_CONTROLLERNUM_U32);
    if (!ctrlId) {
        DebugPrint("SASMOK:SASStartAEN: a controller without id is skipped");
        return;
    }
    AddController(walk, *ctrlId, model);
}

// A controller keeps its entry from an earlier start; a new one takes the first free entry.
void PublishWindows(const std::vector<AEN_BOOT_TRACKING>& windows) {
    cache->abt.Change([&](ReplayWindows& entries) {
        for (const AEN_BOOT_TRACKING& window : windows) {
            auto entry =
                std::ranges::find(entries, window.controllerId, &AEN_BOOT_TRACKING::controllerId);
            if (entry == entries.end()) {
                entry = std::ranges::find(entries, NO_CONTROLLER, &AEN_BOOT_TRACKING::controllerId);
            }
            // Only the window is dropped; the controller stays in the registration input. The loop
            // goes on, since a later window may still find its own entry.
            if (entry == entries.end()) {
                DebugPrint("SASMOK:SASStartAEN: no boot tracking entry left for 0x%08x",
                           window.controllerId);
                continue;
            }
            *entry = window;
        }
    });
}

// ---- Registration

void GiveUp(Library library, u32 registrationId) {
    const u32 status = Request(library, SL_UNREGISTER_AEN).WithParameter(registrationId).Send();
    if (status != 0) {
        DebugPrint("SASMOK:SASStartAEN: giving up the registration of %s returns %u",
                   NamesOf(library).name, status);
    }
    // Cleared whatever the library answered. Register stores a new id only on success, so after a
    // failed registration the next start finds none held here.
    cache->aenid.Change([&](RegistrationIds& ids) { ids.at(IndexOf(library)).reset(); });
}

u32 Register(Library library, SL_REG_AEN_INPUT_T* input) {
    input->pFunc = AenStorelibCallback;
    u32 status = 0;
    for (u32 attempt = 1; attempt <= kRegistrationTries; ++attempt) {
        SL_REG_AEN_OUTPUT_T output;
        status = Request(library, SL_REGISTER_AEN).WithPointer(input).Read(&output);
        if (status == 0) {
            cache->aenid.Change(
                [&](RegistrationIds& ids) { ids.at(IndexOf(library)) = output.uniqueId; });
            return status;
        }
        DebugPrint("SASMOK:SASStartAEN: %s registration try %u returns %u", NamesOf(library).entry,
                   attempt, status);
        if (attempt < kRegistrationTries) Sleep(kRetryPause);
    }
    return status;
}

// The status of each library that had a controller to register.
using Registrations = std::array<std::optional<u32>, SL_LIBRARIES.size()>;

// A library without a filled slot keeps an empty status, which means "not tried" and is distinct
// from 0. Its earlier registration, if there is one, stays as it is.
Registrations RegisterAll(Walk* walk) {
    Registrations statuses;
    for (const Library library : SL_LIBRARIES) {
        LibrarySlots& slots = SlotsOf(*walk, library);
        if (slots.input.count == 0) continue;
        // A library that held one would deliver every event twice.
        if (const std::optional<u32> held = walk->held.at(IndexOf(library))) GiveUp(library, *held);
        const u32 status = Register(library, &slots.input);
        DebugPrint("SASMOK:SASStartAEN: %s registration status %u", NamesOf(library).name, status);
        statuses.at(IndexOf(library)) = status;
    }
    return statuses;
}

// ---- Monitors

// A second start starts none of them twice.
template <class Start>
void StartOnce(StartedMonitor monitor, const char* name, Start start) {
    if (cache->startedMonitors & monitor) return;
    const auto status = start();
    // The bit is set on success only, so a monitor that failed to start is tried again at the next
    // start.
    if (status == 0) {
        cache->startedMonitors |= monitor;
    } else {
        DebugPrint("SASMOK:SASStartAEN: %s failed: %d", name, static_cast<int>(status));
    }
}

void StartHealthMonitors(u32 lastModel) {
    if (!MODELS_WITHOUT_BATTERY_HEARTBEAT.Contains(lastModel)) {
        StartOnce(MONITOR_BATTERY, "StartBatteryMonitor", StartBatteryMonitor);
    }
    StartOnce(MONITOR_SMART, "StartSmartMonitor", StartSmartMonitor);
}

void StartAllMonitors(u32 lastModel) {
    if (cache->autologmask[TTY_LOG] != 0) {
        StartOnce(MONITOR_TTY_DUMP, "ControllerTTYLogDumpStart", ControllerTTYLogDumpStart);
    }
    StartOnce(MONITOR_CLEAR_EVENTS, "ClearProcessesEventsStart", ClearProcessesEventsStart);
    StartOnce(MONITOR_CLOCK, "ResyncControllerClockStart", ResyncControllerClockStart);
    StartHealthMonitors(lastModel);
    if (cache->autologmask[ENCLOSURE_LOG] != 0) {
        StartOnce(MONITOR_EMM_DUMP, "EMMLogDumpStart", EMMLogDumpStart);
    }
}

bool HadController(const Walk& walk, Library library) {
    return walk.libraries.at(IndexOf(library)).hadController;
}

bool HadFilledSlot(const Walk& walk, Library library) {
    return walk.libraries.at(IndexOf(library)).input.count > 0;
}

// The full set starts only when Storelib itself was registered. Otherwise controllers of the IR
// and IR2 libraries can still get the health monitors, whatever their registration returned; with
// nothing but an IR3 controller, none starts.
void StartMonitors(const Walk& walk, const Registrations& statuses) {
    const bool irHadController =
        HadController(walk, Library::StorelibIr) || HadController(walk, Library::StorelibIr2);
    if (HadFilledSlot(walk, Library::Storelib)) {
        if (statuses[IndexOf(Library::Storelib)] == 0u) return StartAllMonitors(walk.lastModel);
        if (irHadController) StartHealthMonitors(walk.lastModel);
        return;
    }
    const auto controllers = [&](Library library) { return HadController(walk, library); };
    const auto filled = [&](Library library) { return HadFilledSlot(walk, library); };
    // Stops only when every library had a controller and not one slot was filled. If some library
    // had no controller, IR and IR2 controllers go on to the health monitors even without a slot.
    if (std::ranges::all_of(SL_LIBRARIES, controllers) &&
        std::ranges::none_of(SL_LIBRARIES, filled)) {
        return;
    }
    if (irHadController) StartHealthMonitors(walk.lastModel);
}

// Registering nothing at all for the controllers that there are is a failure too, and so is any
// library's failed registration, the first in library order.
u32 Outcome(const Walk& walk, const Registrations& statuses) {
    const auto controllers = [&](Library library) { return HadController(walk, library); };
    const auto filled = [&](Library library) { return HadFilledSlot(walk, library); };
    // One Storelib controller whose log cannot be read is enough to end here if nothing else was
    // registered. With no controller noted at all, the result is success.
    if (std::ranges::any_of(SL_LIBRARIES, controllers) &&
        std::ranges::none_of(SL_LIBRARIES, filled)) {
        DebugPrint("SASMOK:SASStartAEN: no controller could be registered");
        return SS_STATUS_FAILED;
    }
    for (const std::optional<u32>& status : statuses) {
        if (status && *status != 0) return *status;
    }
    return SS_STATUS_SUCCESS;
}

}  // namespace

// Computes from its arguments alone. With newest 500 and a clear at 450, 50 events are due and the
// callback starts at 451. With the clear at 300, 200 are too many: the callback starts at 501, and
// the events from 301 on are fetched apart.
ReplayPlan PlanReplay(Library library, bool replay, const MR_EVT_LOG_INFO& log) {
    const u32 newest = log.newestSeqNum;
    const ReplayPlan live{newest + 1};
    if (!replay || library == Library::StorelibIr) return live;
    // Since the last clear, or else since the last orderly shutdown.
    const u32 since = log.clearSeqNum != 0 ? log.clearSeqNum : log.shutdownSeqNum;
    // A backlog of exactly 128 is still replayed. This comes before the choice by library, so a
    // long backlog since the shutdown is fetched for the IR2, IR3 and IT libraries too.
    if (newest - since > kReplayLimit) return {newest + 1, since + 1};
    if (log.clearSeqNum != 0) return {log.clearSeqNum + 1};
    // With no clear recorded, Storelib starts at the shutdown's own number, without the + 1 used
    // after a clear; the others start live.
    return library == Library::Storelib ? ReplayPlan{log.shutdownSeqNum} : live;
}

u32 sasStartMonitoring() {
    const _BTM_IFUNCTION_PKT context{.fStarted = 0, .timeSetting = kStartInterval};
    if (Schedule(kStartInterval, AenStart, context)) return SS_STATUS_SUCCESS;
    DebugPrint("SASMOK:sasStartMonitoring: the start could not be submitted");
    return static_cast<u32>(-1);
}

int AenStart(void* context, s32* nextInterval) {
    auto* start = static_cast<_BTM_IFUNCTION_PKT*>(context);
    if (!start || start->fStarted != 0) {
        *nextInterval = start && start->fStarted == 1 ? start->timeSetting : kIdleInterval;
        return WORK_ITEM_KEEP;
    }
    *nextInterval = start->timeSetting;
    // Set before the start, so that another run with this context leaves at the check above
    // instead of registering again.
    start->fStarted = 1;
    const u32 status = SASStartAEN();
    if (status != SS_STATUS_SUCCESS &&
        AenWorkItemSubmit(SS_ALERT_EVENT_MONITORING_START_FAILED, status, nullptr) != 0) {
        DebugPrint("SASMOK:AenStart: the alert of the failed start could not be submitted");
    }
    return WORK_ITEM_END;
}

u32 SASStartAEN() {
    Walk walk;
    {
        // The inner block ends the list's life before the registration, whose retries can take
        // seconds. The walk keeps only values, nothing that points into the list.
        const StoreList controllers(nullptr, SS_OBJ_CONTROLLER);
        if (controllers.status() != 0) {
            DebugPrint("SASMOK:SASStartAEN: listing the controllers failed: %u",
                       controllers.status());
            return controllers.status();
        }
        if (controllers.empty()) return SS_STATUS_SUCCESS;
        // A copy, taken before GiveUp and Register change the cache, so that the replay decision
        // and the giving up go by the same ids.
        walk.held = cache->aenid.Get();
        for (const SDOConfig* controller : controllers) WalkController(&walk, controller);
    }
    // Written before any registration, so that the event thread finds them.
    PublishWindows(walk.windows);
    const Registrations statuses = RegisterAll(&walk);
    StartMonitors(walk, statuses);
    return Outcome(walk, statuses);
}

}  // namespace sasmok
