#include "sasmok/core/command_arguments.h"
#include "tests/support/plugin_test.h"

namespace standin {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

using Entry = PluginTest;

TEST_F(Entry, CodesWithoutAHandlerAreUnsupported) {
    Initialize();
    rig.Forget();
    for (const u32 code : {0u, 10u, 11u, 19u, 24u, 28u, 39u, 41u, 46u, 118u, 0xFFFFFFFFu}) {
        EXPECT_EQ(rig.Call(code), 2052u) << code;
    }
    EXPECT_THAT(rig.Requests(), IsEmpty());
    EXPECT_THAT(rig.LogLines("exit, unsupported command"), SizeIs(2));
    EXPECT_THAT(rig.LogLines("exit, return code=2052"), SizeIs(9));
}

TEST_F(Entry, CommandsAreRefusedWheneverThePluginIsNotRunning) {
    const auto expectRefusals = [&](const char* when) {
        SCOPED_TRACE(when);
        rig.Forget();
        EXPECT_EQ(rig.StartMonitoring(), 2052u);
        EXPECT_EQ(rig.Discover().status, 2052u);
        EXPECT_EQ(rig.Send(mokcmds::PlovaCacheConfig, {.param2 = u64{3}}), 2052u);
        EXPECT_EQ(rig.Stop(), 0u);
        EXPECT_THAT(rig.Requests(), IsEmpty());
        EXPECT_THAT(rig.Notifications(), IsEmpty());
    };
    expectRefusals("before Initialize");
    Initialize();
    rig.Stop();
    expectRefusals("stopped");
    rig.Terminate();
    expectRefusals("terminated");
}

TEST_F(Entry, InitializeNamesThePluginEvenWhenItFails) {
    u32 out[2] = {0, 77};
    EXPECT_EQ(rig.Call(mokcmds::Initialize, nullptr, out), 0xFFFFFFFFu);
    EXPECT_THAT(out, ElementsAre(4, 77));

    rig.Load(OneController());
    out[0] = 0;
    EXPECT_EQ(rig.Call(mokcmds::Initialize, nullptr, out), 0u);
    EXPECT_THAT(out, ElementsAre(4, 77));
}

TEST_F(Entry, ACommandRunsEvenWhenItCannotBeCountedButNotWithoutItsBlock) {
    Initialize();
    FailCall(HostCall::MutexLock, 1);
    EXPECT_EQ(rig.Send(mokcmds::PlovaCacheConfig, {.param2 = u64{3}}), 0u);
    EXPECT_TRUE(rig.Logged("IncomingCommand() failed!"));
    EXPECT_TRUE(rig.Logged("SASMOK:PlovaCacheConfig: Command return code 0"));
    EXPECT_EQ(rig.Call(mokcmds::PlovaCacheConfig), 2050u);

    rig.Stop();
    EXPECT_FALSE(rig.Logged("outstanding command count"));
}

TEST_F(Entry, TheDebugSwitchReachesEveryOpenLibraryAndNoOther) {
    EXPECT_EQ(rig.Call(mokcmds::StartDebug), 0u);
    EXPECT_THAT(rig.Requests(), IsEmpty());

    Initialize();
    Refuse(RequestMatch(SL_SET_LIB_PARAMETERS).InLibrary(Library::StorelibIr), 3);
    rig.Call(mokcmds::StartDebug);
    rig.Call(mokcmds::StopDebug);

    const std::vector<RecordedRequest> requests = rig.Requests(SL_SET_LIB_PARAMETERS);
    ASSERT_THAT(requests, SizeIs(10));
    for (size_t i = 0; i < requests.size(); ++i)
        EXPECT_EQ(requests[i].library, SL_LIBRARIES[i % 5]);
    const auto& on = *reinterpret_cast<const SL_LIB_PARAMETERS_T*>(requests[4].sent.data());
    EXPECT_EQ(on.debugLevel, 2);
    EXPECT_EQ(on.debugDirectory, LogDirectory());
    EXPECT_EQ(requests[9].sent, std::vector<u8>(2569, 0));
}

u32 FirstSlot(_mokmulti* block) { return *static_cast<u32*>(block->param0); }
u32 Answer(SDOConfig*, _mokmulti*, u32* answer) { return answer ? *answer : 0xFFFFFFFF; }

TEST(CommandArguments, TheOutputBlockCarriesTheSetOrTheAnswer) {
    u32 set = 7;
    u32 stale = 9;
    auto* in = reinterpret_cast<_mokmulti*>(&set);
    _mokmulti out{.param0 = &stale};
    EXPECT_EQ(sasmok::WithSetAndAnswer<Answer>(in, &out), 9u);
    EXPECT_EQ(sasmok::WithSetMovedIntoBlock<FirstSlot>(in, &out), 7u);

    _mokmulti empty{};
    // The moved set needs the block; a missing answer is for the handler to refuse.
    EXPECT_EQ(sasmok::WithSetMovedIntoBlock<FirstSlot>(in, nullptr), 2050u);
    EXPECT_EQ(sasmok::WithSetAndAnswer<Answer>(in, &empty), 0xFFFFFFFFu);
    EXPECT_EQ(sasmok::WithSetAndAnswer<Answer>(in, nullptr), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace standin
