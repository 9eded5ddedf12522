#include "sasmok/core/event_thread.h"

#include <atomic>
#include <thread>

#include "sasmok/core/replay_window.h"
#include "sasmok/core/scheduler.h"
#include "sasmok/core/stop_wait.h"
#include "sasmok/sasmok.h"
#include "tests/support/internals_test.h"

namespace standin {
namespace {

using sasmok::cache;
using testing::ElementsAre;
using testing::SizeIs;

class EventThread : public InternalsTest {
  protected:
    EventThread() { Initialize(R"({"controllers": [{}, {"library": "storelibit"}]})"); }

    static void RegisterForEvents(Library library, u32 ctrlId) {
        SL_REG_AEN_INPUT_T input{.count = 1, .pFunc = sasmok::AenStorelibCallback};
        input.regAenInfo[0] = {.ctrlId = ctrlId, .eventMask = {.locale = 0xFFFF, .eventClass = -2}};
        SL_REG_AEN_OUTPUT_T output{};
        SL_LIB_CMD_PARAM_T request{
            .cmd = 1, .cmdParam = {.pointer = &input}, .dataSize = 264, .pData = &output};
        ASSERT_EQ(ProcessRequest(library, &request), 0u);
        cache->aenid.Change([&](auto& ids) { ids[IndexOf(library)] = output.uniqueId; });
    }
};

TEST_F(EventThread, WorkItemsBecomeAlertsInOrderAndMalformedOnesChangeNothing) {
    int anything = 0;
    sasmok::AenWorkItemSubmit(2314, 5, nullptr);
    sasmok::AenWorkItemSubmit(0, 0, nullptr);
    sasmok::AenWorkItemSubmit(0, 1, &anything);
    sasmok::AenWorkItemSubmit(3062, 1, nullptr);
    sasmok::AenWorkItemSubmit(2094, 0, nullptr);
    sasmok::AenWorkItemSubmit(2268, 2050, nullptr);
    rig.WaitUntilIdle();

    EXPECT_THAT(rig.Alerts(), ElementsAre(2314, 2268));
    EXPECT_EQ(rig.Notifications().at(0).whole,
              (Set{{SSPROP_NOTIFICATION_TYPE_U32, 3070}, {SSPROP_ALERT_NUMBER_U32, 2314}}));
    EXPECT_THAT(rig.LogLines("unprocessed work item event"), SizeIs(4));
}

TEST_F(EventThread, AMethodThatIsNotQueuedLeavesItsSetsWithTheCaller) {
    const HostSet object;
    const HostSet command;
    for (const u64 nth : {1, 2, 3}) {
        FailAllocation(nth);
        EXPECT_EQ(sasmok::AenMethodSubmit(0x800, 0, object, command), -1);
    }
    rig.Stop();
    EXPECT_EQ(sasmok::AenMethodSubmit(0x800, 0, object, command), -1);
    EXPECT_FALSE(sasmok::PostMethod("test", 0x800, 0, sasmok::NewSet(), command));
}

TEST_F(EventThread, ProducersMayRunIntoTheQueuesDestruction) {
    SetDebugLog(DebugLog::Off);
    std::atomic<int> posted = 0;
    const auto postUntilRefused = [&] {
        for (int i = 0; i < 20000; ++i) {
            ++posted;
            if (!sasmok::PostMethod("test", 0, 0, sasmok::NewSet(), nullptr)) return;
        }
    };
    std::thread first(postUntilRefused);
    std::thread second(postUntilRefused);
    while (posted < 100) std::this_thread::yield();
    rig.Call(mokcmds::Stop_Monitoring);
    first.join();
    second.join();
}

TEST_F(EventThread, AMarkerIsQueuedOnlyBehindOtherPacketsAndClearsOnlyItsOwnFlag) {
    EXPECT_FALSE(sasmok::InsertBulkDiscoveryMarkerEventInQueue(&cache->aen_q, 3));

    auto& flags = cache->bSuppressDiscoveryForThisController;
    flags[3] = flags[4] = true;
    for (const u32 number : {3, 20}) {
        const sasmok::_AEN_MARKER marker{number};
        sasmok::ProcessMarkerEvent(&marker);
    }
    EXPECT_FALSE(flags[3]);
    EXPECT_TRUE(flags[4]);
}

TEST_F(EventThread, TheStopGivesUpEachRegistrationThroughItsOwnLibrary) {
    RegisterForEvents(Library::Storelib, 0);
    RegisterForEvents(Library::StorelibIt, 0x05000000);
    rig.controller(0).Emit(MakeEvent(44, 32, 0, "100%s done"));
    EXPECT_TRUE(rig.Logged("code=44, status=0, cid=0, description=100%s done"));
    Refuse(RequestMatch(SL_UNREGISTER_AEN).InLibrary(Library::Storelib), 3);

    rig.Stop();
    EXPECT_THAT(rig.Requests(SL_UNREGISTER_AEN), SizeIs(2));
    EXPECT_EQ(EventRegistrations(), 1u);

    // The library that refused goes on calling, and the plug-in drops what it brings.
    rig.controller(0).Emit(MakeEvent(44, 32, 0, "late"));
    rig.Terminate();
    SL_EVENT_DETAIL_T straggler{};
    EXPECT_EQ(sasmok::AenStorelibCallback(&straggler), 0);
}

TEST_F(EventThread, TheStopWaitEndsWhenNothingHasChangedForFiveLooks) {
    sasmok::_BTM_IFUNCTION_PKT context{};
    s32 interval = 0;
    cache->LogClearedCount = 3;
    for (int look = 0; look < 4; ++look) EXPECT_EQ(sasmok::TerminateWait(&context, &interval), 1);
    cache->LogClearedCount = 2;
    for (int look = 0; look < 6; ++look) EXPECT_EQ(sasmok::TerminateWait(&context, &interval), 1);
    EXPECT_EQ(interval, 1);
    EXPECT_EQ(sasmok::TerminateWait(&context, &interval), 0);
}

TEST_F(EventThread, ReplayWindows) {
    struct Case {
        u32 ctrlId;
        u32 start;
        u32 last;
        std::vector<u32> sequence;
        std::vector<u32> expected;
    };
    const Case cases[] = {
        {1, 100, 200, {100, 200, 201, 150, 50, 150}, {1, 1, 0, 1, 0, 0}},
        {0x02000000, 0xFFFFFFF0, 5, {3, 0xFFFFFFF8, 10, 3}, {1, 1, 0, 0}},
        {1, 201, 200, {200, 201}, {0, 0}},
        {0x05000000, 100, 200, {150}, {0}},
    };
    for (const Case& c : cases) {
        cache->abt.Change([&](auto& windows) { windows[127] = {c.ctrlId, c.last, c.start}; });
        std::vector<u32> answers;
        for (const u32 number : c.sequence)
            answers.push_back(sasmok::CheckForPlayBackMode(c.ctrlId, number));
        EXPECT_EQ(answers, c.expected) << c.ctrlId << " from " << c.start;
    }
    EXPECT_EQ(sasmok::CheckForPlayBackMode(7, 150), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace standin
