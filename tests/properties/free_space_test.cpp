#include "sasmok/properties/free_space.h"

#include "tests/support/internals_test.h"

namespace standin {
namespace {

using sasmok::DiskSpace;
using testing::ElementsAre;

Set Free(u64 offset, u64 length) {
    return {{SSPROP_OBJECT_TYPE_U32, 782}, {SSPROP_OFFSET_U64, offset}, {SSPROP_SIZE_U64, length}};
}

Set Used(u64 offset, u64 length, u32 drive = 0) {
    return Free(offset, length)
        .With({{SSPROP_OBJECT_TYPE_U32, 781}, {SSPROP_LOGICAL_DRIVE_NUMBER_U32, drive}});
}

Set DiskWith(const std::vector<Set>& records) {
    return {{SSPROP_SIZE_U64, 1000},
            {SSPROP_PARTITION_COUNT_U32, records.size()},
            {SSPROP_PARTITION_LIST_SDO, records}};
}

sasmok::OwnedSet Owned(const Set& set) { return sasmok::OwnedSet(HostSet(set).release()); }

std::vector<Set> RecordsAfter(auto add, const Set& disk, const Set& record) {
    const HostSet set(disk);
    add(set, Owned(record));
    const std::vector<Set> records = set.Read().Sets(SSPROP_PARTITION_LIST_SDO);
    EXPECT_EQ(set.Read()[SSPROP_PARTITION_COUNT_U32], records.size());
    return records;
}

std::vector<Set> Inserted(const std::vector<Set>& records, const Set& record) {
    return RecordsAfter(sasmok::AddPartition, DiskWith(records), record);
}

using FreeSpace = InternalsTest;

TEST_F(FreeSpace, ANewRecordSplitsTheOneThatHoldsIt) {
    EXPECT_THAT(RecordsAfter(sasmok::AddPartition, {}, Free(0, 1000)), ElementsAre(Free(0, 1000)));
    EXPECT_THAT(Inserted({Free(0, 1000)}, Used(200, 300)),
                ElementsAre(Free(0, 200), Used(200, 300), Free(500, 500)));
    EXPECT_THAT(Inserted({Free(0, 1000)}, Used(0, 1000)), ElementsAre(Used(0, 1000)));
    EXPECT_THAT(Inserted({Used(0, 500), Free(500, 500)}, Used(500, 100, 1)),
                ElementsAre(Used(0, 500), Used(500, 100, 1), Free(600, 400)));
}

TEST_F(FreeSpace, ARecordEndsWithTheDiskAndNeedsAPlace) {
    EXPECT_THAT(Inserted({Free(0, 1000)}, Used(900, ~u64{0})),
                ElementsAre(Free(0, 900), Used(900, 100)));
    EXPECT_THAT(Inserted({Free(0, 1000)}, Used(2000, 10)), ElementsAre(Free(0, 1000)));
    EXPECT_THAT(Inserted({Free(0, 100), Used(100, 900)}, Used(0, 200, 1)),
                ElementsAre(Free(0, 100), Used(100, 900)));
}

TEST_F(FreeSpace, OnlyTheNewestRecordKeepsItsOtherProperties) {
    const Set flag{{SSPROP_PARTITION_USED_FLAG_U32, 1}};
    const Set nameless = Used(0, 500).Without({SSPROP_LOGICAL_DRIVE_NUMBER_U32}).With(flag);
    EXPECT_THAT(Inserted({nameless, Free(500, 500)}, Used(500, 500, 1).With(flag)),
                ElementsAre(Used(0, 500, 0xFFFFFFFF), Used(500, 500, 1).With(flag)));
}

TEST_F(FreeSpace, TheListHolds36Records) {
    std::vector<Set> records;
    for (u32 i = 0; i < 34; ++i) records.push_back(Used(i, 1, i));
    records.push_back(Free(34, 966));
    const Set spare{{SSPROP_OBJECT_TYPE_U32, 781}, {SSPROP_LOGICAL_DRIVE_NUMBER_U32, 7}};
    EXPECT_EQ(RecordsAfter(sasmok::AddPartition2, DiskWith(records), spare).back(), spare);

    records = Inserted(records, Used(100, 100));
    ASSERT_EQ(records.size(), 36u);
    EXPECT_EQ(records.back(), Used(100, 100));
    EXPECT_EQ(RecordsAfter(sasmok::AddPartition2, DiskWith(records), spare), records);
}

TEST_F(FreeSpace, FreeSpaceCountsOnlyWithinTheArray) {
    const struct {
        std::vector<Set> records;
        u64 array;
        DiskSpace space;
    } rows[] = {
        {{}, 500, {0, 0, 0}},
        {{Free(0, 100), Used(100, 400), Free(500, 500)}, 0, {600, 500, 400}},
        {{Free(0, 100), Used(100, 400), Free(500, 500)}, 550, {150, 100, 400}},
        {{Used(0, 400), Free(400, 200)}, 500, {100, 100, 400}},
        {{Used(0, 600), Free(600, 200)}, 500, {0, 0, 600}},
    };
    for (const auto& row : rows) {
        const HostSet disk(DiskWith(row.records));
        EXPECT_EQ(sasmok::FindLargestFreeandContiguous(disk, row.array), row.space) << &row - rows;
    }
}

TEST_F(FreeSpace, ANewDriveStartsInTheFirstOfTheLargestGaps) {
    const HostSet gaps(DiskWith({Free(0, 100), Free(150, 300), Used(450, 400), Free(850, 300)}));
    EXPECT_EQ(sasmok::GetFreeSpaceOffsetForDisk(gaps), 150u);
    const HostSet full(DiskWith({Used(0, 1000), Free(1000, 0)}));
    EXPECT_EQ(sasmok::GetFreeSpaceOffsetForDisk(full), std::nullopt);
}

TEST_F(FreeSpace, MembersGainWhatAllOfThemHaveBeyondTheArray) {
    const Set number{{SSPROP_GLOBAL_CONTROLLERNUM_U32, 0}};
    const Set controller = rig.Plant(SS_OBJ_CONTROLLER, number);
    rig.Plant(SS_OBJ_VIRTUAL_DISK, number.With({{SSPROP_LOGICAL_DRIVE_NUMBER_U32, 0}}));
    const struct {
        std::vector<Set> records;
        u64 size, state;
        u32 attributes;
        u64 free, contiguous;  // 1 is what was stored
    } rows[] = {
        {{Used(0, 600), Free(600, 400)}, 1000, 4, 0, 200, 200},
        {{Used(0, 500), Free(500, 300)}, 800, 0x800000, 0, 300, 300},
        {{Free(0, 50), Used(50, 500), Free(550, 450)}, 1000, 4, 0, 300, 200},
        {{Used(0, 600)}, 900, 2, 0, 1, 1},
        {{Used(0, 600)}, 600, 0x400, 0, 1, 1},
        {{Used(0, 0)}, 600, 1, 0x100, 1, 1},
    };
    for (const auto& row : rows) {
        const Set values{{SSPROP_CHANNEL_U32, 0},
                         {SSPROP_ENCLOSUREID_U32, 0},
                         {SSPROP_SLOT_U32, &row - rows},
                         {SSPROP_SIZE_U64, row.size},
                         {SSPROP_ARRAY_SIZE_U64, 600},
                         {SSPROP_STATE_U64, row.state},
                         {SSPROP_ATTRIBUTES_MASK_U32, row.attributes},
                         {SSPROP_FREE_SPACE_U64, 1},
                         {SSPROP_LARGESTCONTIGUOUSFREESPACE_U64, 1}};
        rig.Plant(SS_OBJ_ARRAY_DISK, DiskWith(row.records).With(number).With(values), controller);
    }

    sasmok::RecalculatePhysicalDriveAvailableSpace(HostSet(controller));

    for (const auto& row : rows) {
        EXPECT_THAT(rig.Object(SS_OBJ_ARRAY_DISK, {{SSPROP_SLOT_U32, &row - rows}}),
                    HasProperties({{SSPROP_FREE_SPACE_U64, row.free},
                                   {SSPROP_LARGESTCONTIGUOUSFREESPACE_U64, row.contiguous}}));
    }
}

TEST_F(FreeSpace, AMemberWithoutAnArraySizeGainsNothing) {
    Boot(R"({"controllers": [{"enclosures": [{"drives": [{}]}],
        "virtualDisks": [{"level": "RAID0", "drives": 1}]}]})");
    rig.Plant(SS_OBJ_ARRAY_DISK,
              rig.Disk(0, 0).With({{SSPROP_ARRAY_SIZE_U64, 0}, {SSPROP_FREE_SPACE_U64, 1}}));
    sasmok::RecalculatePhysicalDriveAvailableSpace(HostSet(rig.Controller(0)));
    EXPECT_EQ(rig.Disk(0, 0)[SSPROP_FREE_SPACE_U64], 1);
}

}  // namespace
}  // namespace standin
