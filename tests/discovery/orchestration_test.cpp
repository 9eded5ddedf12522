/*
 * Runs whole discoveries against simulated controllers and checks which ones get published, under
 * which numbers, and what is returned and alerted. A test describes a machine in JSON and starts
 * it with Initialize, which leaves the first discovery to the test, or with Boot, after which
 * objects are already stored. It then discovers through the rig or by calling sasmok directly, and
 * inspects the store, the alerts and the recorded requests. Tests of later discoveries call
 * rig.Forget first, so that they count only what happens afterwards.
 */
#include <thread>

#include "sasmok/core/event_queue.h"
#include "sasmok/core/state_word.h"
#include "sasmok/discovery/sasdiscover.h"
#include "standin/caching/control.h"
#include "tests/discovery/outline.h"
#include "tests/support/internals_test.h"

namespace standin {
namespace {

using sasmok::cache;
using testing::Contains;
using testing::ElementsAre;
using testing::Field;
using testing::IsEmpty;
using testing::SizeIs;

constexpr char kTwo[] = R"({"controllers": [{"count": 2}]})";
constexpr char kForeign[] = R"({"controllers": [{"enclosures": [{"drives": [
    {"foreign": true, "security": {"foreign": true, "locked": true}}]}]}]})";

class Orchestration : public InternalsTest {
  protected:
    std::vector<std::string> Controllers() { return Places(rig, SS_OBJ_CONTROLLER); }

    // How often a controller was read, which each discovery does once.
    size_t Reads(size_t index) { return rig.controller(index).Requests(SL_GET_DRIVER_VER).size(); }

    // Keeps two bits of the attribute mask, 0x8000000 and 0x40000. A result of 0 means both are
    // clear and 0x8040000 that both are set. The property is dereferenced unchecked, so controller
    // 0 must already be published with it.
    u32 ForeignAttributes() {
        return *rig.Controller(0).U32(SSPROP_ATTRIBUTES_MASK_U32) & 0x8040000;
    }

    // The event thread is held up in the first while the others are queued behind it.
    void AskForRediscoveries(u32 number, int times) {
        {
            const std::lock_guard lock(cache->discoveryMutex);
            const HostSet controller(rig.Controller(number));
            for (int i = 0; i < times; ++i) {
                sasmok::PostAlert("test", SS_ALERT_DEDICATED_HOT_SPARE_ASSIGNED, 0, controller);
            }
        }
        // The lock has to be released by the end of the inner block before this wait, because the
        // event thread needs the mutex to finish the first request.
        rig.WaitUntilIdle();
    }
};

TEST_F(Orchestration, AnUnreadableControllerTakesNoNumber) {
    Initialize(kTwo);
    rig.controller(0).Refuse(SL_GET_CTRL_INFO, MFI_STAT_INVALID_CMD);
    // Numbering starts at 3, and the refused controller uses up none of it: the second controller
    // becomes 3, not 4. Its SSPROP_CONTROLLERNUM_U32 is still 1, its position in the library, and
    // the refusal does not turn the overall status into an error.
    const Discovery discovery = rig.Discover(3);
    EXPECT_EQ(discovery.status, 0u);
    EXPECT_EQ(discovery.count, 1u);
    EXPECT_THAT(Controllers(), ElementsAre("3"));
    EXPECT_THAT(rig.Controller(3), HasProperties({{SSPROP_CONTROLLERNUM_U32, 1}}));
}

TEST_F(Orchestration, ALibraryThatFailsOrListsMoreThanSixteenIsSkipped) {
    Initialize(R"({"controllers": [{"count": 17}, {"library": "storelibir"},
                                   {"library": "storelibit", "count": 16}]})");
    // The first library lists 17 controllers and the second refuses its list, so both drop out.
    // The third lists exactly 16, which is still accepted, and its controllers take the global
    // numbers from 0.
    Refuse(RequestMatch(SL_GET_CTRL_LIST).InLibrary(Library::StorelibIr), MFI_STAT_INVALID_CMD);
    EXPECT_EQ(rig.Discover().count, 16u);
    EXPECT_THAT(rig.Controller(0), HasProperties({{SSPROP_CONTROLLERNUM_U32, 0x05000000}}));
}

TEST_F(Orchestration, SomeModelsArePublishedAlone) {
    Boot(R"({"controllers": [{"library": "storelibir", "model": "0x1F04", "drives": [{}]},
                             {"library": "storelibit"}]})");
    // Controller 0 has a drive, yet nothing appears below it because of its model. Controller 1
    // has no drive and still gets its connector.
    EXPECT_EQ(Outline(rig), "\ncontroller 0\ncontroller 1\n  connector 0\n");
}

TEST_F(Orchestration, AFailedWalkEndsTheDiscoveryAndKeepsWhatWasStored) {
    Initialize(kTwo);
    SetCachingProduct({.serviceRunning = true});
    // The refusal comes after controller 0 has been stored, so that one stays. Controller 1 is
    // never reached, and the caching product is not called for a discovery that failed.
    rig.controller(0).Refuse(SL_GET_PD_LIST, MFI_STAT_WRONG_STATE);
    EXPECT_EQ(rig.Discover().status, 50u);
    EXPECT_THAT(Controllers(), ElementsAre("0"));
    EXPECT_THAT(CachingCalls(), IsEmpty());
}

TEST_F(Orchestration, ALaterDiscoverWalksOnlyTheControllerItNames) {
    Boot(kTwo);
    rig.Forget();
    EXPECT_EQ(rig.Discover(1).count, 1u);
    // No controller has number 7, so nothing is walked. The number is not taken as a new start for
    // numbering either, which is why the places are still 0 and 1 at the end.
    EXPECT_EQ(rig.Discover(7).count, 0u);
    EXPECT_THAT(rig.controller(0).Requests(SL_GET_CTRL_INFO), IsEmpty());
    EXPECT_THAT(Controllers(), ElementsAre("0", "1"));
}

TEST_F(Orchestration, DiscoverNeedsANumberButNoCounter) {
    Initialize(kTwo);
    // This rejected call must not count as the first discovery; otherwise the next one could no
    // longer number the controllers from 5.
    EXPECT_EQ(rig.Call(mokcmds::Discover), 2050u);
    u32 first = 5;
    EXPECT_EQ(rig.Call(mokcmds::Discover, &first), 0u);
    _mokmulti noCounter{};
    EXPECT_EQ(rig.Call(mokcmds::Discover, &first, &noCounter), 0u);
    EXPECT_THAT(Controllers(), ElementsAre("5", "6"));
}

TEST_F(Orchestration, OnlyOneOfSeveralDiscoversAtOnceNumbersTheControllers) {
    Initialize(kTwo);
    {
        std::vector<std::jthread> hosts;
        for (u32 first : {10, 20, 30, 40}) {
            // Each thread gets its own copy of the number, and the lambda is mutable because
            // Discover takes a pointer to it. The vector joins the threads at the end of the
            // block, before the store is read. If two calls both numbered, places such as 10, 11,
            // 20 and 21 would appear.
            hosts.emplace_back([this, first]() mutable { rig.Call(mokcmds::Discover, &first); });
        }
    }
    EXPECT_THAT(Controllers(), SizeIs(2));
}

TEST_F(Orchestration, ADiscoverThatRunsOutOfMemoryWasStillTheFirst) {
    Initialize(kTwo);
    // The fault is armed only when controller 1 is about to be read, so controller 0 is already
    // stored when memory runs out.
    rig.controller(1).Before(SL_GET_CTRL_INFO, [](auto&) { FailCall(HostCall::SetAdd, 1); });
    EXPECT_EQ(rig.Discover().status, 272u);
    ClearInterference();
    // The failed call has used up the first numbering, so 5 now names a controller that does not
    // exist and nothing is added. The hook had to be cleared first, or it would arm the fault
    // again.
    rig.Discover(5);
    EXPECT_THAT(Controllers(), ElementsAre("0"));
}

TEST_F(Orchestration, ARediscoveryBeforeTheFirstDiscoverNumbersNothing) {
    Initialize(kTwo);
    sasmok::sasDiscover(4);
    sasmok::sasDiscover(4, nullptr);
    sasmok::sasCompleteDiscover();
    EXPECT_EQ(sasmok::discoverController(0, 4), 0xFFFFFFFF);
    EXPECT_THAT(rig.Tree(), IsEmpty());
    // The earlier calls must not use up the first numbering, so this discovery still finds and
    // publishes both controllers.
    EXPECT_EQ(rig.Discover().count, 2u);
}

TEST_F(Orchestration, TheHostsRevisionWarningKeepsAControllerDegraded) {
    for (const char* minimum : {"minimumFirmware", "minimumDriver"}) {
        Boot(R"({"controllers": [{}], "host": {")" + std::string(minimum) + R"(": "99"}})");
        // Boot has already discovered once. The second pass checks that rereading the controller
        // does not reset its state and status to normal.
        rig.Discover();
        EXPECT_THAT(rig.Controller(0),
                    HasProperties({{SSPROP_STATE_U64, 0x20}, {SSPROP_STATUS_U32, 3}}));
    }
}

TEST_F(Orchestration, AForeignConfigurationIsReportedEachTimeItAppears) {
    // Switches the foreign flags of drive 0 on the simulated controller, discovers again and
    // returns how many 0x916 alerts that discovery alone raised, since Forget drops the earlier
    // ones.
    const auto setForeign = [this](bool foreign) {
        rig.controller(0).Change([=](Controller& controller) {
            controller.drives[0].foreign = foreign;
            controller.drives[0].security.foreign = foreign;
        });
        rig.Forget();
        rig.Discover();
        return std::ranges::count(rig.Alerts(), 0x916u);
    };
    Boot(kForeign);
    EXPECT_THAT(rig.Notifications(),
                Contains(Alert(0x916, {{SSPROP_GLOBAL_CONTROLLERNUM_U32, 0}})));
    // Boot has already alerted this configuration, so finding it again is silent. Once a walk has
    // seen it gone and cleared both bits, its return counts as new and gives one alert.
    EXPECT_EQ(setForeign(true), 0);
    EXPECT_EQ(setForeign(false), 0);
    EXPECT_EQ(ForeignAttributes(), 0u);
    EXPECT_EQ(setForeign(true), 1);
}

TEST_F(Orchestration, WhatDoesNotWalkTheDisksKeepsTheForeignAttributes) {
    Boot(kForeign);
    rig.controller(0).Change([](Controller& each) { each.info.properties.rebuildRate = 77; });
    rig.Forget();
    // The pair (0, 1) matches no controller of this machine and is refused. The pair (0, 0)
    // rereads the controller, as the new rebuild rate of 77 shows, without clearing the bits that
    // only a walk over the disks can judge.
    EXPECT_EQ(sasmok::discoverController(0, 1), 0xFFFFFFFF);
    EXPECT_EQ(sasmok::discoverController(0, 0), 0u);
    EXPECT_THAT(rig.Controller(0), HasProperties({{SSPROP_REBUILD_RATE_U32, 77}}));
    EXPECT_EQ(ForeignAttributes(), 0x8040000u);

    // A walk that fails has not seen every disk, so it must neither clear the bits nor report the
    // configuration again.
    rig.controller(0).Refuse(SL_GET_PD_LIST, MFI_STAT_WRONG_STATE);
    EXPECT_EQ(rig.Discover().status, 50u);
    EXPECT_EQ(ForeignAttributes(), 0x8040000u);
    EXPECT_THAT(rig.Alerts(), IsEmpty());
}

TEST_F(Orchestration, TheCompleteRediscoveryCoversTheStoredControllersOfTheFirstLibrary) {
    Initialize(R"({"controllers": [{"count": 2}, {"library": "storelibit"}]})");
    // The refusal holds for one request only. Controller 0 is therefore missing from the store
    // after the first discovery, although it could be read by the time of the complete one.
    rig.controller(0).Refuse(SL_GET_CTRL_INFO, MFI_STAT_INVALID_CMD, 1);
    rig.Discover();
    rig.Forget();
    EXPECT_EQ(sasmok::sasCompleteDiscover(), 0u);
    // Index 0 is skipped because it was never stored, and index 2 because it belongs to the second
    // library. Only index 1 is read.
    EXPECT_EQ(Reads(0), 0u);
    EXPECT_EQ(Reads(1), 1u);
    EXPECT_EQ(Reads(2), 0u);
}

TEST_F(Orchestration, AnEnclosureChangeEndsInTheHostsRefreshAndTheCachesUpdate) {
    Initialize(kTwo);
    rig.Discover(3);
    EXPECT_THAT(TakeEnclosureOperations(), IsEmpty());
    SetCachingProduct({.serviceRunning = true});
    // The state holds until the end of the test, so both calls of sasDiscover below run as part of
    // an enclosure change.
    const sasmok::ScopedState change(sasmok::INIT_ENCLOSURE_CHANGE);

    EXPECT_EQ(sasmok::sasDiscover(4), 0u);
    const std::vector<EnclosureOperation> operations = TakeEnclosureOperations();
    ASSERT_THAT(operations, ElementsAre(Field(&EnclosureOperation::operation, 57)));
    EXPECT_EQ(Set::Of(operations[0].object.get()),
              (Set{{SSPROP_OWNER_PLUGIN_U32, 5}, {SSPROP_GLOBAL_CONTROLLERNUM_U32, 4}}));
    EXPECT_THAT(CachingCalls(), Contains(Field(&CachingCall::entry, testing::HasSubstr("BSD"))));

    // When the host does not accept the refresh, the caller learns of it through a result other
    // than 0.
    FailCall(HostCall::EnclosureOperation);
    EXPECT_NE(sasmok::sasDiscover(4), 0u);
}

TEST_F(Orchestration, ABurstOfRequestsCostsOneWalkAndTheNextBurstAnother) {
    Boot(kTwo);
    rig.Forget();
    AskForRediscoveries(1, 5);
    EXPECT_EQ(Reads(1), 1u);
    AskForRediscoveries(1, 5);
    EXPECT_EQ(Reads(1), 2u);
    EXPECT_EQ(cache->init, 0u);

    // Nothing waits now, so nothing is suppressed.
    sasmok::sasDiscover(1);
    sasmok::sasDiscover(1);
    // The count was 2 before, and each of the two direct calls adds a walk of its own.
    EXPECT_EQ(Reads(1), 4u);
}

TEST_F(Orchestration, CablingChangesAndHighNumbersAreNeverSuppressed) {
    Initialize(kTwo);
    rig.Discover(15);
    rig.Forget();
    AskForRediscoveries(16, 3);
    // Controller 16 is walked once for each of the three requests, whereas a burst for a low
    // number, as in the test above, costs a single walk.
    EXPECT_EQ(Reads(1), 3u);

    // The flag is set by hand to imitate a waiting request. State 0x20 shares a bit with 0x121, so
    // it is walked in spite of the flag (1 read), while 0x10 shares none and is skipped (0 reads).
    // The result is 0 in both cases.
    cache->bSuppressDiscoveryForThisController[15] = true;
    for (const u32 state : {0x0, 0x10, 0x1, 0x20, 0x100}) {
        rig.Forget();
        const sasmok::ScopedState reason(state);
        EXPECT_EQ(sasmok::sasDiscover(15), 0u);
        EXPECT_EQ(Reads(0), state & 0x121 ? 1u : 0u) << state;
    }
}

TEST_F(Orchestration, WalksOnSeveralThreadsLeaveTheSameTree) {
    Boot(ExampleMachine("modular.json"));
    const std::string before = Outline(rig);
    {
        const std::jthread host([this] { rig.Discover(); });
        const std::jthread monitor([] { sasmok::sasCompleteDiscover(); });
        const std::jthread refresh([] { sasmok::discoverController(0, 0); });
        AskForRediscoveries(0, 2);
    }
    // The wait inside AskForRediscoveries may end while the three threads are still walking, so
    // the queue is waited for again once they have been joined.
    rig.WaitUntilIdle();
    EXPECT_EQ(Outline(rig), before);
}

}  // namespace
}  // namespace standin
