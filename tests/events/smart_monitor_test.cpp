/*
 * Runs the periodic disk health poll on a clock moved by hand and checks which disks it reads,
 * when it warns of a predicted failure and what it writes to the store. Start boots a machine,
 * sets aside the warnings raised by the boot and starts the monitor; the tests then advance past
 * the polls, 600 seconds apart, and count requests and alerts. The last tests cover the complete
 * rediscovery and the lockdown check, which come at intervals of their own.
 */
#include <utility>

#include "platform/host/store.h"
#include "sasmok/events/monitors.h"
#include "sasmok/events/sasaen.h"
#include "sasmok/sasmok.h"
#include "tests/support/internals_test.h"

namespace standin {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr u32 kPredictiveFailure = 0x82E;
constexpr u16 kDying = 10;
constexpr u16 kHealthy = 11;

Drive DiskIn(u16 deviceId, u8 slot, u32 predictedFailures = 0) {
    Drive drive{.deviceId = deviceId, .enclosure = 32, .slot = slot};
    drive.identity.partId = "PART" + std::to_string(deviceId);
    drive.health.predictedFailures = predictedFailures;
    return drive;
}

// One disk already has a predicted failure and the other has none, so a poll meets both cases on
// one controller.
Controller WithDisks(u32 model = 0x1F47) {
    Controller controller;
    controller.info.pci.subDevId = static_cast<u16>(model);
    controller.enclosures = {Enclosure{}};
    controller.drives = {DiskIn(kDying, 0, 1), DiskIn(kHealthy, 1)};
    return controller;
}

class SmartMonitor : public InternalsTest {
  protected:
    void Start(const Machine& machine = {.controllers = {WithDisks()}},
               const std::vector<SettingEntry>& settings = {}) {
        ASSERT_EQ(Boot(machine, {.settings = settings}), 0u);
        // Must come before Forget, which would discard the boot's notifications and leave this
        // count at 0.
        bootWarnings = TakeWarnings();
        rig.Forget();
        ASSERT_EQ(sasmok::StartSmartMonitor(), 0);
        rig.WaitUntilIdle();
    }

    // Counts since the last Forget, so the expected numbers add up over the polls of a test.
    std::size_t DiskReads() { return rig.Requests(SL_GET_PD_INFO).size(); }

    // The number of predictive-failure alerts since the last call.
    std::size_t TakeWarnings() {
        std::size_t count = 0;
        for (const Notification& notification : rig.TakeNotifications()) {
            count += notification.alert == kPredictiveFailure;
        }
        return count;
    }

    std::size_t bootWarnings = 0;
};

TEST_F(SmartMonitor, TheFirstRunOnlyArmsAndEachLaterOnePollsEveryDisk) {
    Start();
    EXPECT_EQ(DiskReads(), 0u);
    rig.Advance(599s);
    EXPECT_EQ(DiskReads(), 0u);
    // 599 + 2 = 601 seconds passes the first poll, at 600.
    rig.Advance(2s);
    EXPECT_THAT(rig.Requests(SL_GET_PD_INFO), ElementsAre(Request(SL_GET_PD_INFO, kHealthy)))
        << "a flagged disk is only reminded of";
    rig.Advance(600s);
    EXPECT_EQ(DiskReads(), 2u);
}

TEST_F(SmartMonitor, ADyingDiskIsReportedAtMostOnceADayOverTwoDays) {
    Start();
    rig.Advance(1s);  // so that no poll falls on the hour
    EXPECT_EQ(bootWarnings, 1u) << "the first Discover reports what it finds";
    std::vector<int> hoursWithWarnings;
    for (int hour = 1; hour <= 48; ++hour) {
        rig.Advance(1h);
        const std::size_t warnings = TakeWarnings();
        EXPECT_LE(warnings, 1u) << "hour " << hour;
        if (warnings) hoursWithWarnings.push_back(hour);
    }
    // The first poll's warning falls in the day of the boot's. The reminder counts 86400 seconds
    // down by 600 a poll from then on, so the next comes with the 146th poll, and 142 more leave
    // 1200.
    EXPECT_THAT(hoursWithWarnings, ElementsAre(25));
    // 86400 - 142 * 600 = 1200. The 146th poll comes at 87600 seconds, which is 24 hours and 20
    // minutes, hence the 25th hour above.
    EXPECT_EQ(rig.Disk(0, kDying).U32(SSPROP_SMART_REMINDER_COUNTDOWN_U32), 1200u);
    EXPECT_FALSE(rig.Disk(0, kHealthy).Has(SSPROP_SMART_REMINDER_COUNTDOWN_U32));
}

TEST_F(SmartMonitor, AFailurePredictedDuringMonitoringIsReportedAtOnce) {
    Machine machine{.controllers = {WithDisks()}};
    machine.controllers[0].drives = {DiskIn(kHealthy, 1)};
    Start(machine);
    rig.Advance(601s);
    EXPECT_EQ(TakeWarnings(), 0u);

    // Changes the simulated controller and not the store, so the failure has to be found by the
    // next poll.
    WithController(rig.controller(0).id(), [](Controller& controller) {
        controller.drives[0].health.predictedFailures = 1;
    });
    rig.Advance(600s);
    EXPECT_EQ(TakeWarnings(), 1u);
    EXPECT_TRUE(rig.Disk(0, kHealthy)[SSPROP_ATTRIBUTES_MASK_U32].Number().value_or(0) & 0x800);
}

TEST_F(SmartMonitor, AReminderIntervalBelowOneRemindsAtEveryPoll) {
    Start({.controllers = {WithDisks()}}, {{"sasmok", "SmartIRRemindInterval", "-6"}});
    rig.Advance(601s);
    // The setting reaches the countdown as it is: -6 read as unsigned is 2^32 - 6 = 0xFFFFFFFA.
    EXPECT_EQ(rig.Disk(0, kDying).U32(SSPROP_SMART_REMINDER_COUNTDOWN_U32), 0xFFFFFFFAu);
    rig.Advance(600s);
    EXPECT_EQ(DiskReads(), 2u) << "the reminder also rereads the disk's wear";
}

// The poll reads slowly, disk by disk. Meanwhile the other disk is pulled, and the polled disk
// changes state: neither may be undone by what the poll listed before.
TEST_F(SmartMonitor, APollStoresOnlyWhatItChangedAndOnlyOnDisksStillThere) {
    Machine machine{.controllers = {WithDisks()}};
    machine.controllers[0].drives[0].health.predictedFailures = 0;
    Start(machine);
    // Set only after Start, so that the failure is new to the poll and has to be written to the
    // disk's attributes.
    WithController(rig.controller(0).id(), [](Controller& controller) {
        controller.drives[0].health.predictedFailures = 1;
    });
    const Set pulled = rig.Disk(0, kHealthy);
    const u64 rebuilding = 0x400000;
    // The hook changes the store between the poll's listing of the disks and its writing of the
    // result.
    rig.controller(0).Before(
        RequestMatch(SL_GET_PD_INFO).OnTarget(kDying), [&](const RecordedRequest&) {
            const FaultsPaused paused;
            RalDeleteObject(HostSet(pulled), RAL_DELETE_WITH_CHILDREN, nullptr);
            rig.Plant(SS_OBJ_ARRAY_DISK,
                      rig.Disk(0, kDying).With({{SSPROP_STATE_U64, rebuilding}}));
        });
    rig.Advance(601s);

    EXPECT_FALSE(rig.Disk(0, kHealthy)) << "the pulled disk came back";
    const Set dying = rig.Disk(0, kDying);
    // The new state and the 0x800 bit must both be there. Writing back the whole object as it was
    // listed would bring the old state back.
    EXPECT_EQ(dying.U64(SSPROP_STATE_U64), rebuilding);
    EXPECT_TRUE(dying.U32(SSPROP_ATTRIBUTES_MASK_U32).value_or(0) & 0x800);
    EXPECT_EQ(TakeWarnings(), 1u);
}

TEST_F(SmartMonitor, SomeModelsAreNotPolled) {
    Machine machine{.controllers = {WithDisks(0x1F04)}};
    Start(machine);
    // An hour is time enough for six polls.
    rig.Advance(1h);
    EXPECT_EQ(DiskReads(), 0u);
}

TEST_F(SmartMonitor, WithoutControllersNothingStarts) {
    Initialize();
    EXPECT_EQ(sasmok::StartSmartMonitor(), -1);
}

TEST_F(SmartMonitor, TheCompleteRediscoveryComesAtItsIntervalUnlessItIsOff) {
    // "0" turns the rediscovery off; "30" puts it between the checks at 29 and 31 minutes.
    for (const char* interval : {"0", "30"}) {
        SCOPED_TRACE(interval);
        Start({.controllers = {WithDisks()}},
              {{"general", "MokDiscoverIntervalInMinutes", interval}});
        rig.Advance(29min);
        EXPECT_THAT(rig.LogLines("alert= 2481"), IsEmpty());
        rig.Advance(2min);
        EXPECT_EQ(rig.LogLines("alert= 2481").size(), interval[0] == '0' ? 0u : 1u);
        rig.Terminate();
    }
}

// Every sixth poll looks at the lockdown; a change rediscovers everything.
TEST_F(SmartMonitor, ALockdownChangeIsNoticedWithinSixPolls) {
    Start();
    WithMachine([](Machine& machine) { machine.platform.lockdown = 1; });
    // Five polls, at 600 to 3000 seconds, pass without a look; the sixth, at 3600, finds the
    // change. A request for controller information is the sign that a rediscovery ran.
    rig.Advance(5 * 600s + 1s);
    EXPECT_THAT(rig.Requests(SL_GET_CTRL_INFO), IsEmpty());
    rig.Advance(600s);
    EXPECT_THAT(rig.Requests(SL_GET_CTRL_INFO), testing::Not(IsEmpty()));
    EXPECT_EQ(sasmok::cache->configLockdown, 1);
    rig.Forget();
    // Six more polls include another look, but the lockdown now matches the cached 1.
    rig.Advance(6 * 600s);
    EXPECT_THAT(rig.Requests(SL_GET_CTRL_INFO), IsEmpty()) << "only a change rediscovers";
}

}  // namespace
}  // namespace standin
