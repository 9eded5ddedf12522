#include "sasmok/discovery/sasdiscover.h"

#include "platform/host/validation.h"
#include "sasmok/core/common_requests.h"
#include "sasmok/core/event_queue.h"
#include "sasmok/core/log.h"
#include "sasmok/core/plovaCache.h"
#include "sasmok/core/replies.h"
#include "sasmok/core/state_word.h"
#include "sasmok/discovery/connector_walk.h"
#include "sasmok/discovery/device_walk.h"
#include "sasmok/discovery/foreign_drives.h"
#include "sasmok/discovery/protection_policy.h"
#include "sasmok/discovery/virtual_disk_walk.h"
#include "sasmok/models/discovery.h"
#include "sasmok/properties/battery.h"
#include "sasmok/properties/controller.h"
#include "sasmok/properties/platform_queries.h"
#include "sasmok/properties/virtual_disk.h"

namespace sasmok {
namespace {

// A library that lists more is not believed.
constexpr size_t kMostControllersPerLibrary = 16;

// These ask for a walk that an earlier one cannot stand in for.
constexpr u32 kNeverSuppressed = INIT_GLOBAL_INIT | INIT_ENCLOSURE_CHANGE | INIT_MULTIPATH_CHANGE;

struct Discovery {
    bool numbering = false;
    u32 number = 0;  // the next to give out, or else the one that is wanted
    u32* count = nullptr;
    u32 status = SS_STATUS_SUCCESS;  // of the last step
};

// ---- The controller object

u32 AttributesOf(const SDOConfig* controller) {
    return U32OrZero(controller, SSPROP_ATTRIBUTES_MASK_U32);
}

// What the reader cannot know: the host's verdict on the revisions, and the disk walk's findings.
void CarryOver(const SDOConfig* stored, SDOConfig* controller) {
    if (Has(stored, SSPROP_REVISION_WARNING_B_STRING) ||
        Has(stored, SSPROP_REVISION_WARNING_A_STRING)) {
        PutU64(controller, SSPROP_STATE_U64, SS_STATE_DEGRADED);
        PutU32(controller, SSPROP_STATUS_U32, SS_HEALTH_NON_CRITICAL);
    }
    if (const u32 foreign = AttributesOf(stored) & FOREIGN_ATTRIBUTES) {
        PutMask32(controller, SSPROP_ATTRIBUTES_MASK_U32, AttributesOf(controller) | foreign);
    }
}

bool IsWanted(Discovery& discovery, u32 cid) {
    if (discovery.numbering) return true;
    u32 number = 0;
    discovery.status = GetGlobalControllerNumber(cid, &number);
    return discovery.status == 0 && number == discovery.number;
}

// The controller as it was stored; none when it is not wanted or cannot be read.
OwnedSet PublishController(Discovery& discovery, WalkReading& reading) {
    const u32 cid = reading.cid();
    if (!IsWanted(discovery, cid)) return nullptr;
    OwnedSet controller = NewSet(
        {{SSPROP_CONTROLLERNUM_U32, cid}, {SSPROP_GLOBAL_CONTROLLERNUM_U32, discovery.number}});
    discovery.status = GetControllerProps(controller.get(), reading);
    if (discovery.status != 0) {
        DebugPrint("SASMOK:sasDiscover: skipping controller 0x%08x, rc=%u", cid, discovery.status);
        return nullptr;
    }
    if (discovery.numbering) {
        ValCheckRevRequirements(controller.get());
        ++discovery.number;
    } else {
        CarryOver(Retrieve(controller.get()).get(), controller.get());
    }
    discovery.status = RalInsertObject(controller.get(), nullptr);
    if (discovery.status == 0 && discovery.count) ++*discovery.count;
    return controller;
}

// ---- What lies below it

void PublishBattery(const SDOConfig* controller) {
    const OwnedSet battery = NewSet();
    Copy(controller, battery.get(), SSPROP_GLOBAL_CONTROLLERNUM_U32);
    Copy(controller, battery.get(), SSPROP_CONTROLLERNUM_U32);
    Copy(controller, battery.get(), SSPROP_CONTROLLER_MODEL_U32);
    if (GetBatteryProps(battery.get()) == 0) RalInsertObject(battery.get(), controller);
}

// Only the disk walk sees foreign drives, and it tells the stored controller.
void ReportNewForeignConfiguration(const SDOConfig* beforeWalk) {
    const OwnedSet now = Retrieve(beforeWalk);
    if (AttributesOf(now.get()) & ~AttributesOf(beforeWalk) & ATTRIB_CTRL_FOREIGN_CONFIG) {
        PostAlert("sasDiscover", SS_ALERT_FOREIGN_CONFIG_DETECTED, 0, now.get());
    }
}

// The virtual disks come before the disks, whose partitions name them.
u32 WalkChildren(const SDOConfig* controller, WalkReading& reading) {
    const u32 cid = reading.cid();
    if (AttributesOf(controller) & ATTRIB_CTRL_BATTERY) PublishBattery(controller);
    if (const u32 status = connectorDiscoverAll(cid)) return status;
    if (const u32 status = vdDiscoverAll(cid, reading)) return status;
    const u32 status = pdDiscoverAll(cid, reading);
    ReportNewForeignConfiguration(controller);
    return status;
}

// This and the next return the status of a walk that failed, which ends the discovery.
// The controller and the disks are read against one reading, which ends with the controller's walk.
u32 WalkController(Discovery& discovery, u32 cid) {
    WalkReading reading(cid);
    const OwnedSet controller = PublishController(discovery, reading);
    if (!controller || MODELS_WITHOUT_CHILD_DISCOVERY.Contains(ModelOf(controller.get()))) {
        return SS_STATUS_SUCCESS;
    }
    if (const u32 status = WalkChildren(controller.get(), reading)) return status;
    if (cache->vdlayoutr10 == 0) {
        discovery.status = sasGetRAID10vd(controller.get(), cid, false);
        cache->vdlayoutr10 = 1;
    }
    return SS_STATUS_SUCCESS;
}

u32 WalkLibrary(Discovery& discovery, Library library) {
    SL_CTRL_LIST_T list;
    discovery.status = GetControllerList(library, &list);
    const std::span<const u32> ids = ControllerIds(list);
    if (discovery.status != 0 || ids.size() > kMostControllersPerLibrary) {
        DebugPrint("SASMOK:sasDiscover: skipping %s, rc=%u, %zu controllers", NamesOf(library).name,
                   discovery.status, ids.size());
        return SS_STATUS_SUCCESS;
    }
    for (const u32 cid : ids) {
        if (const u32 status = WalkController(discovery, cid)) return status;
    }
    return SS_STATUS_SUCCESS;
}

// ---- The whole

u32 RefreshEnclosures(u32 number) {
    const OwnedSet controller = NewSet({{SSPROP_OWNER_PLUGIN_U32, SS_OWNER_ENCLOSURE_PROVIDER},
                                        {SSPROP_GLOBAL_CONTROLLERNUM_U32, number}});
    return ValEnclosureSimpleOperation(controller.get(), VAL_REFRESH_CONTROLLER_ENCLOSURES,
                                       nullptr);
}

u32 Run(Discovery discovery) {
    const std::lock_guard lock(cache->discoveryMutex);
    const u32 firstNumber = discovery.number;
    cache->isLokedForeignPresent = false;
    if (const u32 status = GetSystemLockdown()) {
        DebugPrint("SASMOK:sasDiscover: GetSystemLockdown returns %u", status);
    }
    for (const Library library : SL_LIBRARIES) {
        if (const u32 status = WalkLibrary(discovery, library)) return status;
    }
    if (StateHasAny(INIT_ENCLOSURE_CHANGE)) discovery.status = RefreshEnclosures(firstNumber);
    CheckProtectionPolicyforALLVDs();
    if (IsVLXRunning()) sasUpdateBSDDevices();
    return discovery.status;
}

enum class Suppression { None, Begins, InForce };

// The event thread lifts it when it reaches the marker, under the same mutex.
Suppression Suppress(u32 number) {
    if (number >= MAX_SUPPRESSED_CONTROLLERS) return Suppression::None;
    const HostLock lock(cache->mutex);
    std::atomic<bool>& suppressed = cache->bSuppressDiscoveryForThisController[number];
    if (suppressed) return Suppression::InForce;
    suppressed = InsertBulkDiscoveryMarkerEventInQueue(&cache->aen_q, number);
    return suppressed ? Suppression::Begins : Suppression::None;
}

}  // namespace

u32 DiscoverAllControllers(u32 firstNumber, u32* controllercount) {
    return LogExit("sasDiscover",
                   Run({.numbering = true, .number = firstNumber, .count = controllercount}));
}

u32 sasDiscover(u32 globalcontrollernumber, u32* controllercount) {
    return LogExit(__func__, Run({.number = globalcontrollernumber, .count = controllercount}));
}

u32 sasDiscover(u32 globalcontrollernumber) {
    const std::lock_guard lock(cache->discoveryMutex);
    const Suppression suppression = Suppress(globalcontrollernumber);
    if (suppression == Suppression::InForce && !StateHasAny(kNeverSuppressed)) {
        DebugPrint("SASMOK:sasDiscover: Discovery Bypassed");
        return SS_STATUS_SUCCESS;
    }
    // The bypassed events may have started operations, so this walk reads their progress.
    const ScopedState progress(suppression == Suppression::Begins ? INIT_DISCOVER_PROGRESS : 0);
    return sasDiscover(globalcontrollernumber, nullptr);
}

u32 discoverController(u32 cid, u32 globalcontrollernumber) {
    const std::lock_guard lock(cache->discoveryMutex);
    Discovery discovery{.number = globalcontrollernumber};
    WalkReading reading(cid);
    return PublishController(discovery, reading) ? SS_STATUS_SUCCESS : SS_STATUS_ERROR;
}

u32 sasCompleteDiscover() {
    SL_CTRL_LIST_T list;
    GetControllerList(Library::Storelib, &list);
    for (const u32 cid : ControllerIds(list)) {
        u32 number = 0;
        if (GetGlobalControllerNumber(cid, &number) == 0) sasDiscover(number, nullptr);
    }
    return SS_STATUS_SUCCESS;
}

}  // namespace sasmok
