#include "bench/measures.h"

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "bench/machines.h"
#include "standin/caching/control.h"
#include "standin/controllers/description.h"
#include "standin/controllers/names.h"
#include "standin/controllers/simulator.h"
#include "standin/hardware/control.h"

namespace standin {
namespace {

using std::chrono::steady_clock;

// One RAID controller: a RAID5 on slots 0 to 2 of an enclosure of eight, the rest free. Its log
// keeps a fixed number of events, as firmware does, so that the simulator's share does not grow.
constexpr char kEventMachine[] = R"({"controllers": [{
    "enclosures": [{"slots": 8, "drives": [{"count": 8}]}],
    "virtualDisks": [{"level": "RAID5", "slots": [0, 1, 2]}],
    "log": {"capacity": 64}}]})";
constexpr u8 kEventEnclosure = 32;  // the device id that the first enclosure gets
constexpr u16 kEventDisks = 8;      // whose device ids are their slots

// A disk event that raises one alert on the disk each time and rediscovers nothing.
constexpr u32 kStormEvent = MR_EVT_PD_COMMAND_TIMEOUT;
constexpr u32 kStormAlert = SS_ALERT_ARRAY_DISK_COMMAND_TIMEOUT;

// The rule of a create query that offers whole disks, as the tour asks.
constexpr u32 kWholeDisks = 1;

// The disk that PullOneDisk takes out: the first of the large server, a member of a RAID1.
constexpr u16 kPulledDisk = 0;

void Expect(bool holds, const std::string& what) {
    if (!holds) throw std::runtime_error(what);
}

void Boot(Rig& rig, const Machine& machine) {
    rig.Load(machine, {.log = DebugLog::Off});
    Expect(rig.Initialize() == SS_STATUS_SUCCESS, "Initialize failed");
}

void Monitor(Rig& rig) {
    Expect(rig.Discover().status == SS_STATUS_SUCCESS, "Discover failed");
    Expect(rig.StartMonitoring() == SS_STATUS_SUCCESS, "Start_Monitoring failed");
    rig.Forget();
}

Seconds ProcessorTime() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

template <typename Action>
Timed Time(Action action) {
    const u64 requests = RequestsReceived();
    const std::chrono::nanoseconds inLibraries = TimeInRequests();
    const Duration uptime = Uptime();
    const Seconds cpu = ProcessorTime();
    const steady_clock::time_point start = steady_clock::now();
    action();
    return {.wall = steady_clock::now() - start,
            .cpu = ProcessorTime() - cpu,
            .inLibraries = TimeInRequests() - inLibraries,
            .onRigClock = Uptime() - uptime,
            .requests = RequestsReceived() - requests};
}

// What the capabilities offer for a RAID5 of the free hard disks.
Set Raid5Offer(Rig& rig) {
    std::vector<Set> free;
    for (Set& disk : rig.Objects(SS_OBJ_ARRAY_DISK)) {
        if (disk.U64(SSPROP_STATE_U64) == SS_STATE_READY) free.push_back(std::move(disk));
    }
    const u32 count = static_cast<u32>(free.size());
    const Set terms{{SSPROP_RULES_U32, kWholeDisks}, {SSPROP_MEDIA_TYPE_U32, SS_MEDIA_HDD}};
    Expect(rig.Send(mokcmds::Get_VD_Configs, {.param0 = free,
                                              .param1 = count,
                                              .param2 = terms,
                                              .param3 = rig.Controller(0),
                                              .param8 = CommandSet(SS_CMD_CREATE_VIRTUAL_DISK)}) ==
               SS_STATUS_SUCCESS,
           "Get_VD_Configs failed");
    for (const Notification& notification : rig.TakeNotifications()) {
        for (const Set& offer : notification.Results()) {
            if (offer.U32(SSPROP_RAIDLEVEL_U32) == SS_RAID5) return offer;
        }
    }
    throw std::runtime_error("no RAID5 offered");
}

Block CreationOf(Rig& rig, const Set& offer) {
    const std::vector<Set> disks = offer.Sets(SSPROP_DISK_LIST);
    const Set named{{SSPROP_CONTROLLERNUM_U32, rig.controller(0).id()},
                    {SSPROP_NAME_STRING, "archive"}};
    return {.param0 = PointerTo(named.With(offer.Without({SSPROP_DISK_LIST}))),
            .param1 = 0,
            .param2 = disks,
            .param3 = static_cast<u32>(disks.size()),
            .param4 = rig.Controller(0)};
}

MR_EVT_DETAIL DiskEvent(u32 code, u16 deviceId) {
    MR_EVT_DETAIL event = MakeEvent(code, MR_EVT_LOCALE_PD, MR_EVT_CLASS_INFO, "");
    event.argType = MR_EVT_ARGS_PD;
    event.args.pd = {deviceId, kEventEnclosure, static_cast<u8>(deviceId)};
    return event;
}

// The disks that the storm's events are about, in turn.
u16 StormDisk(int event) { return static_cast<u16>(event % kEventDisks); }

void ExpectStormAlerts(Rig& rig, int events) {
    std::vector<Notification> alerts = rig.TakeNotifications();
    std::erase_if(alerts, [](const Notification& each) { return each.alert != kStormAlert; });
    Expect(alerts.size() == static_cast<std::size_t>(events), "an alert of the storm is missing");
    for (int event = 0; event < events; ++event) {
        Expect(alerts[event].keys.U32(SSPROP_SLOT_U32) == StormDisk(event),
               "the storm's alerts are out of order");
    }
}

// Large blocks are mapped on their own, and the allocator counts them apart.
std::size_t HeapInUse() {
    const struct mallinfo2 heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
}

// The rig's own records go, so that only what the plug-in and the host keep remains.
void Round(Rig& rig, int round) {
    rig.controller(0).Emit(DiskEvent(kStormEvent, StormDisk(round)));
    Expect(rig.Discover().status == SS_STATUS_SUCCESS, "Discover failed");
    rig.Forget();
    TakeHardwareCalls();
    TakeCachingCalls();
}

// Counts the requests by kind from now until ClearInterference. The requests may come from
// several threads at once.
class KindCounter {
  public:
    KindCounter() {
        BeforeRequest(RequestMatch{}, [state = state_](const RecordedRequest& request) {
            const std::lock_guard lock(state->mutex);
            ++state->kinds[RequestName(request.kind)];
        });
    }

    RequestKinds Kinds() const {
        const std::lock_guard lock(state_->mutex);
        return state_->kinds;
    }

  private:
    struct State {
        std::mutex mutex;
        RequestKinds kinds;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace

Counted FirstDiscover(Rig& rig, const Machine& machine, std::chrono::microseconds latency) {
    Boot(rig, machine);
    SetRecording(false);
    SetLatency(latency);
    const KindCounter counter;
    Discovery discovery{};
    const Timed timed = Time([&] { discovery = rig.Discover(); });
    Expect(discovery.status == SS_STATUS_SUCCESS, "Discover failed");
    ClearInterference();
    return {timed, counter.Kinds()};
}

Counted PullOneDisk(Rig& rig) {
    Boot(rig, LargeServer());
    Monitor(rig);
    rig.WaitUntilIdle();
    SetRecording(false);
    const KindCounter counter;
    const Timed timed = Time([&] { rig.controller(0).Pull(kPulledDisk); });
    ClearInterference();
    return {timed, counter.Kinds()};
}

CreateAndDelete CreateThenDelete(Rig& rig, std::chrono::microseconds latency) {
    Boot(rig, TourServer());
    Monitor(rig);
    SetRecording(false);
    const Block creation = CreationOf(rig, Raid5Offer(rig));
    SetLatency(latency);
    CreateAndDelete times;
    times.create = Time([&] {
        Expect(rig.Send(mokcmds::MPCreate_VD, creation) == SS_STATUS_SUCCESS, "create failed");
    });
    const Set created = rig.Object(SS_OBJ_VIRTUAL_DISK, {{SSPROP_NAME_STRING, "archive"}});
    Expect(static_cast<bool>(created), "the created virtual disk is not in the store");
    times.remove = Time([&] {
        Expect(rig.Send(mokcmds::Delete_VD, {.param0 = created}) == SS_STATUS_SUCCESS,
               "delete failed");
    });
    SetLatency({});
    return times;
}

Timed DrainStorm(Rig& rig, int events) {
    Boot(rig, ParseMachineText(kEventMachine));
    Monitor(rig);
    SetRecording(false);
    HoldEvents();
    for (int event = 0; event < events; ++event) {
        EmitEvent(rig.controller(0).id(), DiskEvent(kStormEvent, StormDisk(event)));
    }
    const Timed timed = Time([&] {
        ReleaseEvents();
        rig.WaitUntilIdle();
    });
    ExpectStormAlerts(rig, events);
    return timed;
}

HeapAfter HeapAfterRounds(Rig& rig, int fewer, int more) {
    Boot(rig, ParseMachineText(kEventMachine));
    Monitor(rig);
    SetRecording(false);
    HeapAfter heap{};
    for (int round = 0; round < more; ++round) {
        Round(rig, round);
        if (round + 1 == fewer) heap.fewer = HeapInUse();
    }
    heap.more = HeapInUse();
    return heap;
}

}  // namespace standin
