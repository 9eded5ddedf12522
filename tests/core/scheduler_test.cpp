/*
 * Drives the scheduler through a simulated host whose clock moves when a test advances it, and
 * counts how often the scheduled items run. A test submits items built on Probe, waits until the
 * plug-in is idle, advances the time and compares the counters, the log or the alerts. RunProbe is
 * the callback behind most items: its answer decides whether an item stays, and the interval it
 * may write decides when the item is due again. Two tests go below that level and drive an Agenda
 * or the timer task directly.
 */
#include "sasmok/core/scheduler.h"

#include <atomic>

#include "sasmok/core/agenda.h"
#include "sasmok/core/timer.h"
#include "sasmok/core/watchdog.h"
#include "tests/support/internals_test.h"

namespace standin {
namespace {

using namespace std::chrono_literals;
using testing::AllOf;
using testing::ElementsAre;
using testing::Ge;
using testing::IsEmpty;
using testing::Le;

// Counts its runs, asks for `interval` if that is given, and answers `first`, then `later`.
struct Probe {
    // A pointer, so that the test can read the count while the scheduler holds the probe. The
    // count is atomic because the timer runs on a thread of its own.
    std::atomic<int>* runs;
    std::optional<s32> interval;
    int first = 1;
    int later = 1;
};

int RunProbe(void* context, s32* nextInterval) {
    const auto& probe = *static_cast<Probe*>(context);
    // Without an interval the output is left as the caller set it, which lets a test see the
    // scheduler's own fallback.
    if (probe.interval) *nextInterval = *probe.interval;
    // A counter set back to zero makes the next run count as the first again.
    return ++*probe.runs == 1 ? probe.first : probe.later;
}

class Scheduler : public InternalsTest {
  protected:
    Scheduler() { Initialize(); }
    // Items hold pointers to the counters below, so the plug-in has to end in this body, before
    // those members are destroyed.
    ~Scheduler() override { rig.Terminate(); }

    void* Submit(s32 interval, const Probe& probe) {
        void* handle = nullptr;
        EXPECT_TRUE(sasmok::Schedule(interval, RunProbe, probe, &handle));
        // The first run is over before the handle is returned, so a test may compare the counter
        // straight away.
        rig.WaitUntilIdle();
        return handle;
    }

    // Returns the total since the counter was last zero, not the runs within `duration`.
    int RunsAfter(Duration duration) {
        rig.Advance(duration);
        return runs;
    }

    std::atomic<int> runs = 0;
    std::atomic<int> otherRuns = 0;
};

TEST_F(Scheduler, AnItemRunsAtOnceAndThenAtItsIntervalAlsoAfterARestart) {
    for (int life = 0; life < 2; ++life) {
        runs = 0;
        Submit(600, {&runs, 600});
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(RunsAfter(599s), 1);
        EXPECT_EQ(RunsAfter(2s), 2);
        // The clock now stands at 4201 s. The item was due at 600, 1200 and so on to 4200, which
        // is seven runs after the first.
        EXPECT_EQ(RunsAfter(1h), 8);
        rig.Terminate();
        ASSERT_EQ(rig.Initialize(), 0u);
    }
}

TEST_F(Scheduler, AnItemThatGivesNoIntervalFallsBackToTheDelayTime) {
    Submit(600, {&runs});
    EXPECT_EQ(RunsAfter(601s), 2);
    // The run at 600 s asked for no interval, so the default delay of 5 s applies: ten more runs,
    // from 605 to 650 s.
    EXPECT_EQ(RunsAfter(50s), 12);
}

TEST_F(Scheduler, NeitherAZeroNorAHugeIntervalEndsTheTimer) {
    Initialize(OneController(), {.settings = {{"sasmok", "BtmDelayTime", "soon"}}});
    Submit(0x7FFFFFFF, {&otherRuns});
    // 2147483000 is the largest multiple of 1000 that an s32 can hold, so the wait is cut and does
    // not overflow.
    EXPECT_TRUE(rig.Logged("Setting New Wait time (2147483000)"));
    Submit(0, {&runs, 0});
    EXPECT_GE(RunsAfter(10s), 10);
    EXPECT_EQ(otherRuns, 1);
}

// Setting the timer costs a tick of a second, which makes the other item the soonest, and so on.
// Each gives up after a hundred runs, so that such a chase fails the test and does not hang it.
TEST_F(Scheduler, ItemsWithShortIntervalsDoNotChaseEachOther) {
    const auto limited = [](void* context, s32* nextInterval) {
        RunProbe(context, nextInterval);
        return *static_cast<Probe*>(context)->runs < 100 ? 1 : 0;
    };
    ASSERT_TRUE(sasmok::Schedule(2, limited, Probe{&otherRuns, 2}));
    rig.WaitUntilIdle();
    ASSERT_TRUE(sasmok::Schedule(1, limited, Probe{&runs, 1}));
    // Undisturbed, the 1 s item runs about 13 times and the 2 s item about 7 times. The upper
    // bounds leave some slack but stay far below the hundred runs of a chase.
    EXPECT_THAT(RunsAfter(12s), AllOf(Ge(12), Le(30)));
    EXPECT_THAT(otherRuns.load(), AllOf(Ge(6), Le(15)));
}

TEST_F(Scheduler, ALostSignalDoesNotLeaveTheTimerAsleep) {
    FailCall(HostCall::EventSet, 1);
    Submit(10, {&runs, 10});
    EXPECT_TRUE(rig.Logged("Event Set failed: set timer"));
    EXPECT_EQ(RunsAfter(35s), 4);
}

TEST_F(Scheduler, OnlyOneKeepsANewItemButAnythingExceptZeroKeepsAnOldOne) {
    // The answer 2 on the first run drops the item, so its counter stays at 1. The next item
    // answers 1 first and 2 later, and runs at 0, 10, 20 and 30 s.
    Submit(10, {&otherRuns, 10, 2});
    EXPECT_TRUE(rig.Logged("work item Terminated bad retun code"));
    Submit(10, {&runs, 10, 1, 2});
    EXPECT_EQ(RunsAfter(35s), 4);
    EXPECT_EQ(otherRuns, 1);
}

TEST_F(Scheduler, ARemovedOrFinishedItemLeavesTheTimerAsleep) {
    void* handle = Submit(10, {&runs, 10});
    // Runs at once and again at 10 s, where the answer 0 ends it.
    Submit(10, {&otherRuns, 10, 1, 0});
    EXPECT_EQ(sasmok::StopWorkItem(handle), 0);
    EXPECT_EQ(RunsAfter(30s), 1);
    EXPECT_EQ(otherRuns, 2);

    rig.Forget();
    rig.Advance(24h);
    EXPECT_THAT(rig.LogLines(), IsEmpty());
}

TEST_F(Scheduler, ATickIsNotChargedToAnItemThatCameDuringIt) {
    sasmok::Agenda agenda(5);
    const auto admit = [&](s32 interval, const Probe& probe) {
        // Both releases give up ownership: the probe goes to the record, and the record to the
        // WorkItem.
        agenda.Admit(
            sasmok::WorkItem(sasmok::HostNew<sasmok::_BTM_WORKITEM>(
                                 interval, RunProbe, sasmok::HostNew<Probe>(probe).release())
                                 .release()));
    };
    admit(5, {&runs, 5, 1, 0});
    admit(30, {&otherRuns, 30});
    // Both items arrived since the last tick, so these 100 units are not taken from their
    // intervals, and the 5 unit item does not run again.
    agenda.Elapse(100);
    EXPECT_EQ(runs, 1);
    agenda.Elapse(10);
    EXPECT_EQ(runs, 2);
    // The second tick does count: 30 - 10 = 20. The shorter item ran in it, answered 0 and left
    // the agenda.
    EXPECT_EQ(agenda.Soonest()->TimeIntervalForExecution, 20);
}

TEST_F(Scheduler, ItemsSurviveALostTickAndTheirOwnExceptions) {
    Submit(10, {&runs, 10});
    const auto thrower = [](void* context, s32*) -> int {
        // The context points to the scheduled value, which is itself a pointer to the counter,
        // hence the two dereferences.
        ++**static_cast<std::atomic<int>**>(context);
        throw std::bad_alloc();
    };
    ASSERT_TRUE(sasmok::Schedule(10, thrower, &otherRuns));
    rig.WaitUntilIdle();
    FailCall(HostCall::AllocMem, 3);
    EXPECT_GE(RunsAfter(35s), 4);
    EXPECT_GE(otherRuns, 4);
}

TEST_F(Scheduler, AfterTheStopNothingRunsAndARemovalFreesNothingTwice) {
    void* handle = Submit(10, {&runs, 10});
    const auto stopThenRemove = [](void* context, s32*) {
        // The stop comes from inside a running item, and the removal follows it, so the handle
        // names an item that the stop has already dealt with.
        sasmok::StopScheduler("not sent");
        sasmok::StopWorkItem(*static_cast<void**>(context));
        return 0;
    };
    ASSERT_TRUE(sasmok::Schedule(1, stopThenRemove, handle));
    EXPECT_EQ(RunsAfter(1min), 1);
    EXPECT_TRUE(rig.Logged("work item not processed (1 0:0:"));
    EXPECT_FALSE(sasmok::Schedule(10, RunProbe, Probe{&runs}));
}

TEST_F(Scheduler, AWaitThatRunsOutDoesNotOverwriteTheOrderToEnd) {
    // Declared before the thread object, and therefore destroyed after it, because the task works
    // on this data.
    sasmok::_TT_THREAD_DATA shared{sasmok::HostEvent(SMEventCreate()),
                                   sasmok::HostMutex(SMMutexCreate()), 1000};
    const sasmok::HostThread timer(SMThreadStart(sasmok::BtmTimerTickTask, &shared));
    rig.WaitUntilIdle();
    // The event is not set here, so the task meets the order when its wait of 1000 runs out.
    shared.gTimerWait = sasmok::TIMER_END;
    rig.Advance(2s);
    // Zero shows that the task took the order out. Storing it again and setting the event wakes a
    // task that is still waiting.
    EXPECT_EQ(shared.gTimerWait.exchange(sasmok::TIMER_END), 0);
    SMEventSet(shared.event_handle.get());
}

TEST_F(Scheduler, TheWatchdogBarksOnceUnlessItIsCalledOff) {
    void* handle = nullptr;
    ASSERT_EQ(sasmok::StartWatchDog(60, &handle), 0);
    rig.Advance(30s);
    sasmok::StopWorkItem(handle);
    rig.Advance(1h);
    EXPECT_THAT(rig.Alerts(), IsEmpty());

    ASSERT_EQ(sasmok::StartWatchDog(60, nullptr), 0);
    // Sixty times the interval passes, yet one alert is expected. Without a handle there is
    // nothing to call this watchdog off with.
    rig.Advance(1h);
    EXPECT_THAT(rig.Alerts(), ElementsAre(2268));
}

}  // namespace
}  // namespace standin
