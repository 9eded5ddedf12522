/*
 * Checks that the simulated host fails, stores and hides exactly what a test tells it to. Each
 * test arranges a fault or a file through the fixture, calls the host functions as a client would,
 * and compares the status with what is left behind. Faults and counters carry on from one
 * statement to the next within a test, so the order of the calls decides the expected numbers.
 */
#include <dlfcn.h>

#include <fstream>

#include "tests/standin/host/host_fixture.h"

namespace standin::host_test {
namespace {

using HostSupport = HostTest;
using testing::ElementsAre;

// A file that cannot be opened reads as an empty string, which the rotation test needs for its
// missing third copy.
std::string Contents(const std::string& path) {
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), {}};
}

// Whether each of four allocations succeeded, two for memory and two for sets, in turn.
std::vector<bool> FourAllocations() {
    std::vector<bool> succeeded;
    for (int round = 0; round < 2; ++round) {
        void* memory = SMAllocMem(1);
        succeeded.push_back(memory != nullptr);
        SMFreeMem(memory);
        succeeded.push_back(SetPtr(SMSDOConfigAlloc()) != nullptr);
    }
    return succeeded;
}

TEST_F(HostSupport, FaultsHitExactlyTheCallsNamed) {
    FailAllocation(3);
    {
        // Paused calls do not advance the count, so the allocation that fails is the third one
        // after this scope.
        const FaultsPaused paused;
        EXPECT_THAT(FourAllocations(), ElementsAre(true, true, true, true));
    }
    EXPECT_THAT(FourAllocations(), ElementsAre(true, true, false, true));

    // The second and third set allocations from here on fail, one in each of the next two rounds.
    FailCall(HostCall::SetAlloc, 2, 1);
    EXPECT_THAT(FourAllocations(), ElementsAre(true, true, true, false));
    EXPECT_THAT(FourAllocations(), ElementsAre(true, false, true, true));
    // Three unpaused rounds of four calls.
    EXPECT_EQ(AllocationsAttempted(), 12u);
    EXPECT_EQ(FaultsInjected(), 3u);
}

TEST_F(HostSupport, SettingsLiveInTheFile) {
    char value[4] = "old";
    u32 size = sizeof value;
    EXPECT_EQ(SSGetPrivateIniValue("general", "Key", value, &size), 263u);

    std::ofstream(SettingsFile()) << "[general]\nKey = 2,3\nLong=1234\n";
    EXPECT_EQ(SSSetPrivateIniValue("other", "New", "yes"), 0u);
    EXPECT_THAT(Contents(SettingsFile()), testing::HasSubstr("[other]\nNew=yes\n"));
    EXPECT_EQ(SSGetPrivateIniValue("general", "Key", value, &size), 0u);
    // "2,3" and its terminator fill the four bytes, while "1234" needs five and must leave the
    // buffer as it was.
    EXPECT_EQ(SSGetPrivateIniValue("general", "Long", value, &size), 16u);
    EXPECT_STREQ(value, "2,3");
}

TEST_F(HostSupport, RotationKeepsTheNewestCopies) {
    const std::string log = LogDirectory() + "/tty.log";
    for (const char* text : {"a", "b", "c"}) {
        std::ofstream(log) << text;
        EXPECT_EQ(PushLog(log.c_str(), 2), 0u);
    }
    EXPECT_EQ(Contents(log + ".1") + Contents(log + ".2") + Contents(log + ".3"), "cb");
    EXPECT_FALSE(std::filesystem::exists(log));
}

TEST_F(HostSupport, LibrariesAndEntriesCanBeHidden) {
    constexpr const char* kName = "libqmb_sm_queue.so";
    const auto finds = [](const char* entry) {
        SMLibrary* library = SMLibLoad(kName);
        EXPECT_TRUE(library);
        const bool found = SMLibLinkToExportFN(library, entry) != nullptr;
        SMLibUnLoad(library);
        return found;
    };
    HideEntry(kName, "QueuePut");
    EXPECT_FALSE(finds("QueuePut"));
    EXPECT_TRUE(finds("QueueGet"));
    HideAllEntries(kName);
    EXPECT_FALSE(finds("QueueGet"));
    HideLibrary(kName);
    EXPECT_FALSE(dlopen(kName, RTLD_LAZY));
    // Three calls of finds and the refused dlopen.
    EXPECT_EQ(TimesOpened(kName), 4u);
}

TEST_F(HostSupport, MisusingAMutexEndsTheProcess) {
    SMMutex* mutex = SMMutexCreate();
    // The statement dies in a child process, so this process can go on using the mutex.
    EXPECT_DEATH(SMMutexUnLock(mutex), "does not hold it");
    ASSERT_EQ(SMMutexLock(mutex, 10), 0u);
    EXPECT_DEATH(SMMutexDestroy(mutex), "locked mutex");
    SMMutexUnLock(mutex);
    SMMutexDestroy(mutex);
}

}  // namespace
}  // namespace standin::host_test
