#include <thread>

#include "sasmok/core/plovaCache.h"
#include "standin/caching/control.h"
#include "tests/support/internals_test.h"

namespace standin {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr u64 kEnable = 0x80000000;
constexpr u64 kDisable = 0x100000000;
constexpr u64 kReactivate = 0x2000000000;

std::vector<std::string> EntriesCalled() {
    std::vector<std::string> entries;
    for (const CachingCall& call : CachingCalls()) entries.push_back(call.entry);
    return entries;
}

class CacheCommand : public PluginTest {
  protected:
    CacheCommand() { Initialize(); }

    u32 Send(const Argument& operation) {
        rig.Forget();
        return rig.Send(mokcmds::PlovaCacheConfig,
                        {.param0 = Set{{SSPROP_CONTROLLERNUM_U32, 1}, {SSPROP_DEVICEID_U32, 7}},
                         .param2 = operation,
                         .param5 = Set{{SSPROP_NAME_STRING, "sd%n"}}});
    }

    void ExpectOutcome(const Argument& operation, u32 status) {
        EXPECT_EQ(Send(operation), 0u);
        EXPECT_THAT(rig.Notifications(), ElementsAre(Completion(status)));
    }
};

TEST_F(CacheCommand, EachOperationReachesItsEntryWithTheHostsBlock) {
    SetCachingProduct({.enableResult = 2295, .disableResult = 2294});
    for (const u64 operation : {kEnable, kDisable, kReactivate}) ExpectOutcome(operation, 0);
    ASSERT_THAT(EntriesCalled(),
                ElementsAre("EnableCaching", "DisableCaching", "ReactivateCacheBacking"));
    EXPECT_NE(CachingCalls()[0].block.param5, nullptr);
    EXPECT_TRUE(rig.Logged("SASMOK:plovaCacheConfig BackendDiskName sd%n"));
    EXPECT_EQ(TimesOpened(CACHING_LIBRARY), 1u);
}

TEST_F(CacheCommand, AnyOtherResultIsAFailureEvenZero) {
    SetCachingProduct({.enableResult = 2296, .disableResult = 0});
    ExpectOutcome(kEnable, 2296);
    ExpectOutcome(kDisable, 2050);
}

TEST_F(CacheCommand, WithoutAKnownOperationNothingIsCalled) {
    for (const u64 operation : {u64{3}, kEnable | kDisable}) ExpectOutcome(operation, 0);
    ExpectOutcome(nullptr, 2050);
    EXPECT_THAT(EntriesCalled(), IsEmpty());
}

TEST_F(CacheCommand, AnAbsentPluginFailsItUntilItIsInstalled) {
    HideLibrary(CACHING_LIBRARY);
    ExpectOutcome(kEnable, 0xFFFFFFFF);
    EXPECT_TRUE(rig.Logged("SASMOK:sasEnableCaching: dlopen error: "));
    RestoreLibrary(CACHING_LIBRARY);
    ExpectOutcome(kEnable, 0);
}

TEST_F(CacheCommand, AFailedPostIsItsResult) {
    FailCall(HostCall::QueuePut, 1);
    EXPECT_EQ(Send(kEnable), 0xFFFFFFFF);
    EXPECT_TRUE(rig.Logged("SASMOK:plovaCacheConfig: AEN Method submit failure"));
}

TEST_F(CacheCommand, TerminateUnloadsThePluginAndTheNextRunLoadsItAgain) {
    for (int run = 0; run < 2; ++run) {
        EXPECT_FALSE(CachingLibraryLoaded());
        ExpectOutcome(kEnable, 0);
        EXPECT_TRUE(CachingLibraryLoaded());
        rig.Terminate();
        ASSERT_EQ(rig.Initialize(), 0u);
    }
    EXPECT_EQ(TimesOpened(CACHING_LIBRARY), 2u);
}

class CachingBridge : public InternalsTest {
  protected:
    CachingBridge() { Initialize(); }

    static void SendNotices() {
        sasmok::sasUpdateCacheLuns();
        sasmok::sasUpdateBSDDevices();
        sasmok::sasReactivateCacheLuns();
    }
};

TEST_F(CachingBridge, CallsReachTheEntriesOfTheSameMeaning) {
    SendNotices();
    EXPECT_THAT(EntriesCalled(),
                ElementsAre("UpdateCacheLuns", "UpdateBSDDevices", "ReactivateCacheLuns"));
    EXPECT_FALSE(sasmok::IsVLXRunning());

    SetCachingProduct({.serviceRunning = true, .backingStore = {"/dev/sdb"}});
    EXPECT_TRUE(sasmok::IsVLXRunning());
    EXPECT_TRUE(sasmok::IsPartOfBStore("/dev/sdb"));
    EXPECT_EQ(sasmok::sasDisableCachingByName("/dev/sdb", 1), 2294u);
    EXPECT_EQ(CachingCalls().back().discard, 1u);
    EXPECT_FALSE(sasmok::IsPartOfBStore("/dev/sdb"));
}

TEST_F(CachingBridge, AMissingLibraryOrEntryMeansNoCaching) {
    SetCachingProduct({.serviceRunning = true, .backingStore = {"/dev/sdb"}});
    for (const auto hide : {HideLibrary, HideAllEntries}) {
        hide(CACHING_LIBRARY);
        SendNotices();
        EXPECT_FALSE(sasmok::IsVLXRunning());
        EXPECT_FALSE(sasmok::IsPartOfBStore("/dev/sdb"));
        EXPECT_EQ(sasmok::sasDisableCachingByName("/dev/sdb", 1), 0xFFFFFFFF);
    }
    EXPECT_THAT(EntriesCalled(), IsEmpty());
    EXPECT_EQ(rig.LogLines("SASMOK:IsVLXRunning(): dlopen error: ").size(), 2u);
    EXPECT_EQ(rig.LogLines("SASMOK:IsVLXRunning(): dlsym error: ").size(), 2u);
}

TEST_F(CachingBridge, FirstUsesAtTheSameTimeOpenItOnce) {
    std::vector<std::jthread> threads;
    for (int i = 0; i < 8; ++i) threads.emplace_back(SendNotices);
    threads.clear();
    EXPECT_EQ(CachingCalls().size(), 24u);
    EXPECT_EQ(TimesOpened(CACHING_LIBRARY), 1u);
}

}  // namespace
}  // namespace standin
