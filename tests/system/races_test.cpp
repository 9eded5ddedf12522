// Host threads send commands and Discovers while the firmware logs a storm of events, the monitors
// run and the clock goes on, and a stop lands among them. Then each command that leaves a value for
// the event thread is sent from several threads at once, so that one leaves its value while the
// event thread takes another's. ThreadSanitizer does half the work; a watchdog ends a run that
// hangs.

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "standin/controllers/events/records.h"
#include "tests/support/plugin_test.h"

namespace standin {
namespace {

using enum mokcmds;

constexpr u32 kHostThreads = 8;
constexpr u32 kCommandsPerThread = 12;
constexpr auto kLongestRun = std::chrono::seconds(100);  // short of the test's own time-out
constexpr Duration kClockStep = std::chrono::milliseconds(700);
constexpr u32 kFirstTag = 0x1000;
constexpr u32 kBursts = 32;
constexpr u32 kCommandsPerBurst = 3;
constexpr u32 kDiskEventsPerBurst = 3;

// Ends the process when the run outlasts its time, so that a hang fails rather than holds up CI.
class Watchdog {
  public:
    Watchdog(std::chrono::seconds limit, std::function<std::string()> describe)
        : describe_(std::move(describe)), thread_([this, limit] { Watch(limit); }) {}
    ~Watchdog() {
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        woken_.notify_one();
        thread_.join();
    }

  private:
    void Watch(std::chrono::seconds limit) {
        std::unique_lock lock(mutex_);
        if (woken_.wait_for(lock, limit, [this] { return done_; })) return;
        std::fprintf(stderr, "the run has not ended after %lld s: %s\n",
                     static_cast<long long>(limit.count()), describe_().c_str());
        std::abort();
    }

    std::function<std::string()> describe_;
    std::mutex mutex_;
    std::condition_variable woken_;
    bool done_ = false;
    std::thread thread_;  // last, so that it starts once the rest is there
};

struct Sent {
    mokcmds command;
    u32 status;
    bool beforeStop;  // it had returned before the stop began
};

class Races : public PluginTest, public testing::WithParamInterface<u32> {
  protected:
    void Run() {
        ASSERT_EQ(Boot(ExampleMachine("server.json"), {.log = DebugLog::Off}), 0u);
        ASSERT_EQ(rig.StartMonitoring(), 0u);
        rig.Forget();
        std::mt19937 random(GetParam());
        stopAfter = std::uniform_int_distribution<u32>(
            kHostThreads * kCommandsPerThread / 5, kHostThreads * kCommandsPerThread / 2)(random);
        {
            const Watchdog watchdog(kLongestRun, [this] { return Progress(); });
            std::vector<std::jthread> threads;
            for (u32 thread = 0; thread < kHostThreads; ++thread) {
                threads.emplace_back([this, seed = random()] { SendCommands(seed); });
            }
            threads.emplace_back([this, seed = random()] { Storm(seed); });
            threads.emplace_back([this] { MoveClock(); });
            threads.emplace_back([this] { StopInTheMiddle(); });
        }
        ASSERT_TRUE(terminated);
    }

    // Not under the mutex: a hung thread may hold it.
    std::string Progress() const {
        return std::to_string(nextTag - kFirstTag) + " commands begun, " +
               std::to_string(returned) + " returned, " + std::to_string(bursts) +
               " bursts of events, " + (stopping ? "stopping" : "not stopping") +
               (terminated ? ", terminated" : "");
    }

    // Each thread sends its share, on the objects as the store has them when it sends.
    void SendCommands(u32 seed) {
        std::mt19937 random(seed);
        for (u32 i = 0; i < kCommandsPerThread; ++i) {
            const u32 tag = nextTag++;
            const auto [command, status] = SendOne(random, tag);
            const bool beforeStop = !stopping;
            ++returned;
            const std::lock_guard lock(mutex);
            sent.emplace(tag, Sent{command, status, beforeStop});
            if (status != SS_STATUS_UNSUPPORTED) ++accepted;
            accepting.notify_all();
        }
        const std::lock_guard lock(mutex);
        ++finished;
        accepting.notify_all();
    }

    std::pair<mokcmds, u32> SendOne(std::mt19937& random, u32 tag) {
        const auto pick = [&](const std::vector<Set>& sets) {
            return sets.empty() ? Set() : sets[random() % sets.size()];
        };
        const std::vector<Set> disks = rig.Objects(SS_OBJ_ARRAY_DISK);
        const Set disk = pick(disks);
        const Set drive = pick(rig.Objects(SS_OBJ_VIRTUAL_DISK));
        const Set controller = rig.Controller(0);
        const Set command = CommandSet().With({{SSPROP_COMMAND_TAG, tag}});
        const auto send = [&](mokcmds code, const Block& block) {
            return std::pair{code, rig.SendWithoutWaiting(code, block, Block{.param8 = nullptr})};
        };
        // Those without a command set post nothing.
        switch (random() % 10) {
            case 0: {
                u32 count = 0;
                return std::pair{
                    Discover, rig.SendWithoutWaiting(Discover, 0u,
                                                     Block{.param0 = &count, .param8 = nullptr})};
            }
            case 9: {
                u32 target = 0;
                return std::pair{
                    GetControllerBootVdID,
                    rig.SendWithoutWaiting(GetControllerBootVdID, controller,
                                           Block{.param0 = &target, .param8 = nullptr})};
            }
            case 1:
                return send(Get_VD_Configs,
                            {.param0 = disks,
                             .param1 = static_cast<u32>(disks.size()),
                             .param2 = Set{{SSPROP_RAIDLEVEL_U32, SS_RAID1}},
                             .param3 = controller,
                             .param8 = command.With(
                                 {{SSPROP_SUB_COMMAND_U64, SS_CMD_CREATE_VIRTUAL_DISK}})});
            case 2:
                return send(DiskSimpleOperation, {.param0 = PointerTo(disk),
                                                  .param2 = random() % 2 ? 11 : -11,
                                                  .param8 = command});
            case 3:
                return send(SetControllerRate,
                            {.param0 = controller,
                             .param1 = Set{{SSPROP_REBUILD_RATE_U32, 10 + random() % 80}},
                             .param8 = command});
            case 4: {
                const std::vector<Set> members{pick(disks), pick(disks)};
                const Set settings{{SSPROP_CONTROLLERNUM_U32, rig.controller(0).id()},
                                   {SSPROP_RAIDLEVEL_U32, SS_RAID1},
                                   {SSPROP_SIZE_U64, u64{10} << 30}};
                return send(MPCreate_VD, {.param0 = PointerTo(settings),
                                          .param1 = 0,
                                          .param2 = members,
                                          .param3 = static_cast<u32>(members.size()),
                                          .param4 = controller,
                                          .param8 = command});
            }
            case 5: return send(Delete_VD, {.param0 = drive, .param8 = command});
            case 6:
                return send(Set_HotSpare, {.param0 = PointerTo(disk),
                                           .param8 = command.With({{SSPROP_COMMAND_U64, 8}})});
            case 7:
                return send(UnSet_HotSpare,
                            {.param0 = std::vector{disk}, .param2 = 1, .param8 = command});
            default:
                return send(Rename_VD,
                            {.param0 = PointerTo(drive), .param2 = "race", .param8 = command});
        }
    }

    // Bursts of events about the disks and virtual disks, paced by the commands so that the storm
    // goes on through the stop. While the simulator delivers events the clock stands still, so a
    // storm without end would hold the stop up for ever.
    void Storm(u32 seed) {
        std::mt19937 random(seed);
        const u32 ctrlId = rig.controller(0).id();
        for (u32 burst = 0; burst < kBursts; ++burst) {
            {
                std::unique_lock lock(mutex);
                accepting.wait(lock, [&] {
                    return returned >= burst * kCommandsPerBurst || finished == kHostThreads;
                });
            }
            WithController(ctrlId, [&](Controller& controller) { LogBurst(random, controller); });
            ++bursts;
        }
    }

    // A few disks tell of their state or are inserted, and a virtual disk of its properties.
    static void LogBurst(std::mt19937& random, Controller& controller) {
        for (u32 event = 0; event < kDiskEventsPerBurst && !controller.drives.empty(); ++event) {
            const DiskView disk =
                ViewOf(controller, controller.drives[random() % controller.drives.size()]);
            if (random() % 4) {
                LogDiskState(controller, disk, disk.state);
            } else {
                LogDiskEvent(controller, MR_EVT_PD_INSERTED, MR_EVT_CLASS_INFO, disk,
                             "Inserted: " + NameOf(disk));
            }
        }
        const std::vector<LogicalDrive>& drives = controller.configuration.logicalDrives;
        if (drives.empty()) return;
        const DriveView drive = ViewOf(controller, drives[random() % drives.size()]);
        LogDriveProperties(controller, drive, drive.properties);
    }

    // The monitors' periods pass while the plug-in runs.
    void MoveClock() {
        while (!terminated) Sleep(kClockStep);
    }

    void StopInTheMiddle() {
        {
            std::unique_lock lock(mutex);
            accepting.wait(lock,
                           [this] { return accepted >= stopAfter || finished == kHostThreads; });
        }
        stopping = true;
        EXPECT_EQ(rig.SendWithoutWaiting(Stop_Monitoring, nullptr), 0u);
        EXPECT_EQ(rig.SendWithoutWaiting(Terminate, nullptr), 0u);
        terminated = true;
    }

    u32 stopAfter = 0;
    std::atomic<u32> nextTag = kFirstTag;
    std::atomic<bool> stopping = false;
    std::atomic<bool> terminated = false;
    std::atomic<u32> bursts = 0;
    std::atomic<u32> returned = 0;

    std::mutex mutex;
    std::condition_variable accepting;
    u32 accepted = 0;
    u32 finished = 0;          // threads that have sent all of theirs
    std::map<u32, Sent> sent;  // by tag
};

TEST_P(Races, EachAcceptedCommandCompletesOnceOrIsCutOffByTheStop) {
    Run();
    std::map<u32, u32> completions;  // by tag
    for (const Notification& notification : rig.Notifications()) {
        if (!notification.IsCompletion()) continue;
        const std::optional<u32> tag = notification.command.U32(SSPROP_COMMAND_TAG);
        if (tag && *tag >= kFirstTag) ++completions[*tag];
    }
    u32 completed = 0;
    for (const auto& [tag, command] : sent) {
        SCOPED_TRACE(testing::Message() << "command " << static_cast<u32>(command.command)
                                        << ", tag " << tag << ", status " << command.status);
        const u32 count = completions.contains(tag) ? completions[tag] : 0;
        if (command.command == Discover || command.command == GetControllerBootVdID) continue;
        if (!command.beforeStop && command.status == SS_STATUS_UNSUPPORTED) {
            EXPECT_EQ(count, 0u) << "refused, yet completed";
            continue;
        }
        // A query's long answer comes in several chunks.
        if (command.command != Get_VD_Configs) {
            EXPECT_LE(count, 1u) << "completed twice";
        }
        if (command.beforeStop) {
            EXPECT_GE(count, 1u) << "not completed";
        }
        completed += count > 0;
    }
    EXPECT_GT(completed, 0u);
    EXPECT_GT(bursts, 0u);
}

INSTANTIATE_TEST_SUITE_P(Seed, Races, testing::Values(1U, 2U, 3U));

// ---- A command against the event thread's handling of what the same command left for it

constexpr u32 kOverlappingSenders = 3;
constexpr u32 kOverlapsPerSender = 12;
constexpr auto kLongestOverlaps = std::chrono::seconds(100);

constexpr u32 kSwitchedOn = 1;
constexpr u32 kSwitchedOff = 2;
constexpr u32 kFirstDelay = 30;  // minutes
constexpr u32 kDelaysPerSender = 15;

// A spin-down switch and delay that differ from the write before, so that each write names changes.
Set SpinDown(PropertyId property, u32 sender, u32 round) {
    return Set{{property, (sender + round) % 2 ? kSwitchedOn : kSwitchedOff},
               {SSPROP_SPINDOWN_DELAY_U32, kFirstDelay + kDelaysPerSender * sender + round}};
}

// A command that leaves a value for the event thread, which takes it when the firmware's event of
// the change comes. A refusal of the firmware makes the command take its value back.
struct Overlap {
    const char* name;
    mokcmds command;
    PropertyId spinDown;  // the switch that the command turns
    u32 alert;            // the event thread's, which carries the value
    u32 refusal = 0;
};

const Overlap kOverlaps[] = {
    {"PowerSavingChangesApplied", SetChangeControllerProperties, SSPROP_SPINDOWN_UNCONFIGURED_U32,
     SS_ALERT_POWER_SAVING_SETTINGS_CHANGED},
    {"PowerSavingChangesTakenBack", SetChangeControllerProperties, SSPROP_SPINDOWN_HOTSPARES_U32,
     SS_ALERT_POWER_SAVING_SETTINGS_CHANGED, MFI_STAT_INVALID_SEQUENCE_NUMBER},
};

// Several host threads send the same command again and again, so that one leaves its value while
// the event thread takes another's.
class Overlaps : public PluginTest, public testing::WithParamInterface<Overlap> {
  protected:
    void SetUp() override {
        ASSERT_EQ(Boot(OneController(), {.log = DebugLog::Off}), 0u);
        ASSERT_EQ(rig.StartMonitoring(), 0u);
        rig.Forget();
        // Every other write is refused.
        if (GetParam().refusal) {
            for (u32 skip = 1; skip < kOverlappingSenders * kOverlapsPerSender; skip += 2) {
                rig.controller(0).Refuse(SL_SET_CTRL_PROPERTIES, GetParam().refusal, 1, skip);
            }
        }
    }

    void SendTogether() {
        const Watchdog watchdog(kLongestOverlaps, [this] {
            return std::to_string(returned) + " of " +
                   std::to_string(kOverlappingSenders * kOverlapsPerSender) + " returned";
        });
        std::vector<std::jthread> senders;
        for (u32 sender = 0; sender < kOverlappingSenders; ++sender) {
            senders.emplace_back([this, sender] {
                for (u32 round = 0; round < kOverlapsPerSender; ++round) Send(sender, round);
            });
        }
    }

    void Send(u32 sender, u32 round) {
        const Overlap& overlap = GetParam();
        const Set command = CommandSet().With({{SSPROP_COMMAND_TAG, kFirstTag + tags++}});
        rig.SendWithoutWaiting(overlap.command,
                               Block{.param0 = rig.Controller(0),
                                     .param1 = SpinDown(overlap.spinDown, sender, round),
                                     .param8 = command},
                               Block{.param8 = nullptr});
        ++returned;
    }

    std::atomic<u32> tags = 0;
    std::atomic<u32> returned = 0;
};

TEST_P(Overlaps, EachCommandCompletesOnceAndEachValueGoesOutWhole) {
    SendTogether();
    rig.WaitUntilIdle();
    std::map<u32, u32> completions;  // by tag
    std::vector<std::string> told;
    for (const Notification& notification : rig.Notifications()) {
        if (notification.IsCompletion()) {
            ++completions[notification.command.U32(SSPROP_COMMAND_TAG).value_or(0)];
        } else if (notification.alert == GetParam().alert && !notification.strings.empty()) {
            told.push_back(notification.strings[0]);
        }
    }
    EXPECT_EQ(completions.size(), tags);
    for (const auto& [tag, count] : completions) EXPECT_EQ(count, 1u) << tag;
    // Each value goes out whole: a list of names, each with its comma.
    ASSERT_FALSE(told.empty());
    for (const std::string& names : told) EXPECT_TRUE(names.ends_with(",")) << names;
    EXPECT_EQ(rig.UnreturnedCommandSets(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Command, Overlaps, testing::ValuesIn(kOverlaps),
                         [](const testing::TestParamInfo<Overlap>& each) {
                             return std::string(each.param.name);
                         });

}  // namespace
}  // namespace standin
