/*
 * Runs the plug-in through Initialize, Stop and Terminate on a simulated host and checks what each
 * step returns, requests, logs and leaves alive. A test loads a machine through the shared rig,
 * arms its faults or hooks, sends the lifecycle commands and then reads back what the rig
 * recorded. A fault strikes only calls made after it was armed, so its place between the commands
 * decides which step it hits. Two tests send commands from extra threads, which must be joined
 * before the locals they refer to go away.
 */
#include <atomic>
#include <future>
#include <thread>

#include "tests/support/plugin_test.h"

namespace standin {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

constexpr u32 kError = 0xFFFFFFFF;

class Lifecycle : public PluginTest {
  protected:
    // The default owner 4 makes the controller one of the plug-in's own: the stop test plants one
    // with owner 7, and that one gets no clear request.
    void PlantController(u32 number, u32 ctrlId, u32 model, u32 owner = 4) {
        rig.Plant(SS_OBJ_CONTROLLER, {{SSPROP_GLOBAL_CONTROLLERNUM_U32, number},
                                      {SSPROP_CONTROLLERNUM_U32, ctrlId},
                                      {SSPROP_CONTROLLER_MODEL_U32, model},
                                      {SSPROP_OWNER_PLUGIN_U32, owner}});
    }

    // The same command returns 0 while the plug-in is initialised, so 2052 shows that its state is
    // gone.
    void ExpectNoStateAndNoThread() {
        EXPECT_EQ(rig.Send(mokcmds::PlovaCacheConfig, {.param2 = u64{3}}), 2052u);
        EXPECT_EQ(Alive(Resource::Thread), 0);
        EXPECT_EQ(Alive(Resource::MemoryBlock), 0);
    }

    // One life of the plug-in for each n, until the n-th fault no longer strikes; returns that n.
    u32 LiveThroughEachFault(auto&& failNth) {
        // The loop has no upper bound. It ends with the first life that passes without a fault: if
        // there are 20 places to fail, life 21 is untouched and 21 is returned.
        for (u32 nth = 1;; ++nth) {
            SCOPED_TRACE(nth);
            // Loading comes before the fault is armed, so counting starts with Initialize.
            rig.Load(OneController());
            failNth(nth);
            if (rig.Initialize() == 0) {
                // With a controller in the store, Stop has an event log to clear, and faults on
                // that path are reached too.
                PlantController(0, 0, 0x1F47);
            } else {
                ExpectNoStateAndNoThread();
            }
            // Both commands must return 0 even after an Initialize that failed.
            EXPECT_EQ(rig.Stop(), 0u);
            EXPECT_EQ(rig.Terminate(), 0u);
            // Taken after Terminate, so that a fault which strikes only during the shutdown still
            // counts.
            const bool injected = FaultsInjected() > 0;
            EXPECT_EQ(rig.Leftovers(), "");
            if (!injected || HasFailure()) return nth;
        }
    }
};

TEST_F(Lifecycle, LibrariesAreInitialisedAndExitedInOrder) {
    Initialize();
    EXPECT_THAT(rig.Requests(),
                ElementsAre(Request(SL_INIT_LIB), Request(SL_GET_LIB_VER_EXT), Request(SL_INIT_LIB),
                            Request(SL_GET_LIB_VER), Request(SL_INIT_LIB), Request(SL_GET_LIB_VER),
                            Request(SL_INIT_LIB), Request(SL_GET_LIB_VER), Request(SL_INIT_LIB),
                            Request(SL_GET_LIB_VER_EXT)));
    EXPECT_EQ(rig.Terminate(), 0u);
    // Both request lists are held against the same index: the libraries are exited in the order in
    // which they were initialised, not in reverse.
    for (size_t i = 0; i < SL_LIBRARIES.size(); ++i) {
        EXPECT_EQ(rig.Requests(SL_INIT_LIB).at(i).library, SL_LIBRARIES[i]);
        EXPECT_EQ(rig.Requests(SL_INIT_LIB).at(i).record.AppsSupportEXTConfig, 1);
        EXPECT_EQ(rig.Requests(SL_EXIT_LIB).at(i).library, SL_LIBRARIES[i]);
    }
}

TEST_F(Lifecycle, AllFiveLibrariesAreRequiredButTheHardwareAccessIsNot) {
    rig.Load(OneController());
    HideLibrary("libstorelibit.so");
    EXPECT_EQ(rig.Initialize(), kError);
    EXPECT_TRUE(rig.Logged("problem with dlopen(): "));
    ExpectNoStateAndNoThread();

    // A new attempt needs no Terminate, and opens nothing twice.
    RestoreLibrary("libstorelibit.so");
    HideLibrary("libzqhipm.so.10");
    EXPECT_EQ(rig.Initialize(), 0u);
    // The failed attempt had already opened this library and kept it, so the count stays at 1
    // after two attempts.
    EXPECT_EQ(TimesOpened("libstorelib.so"), 1u);
    EXPECT_TRUE(rig.Logged("loadKOBI failed!!!"));

    rig.Load(OneController());
    // The library itself can now be opened but offers no entry points, which moves the failure
    // from dlopen to dlsym.
    HideAllEntries("libstorelibir.so");
    EXPECT_EQ(rig.Initialize(), kError);
    EXPECT_TRUE(rig.Logged("problem with dlsym() for ProcessLibCommandIR: "));
}

TEST_F(Lifecycle, ALibraryThatFailsToInitialiseListsNoControllers) {
    rig.Load(R"({"controllers": [{}, {"library": "storelibit"}]})");
    Refuse(RequestMatch(SL_INIT_LIB).InLibrary(Library::Storelib), 3);
    EXPECT_EQ(rig.Initialize(), 0u);
    EXPECT_TRUE(rig.Logged("number of controllers=1"));
    rig.Terminate();

    // Without a library in the match, all five refuse, and only then does Initialize fail. Each is
    // still sent its exit request.
    Refuse(SL_INIT_LIB, 3);
    rig.Forget();
    EXPECT_EQ(rig.Initialize(), kError);
    EXPECT_THAT(rig.Requests(SL_EXIT_LIB), SizeIs(5));
    ExpectNoStateAndNoThread();
}

TEST_F(Lifecycle, ASecondInitializeChangesNothing) {
    Initialize();
    rig.Forget();
    EXPECT_EQ(rig.Initialize(), kError);
    EXPECT_THAT(rig.Requests(), IsEmpty());
    EXPECT_EQ(rig.Send(mokcmds::PlovaCacheConfig, {.param2 = u64{3}}), 0u);
    rig.Stop();
    // Stop alone does not end a life. Initialize is refused until Terminate has run.
    EXPECT_EQ(rig.Initialize(), kError);
}

// With a limit of 1000, one delay of 600 ms fits but two add up to 1200; 5000 ms is too long by
// itself. The plug-in is loaded once, so the second pass also shows that a failed start can be
// retried.
TEST_F(Lifecycle, ThreadsThatComeUpTooLateAreStoppedAgain) {
    rig.Load(OneController(), {.settings = {{"sasmok", "ThreadStartTimeout", "1000"}}});
    // First only the two delays together are too long, then each alone is.
    for (const Duration delay : {600ms, 5000ms}) {
        DelayThreadStarts(delay);
        {
            // Time stands still until this thread waits too.
            const Busy token;
            const AdoptBusy tracked(token);
            EXPECT_EQ(rig.Call(mokcmds::Initialize), kError);
        }
        ExpectNoStateAndNoThread();
    }
    EXPECT_THAT(rig.LogLines("AenProcessingTask has timed out!!!"), SizeIs(2));
    EXPECT_THAT(rig.LogLines("SMEventWait timeout has elapsed"), SizeIs(1));
}

TEST_F(Lifecycle, AnyOneAllocationMayFailFromInitializeToTerminate) {
    // The lower bound guards the test itself: if no fault ever struck, the first life would end
    // the loop and return 1.
    EXPECT_GT(LiveThroughEachFault(FailAllocation), 20u);
}

TEST_F(Lifecycle, AnyOneSignalOrLockMayFailFromInitializeToTerminate) {
    for (const HostCall call : {HostCall::EventSet, HostCall::MutexLock}) {
        // The last argument is the number of calls to let through, so for nth = 3 two succeed and
        // the third fails.
        EXPECT_GT(LiveThroughEachFault([call](u32 nth) { FailCall(call, 1, nth - 1); }), 4u);
    }
}

TEST_F(Lifecycle, AStopClearsOurControllersLogsAndExpectsAnEventFromThoseThatSendOne) {
    Initialize(R"({"controllers": [{"count": 4}]})");
    PlantController(0, 0, 0x1F47);
    PlantController(1, 1, 0x1FE2);
    PlantController(2, 2, 0x1F47);
    PlantController(3, 3, 0x1F47, 7);
    // This record has neither a controller id nor an owner and must be passed over. Together with
    // the foreign controller 3 that leaves 0, 1 and 2 to be cleared.
    rig.Plant(SS_OBJ_CONTROLLER, {{SSPROP_GLOBAL_CONTROLLERNUM_U32, 4}});
    rig.controller(2).Refuse(SL_CLEAR_EVENTS, 3);

    EXPECT_EQ(rig.Call(mokcmds::Stop_Monitoring), 0u);
    EXPECT_EQ(Alive(Resource::Thread), 0);
    EXPECT_EQ(Alive(Resource::Mutex), 0);
    EXPECT_THAT(rig.Requests(SL_CLEAR_EVENTS), SizeIs(3));
    EXPECT_THAT(rig.LogLines("cleared, controller"),
                ElementsAre("SASMOK:sasStopMonitoring: Log cleared, controller 0 - cnt 1",
                            "SASMOK:sasStopMonitoring: Log not cleared, controller 2"));
    EXPECT_TRUE(rig.Logged("Backup Timeout executed"));
}

TEST_F(Lifecycle, TheThreadsEndEvenWithoutAStopEvent) {
    Initialize();
    // Armed after Initialize, so that the start gets its events and only Stop has to do without
    // one.
    FailCall(HostCall::EventCreate);
    EXPECT_EQ(rig.Stop(), 0u);
    EXPECT_TRUE(rig.Logged("Failed to create wait event"));
    EXPECT_TRUE(rig.Logged("Send BTM terminate indicator"));
}

TEST_F(Lifecycle, ACommandThatOutlastsTheStopKeepsStateAndLibrariesAlive) {
    Initialize(OneController(),
               {.settings = {{"sasmok", "TerminateCommandCompleteTimeout", "600"}}});
    std::promise<void> entered;
    std::promise<void> mayLeave;
    // Holds the discovery inside a library request until the test lets go. Each promise serves
    // once, so a second driver version request would throw.
    rig.controller(0).Before(SL_GET_DRIVER_VER, [&](const RecordedRequest&) {
        entered.set_value();
        mayLeave.get_future().wait();
    });
    std::thread discover([&] { EXPECT_EQ(rig.Discover().status, 0u); });
    // Stop must not begin before the command is under way, or there would be nothing to wait for.
    entered.get_future().wait();

    EXPECT_EQ(rig.Stop(), 0u);
    EXPECT_THAT(rig.LogLines("sleeping, outstanding command count is 1"), SizeIs(3));
    EXPECT_TRUE(rig.Logged("abandoning wait for commands..."));

    // Stop gave up waiting, but Terminate may not: ten seconds pass by Uptime and no library has
    // been exited.
    const Duration before = Uptime();
    std::thread terminate([&] { rig.Call(mokcmds::Terminate); });
    while (Uptime() < before + 10s) std::this_thread::yield();
    EXPECT_THAT(rig.Requests(SL_EXIT_LIB), IsEmpty());

    mayLeave.set_value();
    // Both joins come before the count, so that all exit requests have been made when it is taken.
    discover.join();
    terminate.join();
    EXPECT_THAT(rig.Requests(SL_EXIT_LIB), SizeIs(5));
}

TEST_F(Lifecycle, CanBeRepeatedWhileCommandsKeepComing) {
    rig.Load(OneController(), {.log = DebugLog::Off});
    SetRecording(false);
    std::atomic<bool> done = false;
    std::atomic<int> accepted = 0;
    const auto keepSending = [&](mokcmds command) {
        u64 operation = 3;
        u32 number = 0;
        _mokmulti block{.param2 = &operation};
        // Discover takes a pointer to a number, the other commands the block. Both live on the
        // sending thread's own stack, so the senders share only the two atomics.
        void* in = command == mokcmds::Discover ? static_cast<void*>(&number) : &block;
        while (!done) {
            const u32 status = rig.Call(command, in);
            if (command == mokcmds::PlovaCacheConfig && status == 0) ++accepted;
            std::this_thread::yield();
        }
    };
    std::vector<std::thread> hosts;
    for (const mokcmds command : {mokcmds::PlovaCacheConfig, mokcmds::PlovaCacheConfig,
                                  mokcmds::Discover, mokcmds::StartDebug}) {
        hosts.emplace_back(keepSending, command);
    }

    for (int round = 0; round < 30; ++round) {
        // Read before Initialize, so that a command accepted right after it counts. Each round
        // then waits until at least one command got through.
        const int acceptedBefore = accepted;
        if (rig.Call(mokcmds::Initialize) != 0) {
            ADD_FAILURE() << "Initialize failed in round " << round;
            // Leaves the loop instead of the test, because destroying a thread that was not joined
            // ends the process.
            break;
        }
        while (accepted == acceptedBefore) std::this_thread::yield();
        // Even rounds stop first and odd rounds go straight to Terminate, so both ways down are
        // taken under load.
        if (round % 2 == 0) rig.Call(mokcmds::Stop_Monitoring);
        rig.Call(mokcmds::Terminate);
        EXPECT_EQ(Alive(Resource::Thread), 0);
    }
    // Must precede the joins, as the senders loop until they see it.
    done = true;
    for (std::thread& host : hosts) host.join();
}

}  // namespace
}  // namespace standin
