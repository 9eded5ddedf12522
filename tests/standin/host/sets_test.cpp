/*
 * Covers property sets: reading and replacing values, who owns nested sets, cloning, and dumping.
 * A set that is added as a nested set belongs to its new parent, while clones behave as
 * independent copies. The fixture's check for surviving sets at the end of each test backs up
 * these ownership rules, so a leak fails a test even where nothing below looks for it.
 */
#include <thread>

#include "tests/standin/host/host_fixture.h"

namespace standin::host_test {
namespace {

using HostSets = HostTest;
using testing::Contains;
using testing::HasSubstr;

constexpr PropertyId kSlot = SSPROP_SLOT_U32;

SetPtr DiskWithOnePartition() {
    SetPtr disk = SetOf({{kSlot, 1}});
    // Ownership passes to the disk with release(), so the partition is freed along with it.
    PutPartitions(disk.get(), {SetOf({{kSlot, 10}}).release()});
    return disk;
}

TEST_F(HostSets, AFailedReadLeavesTheBufferUntouched) {
    const SetPtr set = SetOf({{kSlot, 1}});
    // Replaces the number under the same id, which is why the count at the end is 1. The text
    // needs 7 bytes with its terminator, and the buffer has 4.
    ASSERT_EQ(SMSDOConfigAddData(set.get(), kSlot, SDO_TYPE_STRING, "longer", 7, 1), 0u);
    char buffer[] = "old";
    u32 size = sizeof buffer;
    EXPECT_EQ(SMSDOConfigGetDataByID(set.get(), SSPROP_CHANNEL_U32, nullptr, buffer, &size), 256u);
    EXPECT_NE(SMSDOConfigGetDataByID(nullptr, kSlot, nullptr, buffer, &size), 0u);
    EXPECT_EQ(SMSDOConfigGetDataByID(set.get(), kSlot, nullptr, buffer, &size), 16u);
    // A read that fails for lack of room still reports the size it needs.
    EXPECT_EQ(size, 7u);
    EXPECT_STREQ(buffer, "old");
    EXPECT_EQ(SMSDOConfigGetCount(set.get()), 1u);
}

TEST_F(HostSets, ReplacingAListFreesOnlyTheMembersLeftOut) {
    const SetPtr disk = NewSet();
    SDOConfig* kept = SMSDOConfigAlloc();
    SDOConfig* dropped = SMSDOConfigAlloc();
    // The watches are made while both sets exist, so they can tell later whether a set was freed
    // without touching it.
    const SetWatch keptWatch(kept);
    const SetWatch droppedWatch(dropped);
    PutPartitions(disk.get(), {dropped, kept});
    PutPartitions(disk.get(), {kept, SMSDOConfigAlloc()});
    EXPECT_TRUE(keptWatch.Alive());
    EXPECT_FALSE(droppedWatch.Alive());

    // Overwriting the list with a plain number frees both nested sets, which leaves the disk
    // alone.
    Put(disk.get(), SSPROP_PARTITION_LIST_SDO, 0);
    EXPECT_EQ(DescribeAlive(), "1 set");
}

TEST_F(HostSets, HandlesInANumberListAndInAFailedAddStayTheCallers) {
    const SetPtr member = NewSet();
    SDOConfig* handle = member.get();
    SetPtr set = NewSet();
    // The handle's 8 bytes are stored here as two plain numbers, so the set does not take over the
    // member.
    EXPECT_EQ(SMSDOConfigAddData(set.get(), 1, SDO_TYPE_U32_ARRAY, &handle, 8, 1), 0u);
    FailCall(HostCall::SetAdd);
    EXPECT_NE(SMSDOConfigAddData(set.get(), 2, SDO_TYPE_SDO, &handle, 8, 1), 0u);
    // Freeing the set leaves the member alive in both cases: it was never owned as a number, and
    // the failed add did not take it.
    set.reset();
    EXPECT_EQ(DescribeAlive(), "1 set");
}

TEST_F(HostSets, WritesNeverShowInACloneEvenThroughAHandleLentEarlier) {
    const SetPtr disk = DiskWithOnePartition();
    // Taken before the clone and the copy are made, so a later write through it would show up in
    // them if they shared the nested set.
    SDOConfig* lent = FirstPartition(disk.get());
    const SetPtr clone(SMSDOConfigClone(disk.get()));
    const SetPtr copy = NewSet();
    ASSERT_EQ(CopyProperty(disk.get(), copy.get(), SSPROP_PARTITION_LIST_SDO), 0u);

    Put(lent, kSlot, 11);
    Put(disk.get(), kSlot, 2);
    EXPECT_EQ(Get(FirstPartition(disk.get()), kSlot), 11u);
    EXPECT_EQ(Get(FirstPartition(clone.get()), kSlot), 10u);
    EXPECT_EQ(Get(FirstPartition(copy.get()), kSlot), 10u);
    EXPECT_EQ(Get(clone.get(), kSlot), 1u);
}

TEST_F(HostSets, ThreadsMayCloneOneSetAndWriteTheirClones) {
    const SetPtr disk = DiskWithOnePartition();
    // Declared after the disk, so the threads are joined before the disk they clone is freed.
    std::vector<std::jthread> threads;
    for (u32 number = 0; number < 4; ++number) {
        threads.emplace_back([&disk, number] {
            for (int round = 0; round < 200; ++round) {
                const SetPtr clone(SMSDOConfigClone(disk.get()));
                Put(FirstPartition(clone.get()), kSlot, number);
                EXPECT_EQ(Get(FirstPartition(disk.get()), kSlot), 10u);
            }
        });
    }
}

TEST_F(HostSets, TheBinarySizeAndTheDumpIncludeNestedSets) {
    const SetPtr disk = DiskWithOnePartition();
    EXPECT_EQ(SMSDOConfigGetBinarySize(disk.get()), 48u);

    // The %s must come out as it stands, which shows that stored text is not used as a format.
    SMSDOConfigAddData(FirstPartition(disk.get()), 1, SDO_TYPE_STRING, "phrase%s", 9, 1);
    // Eight bytes make two numbers and leave off the final s, hence the shorter text expected
    // below.
    SMSDOConfigAddData(FirstPartition(disk.get()), 2, SDO_TYPE_U32_ARRAY, "key bytes", 8, 1);
    SetDebugLog(DebugLog::InMemory);
    PrintPropertySet(DEBUG_FACILITY_STORAGE, DEBUG_LEVEL_INFO, disk.get());
    EXPECT_THAT(DebugLines(), Contains(HasSubstr("phrase%s")));
    EXPECT_THAT(DebugLines(), Contains(HasSubstr("key byte")));
}

TEST_F(HostSets, ASecondOwnerEndsTheProcess) {
    const SetPtr disk = DiskWithOnePartition();
    SDOConfig* nested = FirstPartition(disk.get());
    // A nested set can be neither freed on its own nor given to a second parent. Either attempt
    // ends the process, so both run as death tests.
    EXPECT_DEATH(SMSDOConfigFree(nested), "belongs to another set");
    EXPECT_DEATH(PutPartitions(NewSet().get(), {nested}), "belongs to another set");
}

}  // namespace
}  // namespace standin::host_test
