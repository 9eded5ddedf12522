/*
 * Runs the plug-in against a simulated machine and gathers what it sends back. Load ends the
 * former run, sets up the platform and notes what is alive, which Leftovers later compares with.
 * Commands go from Send through a CallFrame to the plug-in's entry, then Send waits for idle and
 * publishes enclosure modules. Notifications pile up in the state, under its mutex, until they are
 * taken or a new machine is loaded. Clear ends a run in a fixed order, and Load, Leftovers and the
 * destructor share it.
 */
#include "standin/rig/rig.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "platform/host/support.h"
#include "standin/controllers/description.h"
#include "standin/rig/call_frame.h"
#include "standin/rig/files.h"
#include "standin/rig/setup.h"

namespace standin {
namespace {

constexpr u32 kLongestSetting = 4096;

std::atomic<bool> rigExists = false;

struct OnlyRig {
    OnlyRig() {
        // The exchange tests and claims the flag in one step. When it throws, the destructor does
        // not run, so the flag stays set for the rig that holds it.
        if (rigExists.exchange(true)) throw std::logic_error("there is a rig already");
    }
    ~OnlyRig() { rigExists = false; }
};

MokEntry LoadPlugin() {
    void* library = dlopen("libqmb_sm_sasmok.so", RTLD_NOW);
    void* entry = library ? dlsym(library, "libqmb_sm_sasmok_entry") : nullptr;
    // The one message serves both failures, as dlerror describes the latest, be it the loading or
    // the lookup.
    if (!entry) throw std::runtime_error(dlerror());
    return reinterpret_cast<MokEntry>(entry);
}

// An enclosure's management module, which the enclosures' own provider publishes below the
// controller once the plug-in has published that.
struct Module {
    u32 ctrlId;
    u16 enclosure;  // its device id
    u32 number;     // from 1, over the controller's enclosures
};

std::vector<Module> ModulesOf(const Machine& machine) {
    std::vector<Module> modules;
    for (const Controller& controller : machine.controllers) {
        // Counts on across enclosures: with two modules in the first and one in the second, the
        // numbers are 1, 2 and 3.
        u32 number = 0;
        for (const Enclosure& enclosure : controller.enclosures) {
            for (u32 module = 0; module < enclosure.modules; ++module) {
                modules.push_back({controller.id, enclosure.deviceId, ++number});
            }
        }
    }
    return modules;
}

void PublishModule(const StoreView& store, const Module& module) {
    for (const Set& controller : store.Objects(SS_OBJ_CONTROLLER)) {
        if (controller.U32(SSPROP_CONTROLLERNUM_U32) != module.ctrlId) continue;
        const std::optional<u32> number = controller.U32(SSPROP_GLOBAL_CONTROLLERNUM_U32);
        // Without the global number the module cannot be keyed yet. A later command tries again.
        if (!number) return;
        const Set values{{SSPROP_GLOBAL_CONTROLLERNUM_U32, *number},
                         {SSPROP_ENCLOSUREID_U32, module.number}};
        // This runs after each Send, so a module that is already there must be left alone.
        if (store.Object(SS_OBJ_EMM, values)) return;
        store.Plant(
            SS_OBJ_EMM,
            values.With({{SSPROP_DEVICEID_U32, u32{module.enclosure}},
                         {SSPROP_OWNER_PLUGIN_U32, SS_OWNER_ENCLOSURE_PROVIDER},
                         {SSPROP_NEXUS_LIST_U32, std::vector<u32>{SSPROP_GLOBAL_CONTROLLERNUM_U32,
                                                                  SSPROP_ENCLOSUREID_U32}}}),
            controller);
        return;
    }
}

}  // namespace

MokEntry BuiltPlugin() {
    // The library is loaded on the first call only. If that throws, the next call tries again.
    static const MokEntry entry = LoadPlugin();
    return entry;
}

struct Rig::State {
    // The caller holds the mutex.
    void Receive() {
        for (Notification& next : ReceiveNotifications()) notifications.push_back(std::move(next));
    }

    // Declared first, so that a second rig fails before it makes anything else, and the claim is
    // given up last.
    OnlyRig only;
    MokEntry entry = nullptr;
    std::optional<TemporaryFolder> folder;
    std::vector<u32> controllerIds;
    std::vector<Module> modules;
    Census aliveBefore{};
    std::vector<std::string> openBefore;
    Loans loans;
    // Set by Call and taken back by Clear, which sends Terminate only if an Initialize was sent.
    std::atomic<bool> everInitialized = false;

    std::mutex mutex;
    std::vector<Notification> notifications;
};

Rig::Rig(const Machine& machine, const RigOptions& options, MokEntry entry)
    : state_(std::make_unique<State>()) {
    state_->entry = entry;
    Load(machine, options);
}

Rig::Rig(const std::string& machineJson, const RigOptions& options, MokEntry entry)
    : Rig(ParseMachineText(machineJson), options, entry) {}

// The state, with its temporary folder, is destroyed only after this body, so the plug-in
// terminates while its files still exist.
Rig::~Rig() {
    Clear();
    LoadMachine({});
    SetDebugLog(DebugLog::Off);
}

void Rig::Load(const Machine& machine, const RigOptions& options) {
    Clear();
    // Comes after Clear, which receives the last notifications of the old run.
    state_->notifications.clear();
    if (options.folder.empty()) state_->folder.emplace();
    SetUpPlatform(machine, options,
                  options.folder.empty() ? state_->folder->path() : options.folder);
    state_->controllerIds.clear();
    for (const auto& each : machine.controllers) state_->controllerIds.push_back(each.id);
    state_->modules = ModulesOf(machine);
    // Counted after the set-up, so that what the set-up itself creates does not show as a
    // leftover.
    state_->aliveBefore = TakeCensus();
    state_->openBefore = OpenLibraries();
}

void Rig::Load(const std::string& machineJson, const RigOptions& options) {
    Load(ParseMachineText(machineJson), options);
}

// Ends the plug-in's run, and frees all that is rightly the host's.
void Rig::Clear() {
    // Faults and interference go first, so that they cannot disturb the Terminate below.
    ClearFaults();
    ClearInterference();
    // The exchange makes a repeated Clear skip this part, for example when the destructor follows
    // Leftovers.
    if (state_->everInitialized.exchange(false)) {
        ReleaseEvents();
        Terminate();
    }
    const std::lock_guard lock(state_->mutex);
    // Notifications may carry handles that the loans keep alive, so they are copied and freed
    // before Reclaim.
    state_->Receive();
    state_->loans.Reclaim();
    ResetStore();
    ResetValidation();
}

std::size_t Rig::UnreturnedCommandSets() {
    const std::lock_guard lock(state_->mutex);
    // A command set that merely waits in a notification should not count, so the pending ones are
    // received first.
    state_->Receive();
    return state_->loans.CommandSetsAlive();
}

std::string Rig::Leftovers() {
    Clear();
    // Clear has reset the store, but the earlier count was taken with the machine set up.
    // Describing it again lets the two be compared.
    WithMachine(DescribeMachineToHost);
    std::string text = DescribeAlive(state_->aliveBefore);
    for (const std::string& library : OpenLibraries()) {
        if (std::ranges::count(state_->openBefore, library) > 0) continue;
        text += (text.empty() ? "" : ", ") + library;
    }
    return text;
}

u32 Rig::Call(CommandCode command, void* in, void* out) {
    // Set before the call and whatever its status, so a failed Initialize is also followed by
    // Terminate.
    if (command.code == CommandCode(mokcmds::Initialize).code) state_->everInitialized = true;
    return state_->entry(command.code, static_cast<_mokmulti*>(in), static_cast<_mokmulti*>(out));
}

u32 Rig::Initialize() {
    u32 owner = 0;
    return Send(mokcmds::Initialize, nullptr, &owner);
}

Discovery Rig::Discover(u32 firstNumber) {
    u32 count = 0;
    // The number goes in as a pointer to a copy in the frame, while &count is passed on as it is,
    // so the plug-in writes straight into it. The null param8 keeps the default command set out of
    // the output block.
    const u32 status = Send(mokcmds::Discover, firstNumber, {.param0 = &count, .param8 = nullptr});
    return {status, count};
}

u32 Rig::StartMonitoring() { return Send(mokcmds::Start_Monitoring, nullptr, Argument()); }

u32 Rig::Stop() { return Send(mokcmds::Stop_Monitoring, nullptr, Argument()); }

u32 Rig::Terminate() { return Send(mokcmds::Terminate, nullptr, Argument()); }

u32 Rig::Start() {
    const u32 status = Initialize();
    // A failed Initialize is returned without trying discovery. Monitoring is not started here.
    return status == SS_STATUS_SUCCESS ? Discover().status : status;
}

u32 Rig::Send(CommandCode command, const Block& in) {
    // A default Block would lend a command set through its param8, so the output block clears it.
    return Send(command, in, Block{.param8 = nullptr});
}

u32 Rig::Send(CommandCode command, const Argument& in, const Block& out) {
    return Send(command, in, Argument(out));
}

u32 Rig::Send(CommandCode command, const Argument& in, const Argument& out) {
    const u32 status = SendWithoutWaiting(command, in, out);
    // The plug-in may publish its controllers in the background, and the modules can only go below
    // controllers that are there.
    WaitUntilIdle();
    for (const Module& module : state_->modules) PublishModule(*this, module);
    return status;
}

u32 Rig::SendWithoutWaiting(CommandCode command, const Argument& in, const Argument& out) {
    CallFrame frame(state_->loans, command.code);
    // The frame's memory lasts only for this function, even if the plug-in goes on working after
    // its entry has returned.
    const u32 status = Call(command, frame.Place(in), frame.Place(out));
    frame.Finish();
    return status;
}

ControllerHandle Rig::controller(std::size_t index) const {
    // An index beyond the machine's controllers throws std::out_of_range.
    return ControllerHandle(state_->controllerIds.at(index));
}

std::vector<RecordedRequest> Rig::Requests(const RequestMatch& match) const {
    std::vector<RecordedRequest> requests = RecordedRequests();
    std::erase_if(requests,
                  [&](const RecordedRequest& request) { return !match.Matches(request); });
    return requests;
}

std::vector<Notification> Rig::Notifications() {
    const std::lock_guard lock(state_->mutex);
    state_->Receive();
    // Returns a copy and keeps the originals, so the same notifications show again next time.
    // TakeNotifications empties the list instead.
    return state_->notifications;
}

std::vector<Notification> Rig::TakeNotifications() {
    const std::lock_guard lock(state_->mutex);
    state_->Receive();
    return std::exchange(state_->notifications, {});
}

std::vector<u32> Rig::Alerts() {
    std::vector<u32> alerts;
    for (const Notification& notification : Notifications()) {
        if (notification.alert) alerts.push_back(*notification.alert);
    }
    return alerts;
}

std::vector<std::string> Rig::LogLines(std::string_view containing) const {
    std::vector<std::string> lines = DebugLines();
    // An empty text is found in every line, so it keeps them all.
    std::erase_if(lines,
                  [&](const std::string& line) { return line.find(containing) == line.npos; });
    return lines;
}

void Rig::Forget() {
    // This is the member, which also fetches what the host has received but the rig has not.
    TakeNotifications();
    TakeRequests();
    TakeLoggedCalls();
    ClearDebugLines();
}

std::optional<std::string> Rig::Setting(const std::string& section, const std::string& key) const {
    const FaultsPaused paused;
    char value[kLongestSetting];
    // Goes in as the room in the buffer.
    u32 size = sizeof value;
    if (SSGetPrivateIniValue(section.c_str(), key.c_str(), value, &size) != 0) return std::nullopt;
    return value;
}

void Rig::SetSetting(const std::string& section, const std::string& key,
                     const std::string& value) const {
    // Without the qualifier this would call itself without end.
    standin::SetSetting(section, key, value);
}

}  // namespace standin
