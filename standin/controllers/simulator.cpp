#include "standin/controllers/simulator.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

#include "standin/controllers/events/automatic.h"
#include "standin/controllers/events/background.h"
#include "standin/controllers/interference.h"
#include "standin/controllers/library/libraries.h"
#include "standin/controllers/library/timekeeper.h"

namespace standin {
namespace {

struct Recording {
    bool on = true;
    std::vector<RecordedRequest> requests;
    u64 received = 0;
    u64 refused = 0;
    std::chrono::nanoseconds answering{0};
};

std::optional<Duration> Tick();

struct Simulator {
    std::mutex mutex;
    Libraries libraries;
    Interference interference;
    Recording recording;
    Timekeeper timekeeper{Tick};
};

// Never destroyed: a program may end while the event thread runs.
Simulator& TheSimulator() {
    static auto* const simulator = new Simulator;
    return *simulator;
}

// The simulator, under its lock for as long as this lives.
class Locked {
  public:
    Simulator* operator->() const { return &TheSimulator(); }

  private:
    std::lock_guard<std::mutex> lock_{TheSimulator().mutex};
};

EventDelivery& Events() { return TheSimulator().libraries.events; }

// Carries every controller's tasks on to the present.
std::optional<Duration> Tick() {
    const Locked simulator;
    Machine& machine = simulator->libraries.machine;
    std::optional<Duration> next;
    for (Controller& controller : machine.controllers) {
        const std::optional<Duration> due = AdvanceTasks(controller, Uptime());
        if (due && (!next || *due < *next)) next = due;
    }
    Events().Collect(machine);
    return next;
}

// After a change: delivers what it logged, and lets the tasks that it started run.
void Settled(const Locked& simulator) {
    Machine& machine = simulator->libraries.machine;
    Events().Collect(machine);
    const bool busy = std::ranges::any_of(machine.controllers, [](const Controller& controller) {
        return !controller.tasks.empty();
    });
    if (busy) simulator->timekeeper.Reschedule();
}

// Also takes a copy of what is sent, before the answer overwrites it.
void Announce(const Call& call, RecordedRequest& request) {
    std::vector<Hooks<const RecordedRequest&>::Hook> hooks;
    std::chrono::microseconds latency;
    {
        const Locked simulator;
        hooks = simulator->interference.before.For(request);
        latency = simulator->interference.latency;
    }
    if (SendsData(call)) request.sent.assign(call.data.begin(), call.data.end());
    for (const auto& hook : hooks) (*hook)(request);
    std::this_thread::sleep_for(latency);
}

void Record(const Locked& simulator, RecordedRequest& request) {
    request.stamp = NextCallStamp();
    if (simulator->recording.on) simulator->recording.requests.push_back(request);
}

using Alterations = std::vector<Hooks<Reply&>::Hook>;

// Sets the status. Unless the reply is to be altered, the request is recorded in the same step, and
// so before any request that its events cause.
Alterations RefuseOrAnswer(const Call& call, RecordedRequest& request) {
    const Locked simulator;
    Alterations alterations;
    ++simulator->recording.received;
    if (const std::optional<u32> refusal = simulator->interference.RefusalOf(request)) {
        ++simulator->recording.refused;
        request.status = *refusal;
    } else {
        request.status = AnswerCall(simulator->libraries, call);
        Settled(simulator);
        alterations = simulator->interference.alterations.For(request);
    }
    if (alterations.empty()) Record(simulator, request);
    return alterations;
}

void Alter(const Alterations& alterations, const Call& call, RecordedRequest& request) {
    Reply reply{request, call.data, request.status};
    for (const auto& alter : alterations) (*alter)(reply);
    request.status = reply.status;
    Record(Locked(), request);
}

// Adds the real time that it lives to the time spent answering.
class TimeAnswering {
  public:
    ~TimeAnswering() { Locked()->recording.answering += std::chrono::steady_clock::now() - start_; }

  private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace

u32 ProcessRequest(Library library, SL_LIB_CMD_PARAM_T* request) {
    if (!request) return MFI_STAT_INVALID_PARAMETER;
    const TimeAnswering timer;
    const Call call = Unwrap(library, *request);
    RecordedRequest described = Describe(call);
    Announce(call, described);
    const Alterations alterations = RefuseOrAnswer(call, described);
    if (!alterations.empty()) Alter(alterations, call, described);
    if (call.kind == SL_UNREGISTER_AEN || call.kind == SL_EXIT_LIB) Events().Settle();
    return described.status;
}

void LoadMachine(Machine machine) {
    TheSimulator().timekeeper.Stop();
    for (const Library library : SL_LIBRARIES) Events().UnregisterAll(library);
    Events().Hold(false);
    Events().Settle();
    const Locked simulator;
    simulator->libraries.machine = std::move(machine);
    simulator->libraries.initialized = {};
    simulator->interference = {};
    simulator->recording = {};
    bool busy = false;
    for (Controller& controller : simulator->libraries.machine.controllers) {
        ResumeTasks(controller, Uptime());
        busy = busy || !controller.tasks.empty();
    }
    if (busy) simulator->timekeeper.Reschedule();
}

void WithMachine(const std::function<void(Machine&)>& use) {
    const Locked simulator;
    use(simulator->libraries.machine);
    Settled(simulator);
}

void WithController(u32 ctrlId, const std::function<void(Controller&)>& use) {
    WithMachine([&](Machine& machine) {
        Controller* controller = FindController(machine, ctrlId);
        if (!controller) throw std::invalid_argument("no controller " + std::to_string(ctrlId));
        use(*controller);
    });
}

namespace {

// What happens to a drive from outside, with the events that the firmware logs.
void ActOnDrive(u32 ctrlId, const std::function<void(Controller&)>& act) {
    WithController(ctrlId, [&](Controller& controller) {
        Journaled(controller, {Cause::Hardware, Uptime()}, [&] { act(controller); });
    });
}

}  // namespace

void PullDrive(u32 ctrlId, u16 deviceId) {
    ActOnDrive(ctrlId, [&](Controller& controller) { PullDrive(controller, deviceId); });
}

void InsertDrive(u32 ctrlId, const Drive& drive) {
    ActOnDrive(ctrlId, [&](Controller& controller) { InsertDrive(controller, drive); });
}

void ReinsertDrive(u32 ctrlId, u16 deviceId) {
    ActOnDrive(ctrlId, [&](Controller& controller) { ReinsertDrive(controller, deviceId); });
}

void FailDrive(u32 ctrlId, u16 deviceId) {
    ActOnDrive(ctrlId, [&](Controller& controller) { FailDrive(controller, deviceId); });
}

std::vector<RecordedRequest> RecordedRequests() { return Locked()->recording.requests; }
std::vector<RecordedRequest> TakeRequests() {
    return std::exchange(Locked()->recording.requests, {});
}
void SetRecording(bool on) {
    Locked()->recording.on = on;
    SetCallLogging(on);
}
u64 RequestsReceived() { return Locked()->recording.received; }
u64 RequestsRefused() { return Locked()->recording.refused; }
std::chrono::nanoseconds TimeInRequests() { return Locked()->recording.answering; }

void Refuse(const RequestMatch& match, u32 status, u32 times, u32 skip) {
    Locked()->interference.refusals.push_back({match, status, times, skip});
}

void FailNthRequest(u32 nth, u32 status) {
    if (nth != 0) Refuse({}, status, 1, nth - 1);
}

void BeforeRequest(const RequestMatch& match, std::function<void(const RecordedRequest&)> hook) {
    Locked()->interference.before.Add(match, std::move(hook));
}

void AlterReply(const RequestMatch& match, std::function<void(Reply&)> alter) {
    Locked()->interference.alterations.Add(match, std::move(alter));
}

void SetLatency(std::chrono::microseconds latency) { Locked()->interference.latency = latency; }
void ClearInterference() { Locked()->interference = {}; }

u32 EmitEvent(u32 ctrlId, const MR_EVT_DETAIL& event) {
    u32 seqNum = 0;
    WithController(ctrlId, [&](Controller& controller) { seqNum = LogEvent(controller, event); });
    return seqNum;
}

void HoldEvents() { Events().Hold(true); }
void ReleaseEvents() { Events().Hold(false); }
std::size_t EventRegistrations() { return Events().Registrations(); }

std::optional<Duration> NextTaskStep() {
    const Locked simulator;
    std::optional<Duration> next;
    for (Controller& controller : simulator->libraries.machine.controllers) {
        const std::optional<Duration> due = AdvanceTasks(controller, Uptime());
        if (due && (!next || *due < *next)) next = due;
    }
    return next;
}

}  // namespace standin
