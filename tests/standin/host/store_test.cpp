/*
 * Exercises the object store behind the Ral calls: how objects are identified, placed under
 * parents, merged, listed and deleted. Builders such as Disk and Drive make a set that lists its
 * own identifying keys, and the same kind of set serves to insert an object, to look it up or to
 * name a parent. The HostStore fixture begins with a controller, a channel and an enclosure,
 * stored from the top down because a child needs a stored parent. Stored and Listed read objects
 * back for comparison.
 */
#include "tests/standin/host/host_fixture.h"

namespace standin::host_test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr PropertyId kController = SSPROP_GLOBAL_CONTROLLERNUM_U32;
constexpr PropertyId kChannel = SSPROP_CHANNEL_U32;
constexpr PropertyId kEnclosure = SSPROP_ENCLOSUREID_U32;
constexpr PropertyId kSlot = SSPROP_SLOT_U32;
constexpr PropertyId kDrive = SSPROP_LOGICAL_DRIVE_NUMBER_U32;
constexpr PropertyId kOwner = SSPROP_OWNER_PLUGIN_U32;
constexpr PropertyId kType = SSPROP_OBJECT_TYPE_U32;

SetPtr Object(u32 type, Numbers keys, u32 owner = SS_OWNER_SAS_PLUGIN) {
    SetPtr set = SetOf(keys);
    std::vector<u32> ids;
    // The ids are listed in the order given, from the controller down. That order matters because
    // the leading keys determine the parent.
    for (const auto& key : keys) ids.push_back(key.first);
    SMSDOConfigAddData(set.get(), SSPROP_NEXUS_LIST_U32, SDO_TYPE_U32_ARRAY, ids.data(),
                       ids.size() * sizeof(u32), 1);
    Put(set.get(), kType, type);
    Put(set.get(), kOwner, owner);
    return set;
}

SetPtr With(SetPtr set, Numbers numbers) {
    for (const auto& [id, value] : numbers) Put(set.get(), id, value);
    return set;
}

SetPtr Controller(u32 number = 0) { return Object(SS_OBJ_CONTROLLER, {{kController, number}}); }

SetPtr Channel() { return Object(SS_OBJ_CHANNEL, {{kController, 0}, {kChannel, 0}}); }

SetPtr Enclosure(u32 owner = SS_OWNER_ENCLOSURE_PROVIDER) {
    return Object(SS_OBJ_ENCLOSURE, {{kController, 0}, {kChannel, 0}, {kEnclosure, 0}}, owner);
}

SetPtr Disk(u32 slot) {
    return Object(SS_OBJ_ARRAY_DISK,
                  {{kController, 0}, {kChannel, 0}, {kEnclosure, 0}, {kSlot, slot}});
}

SetPtr DirectDisk(u32 slot) {
    return Object(SS_OBJ_ARRAY_DISK, {{kController, 0}, {kChannel, 0}, {kSlot, slot}});
}

SetPtr Drive(u32 number, u32 controller = 0) {
    return Object(SS_OBJ_VIRTUAL_DISK, {{kController, controller}, {kDrive, number}});
}

SetPtr Partitioned(u32 slot, Numbers partition) {
    SetPtr disk = Disk(slot);
    PutPartitions(disk.get(), {SetOf(partition).release()});
    return disk;
}

void Insert(const SetPtr& object, const SetPtr& parent = nullptr) {
    EXPECT_EQ(RalInsertObject(object.get(), parent.get()), 0u);
}

// The status is ignored: when nothing matches, the pointer stays null and the result tests as
// false. Otherwise the caller owns the object.
SetPtr Stored(const SetPtr& keys) {
    SDOConfig* object = nullptr;
    RalRetrieveObject(keys.get(), &object);
    return SetPtr(object);
}

// One property of each listed object.
std::vector<u32> Listed(const SetPtr& parent, u32 type, PropertyId id) {
    SDOConfig** list = nullptr;
    u32 count = 0;
    EXPECT_EQ(RalListAssociatedObjects(parent.get(), type, &list, &count), 0u);
    std::vector<u32> values;
    // Throws if a listed object lacks the property. The values are read out before the list and
    // its objects are freed.
    for (u32 i = 0; i < count; ++i) values.push_back(Get(list[i], id).value());
    RalListFree(list, count);
    return values;
}

std::vector<u32> Disks(const SetPtr& parent) { return Listed(parent, SS_OBJ_ARRAY_DISK, kSlot); }

std::vector<u32> Drives(const SetPtr& parent) {
    return Listed(parent, SS_OBJ_VIRTUAL_DISK, kDrive);
}

class HostStore : public HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        Insert(Controller());
        Insert(Channel(), Controller());
        Insert(Enclosure(), Channel());
    }
};

TEST_F(HostStore, AnInsertMergesAndOnlyARemovalDropsAProperty) {
    Insert(With(Disk(1), {{SSPROP_STATUS_U32, 2}, {SSPROP_PROGRESS_U32, 50}}), Enclosure());
    // The same disk again, with a new status and a different parent. The status changes, the
    // progress stays at 50, and the disk remains under its enclosure.
    Insert(With(Disk(1), {{SSPROP_STATUS_U32, 4}}), Controller());
    EXPECT_THAT(Disks(Enclosure()), ElementsAre(1));
    EXPECT_EQ(Get(Stored(Disk(1)).get(), SSPROP_PROGRESS_U32), 50u);

    // Only the id counts for the removal: the value 0 differs from the stored 50, yet the property
    // goes.
    const SetPtr progress = SetOf({{SSPROP_PROGRESS_U32, 0}});
    EXPECT_EQ(RalDeleteObject(Disk(1).get(), RAL_DELETE_PROPERTIES, progress.get()), 0u);
    EXPECT_EQ(Get(Stored(Disk(1)).get(), SSPROP_PROGRESS_U32), std::nullopt);
    EXPECT_EQ(Get(Stored(Disk(1)).get(), SSPROP_STATUS_U32), 4u);
}

TEST_F(HostStore, TheOwnerMattersOnlyWhenTheProbeNamesOne) {
    const SetPtr anyOwner = Enclosure();
    SMSDOConfigRemoveData(anyOwner.get(), kOwner, 0, 0);
    EXPECT_TRUE(Stored(anyOwner));
    EXPECT_TRUE(Stored(Enclosure(SS_OWNER_ENCLOSURE_PROVIDER)));
    EXPECT_FALSE(Stored(Enclosure(SS_OWNER_SAS_PLUGIN)));
}

TEST_F(HostStore, RefusesWhatHasNoIdentityOrNoStoredParent) {
    // This set has a type but no list of keys, so nothing identifies it.
    EXPECT_NE(RalInsertObject(SetOf({{kType, SS_OBJ_CONTROLLER}}).get(), nullptr), 0u);
    EXPECT_EQ(RalInsertObject(Drive(0).get(), Controller(1).get()), 256u);
    // No parent is passed, but the drive's keys name controller 1, which is not stored either.
    EXPECT_EQ(RalInsertObject(Drive(0, 1).get(), nullptr), 256u);
    EXPECT_THAT(Drives(nullptr), IsEmpty());
}

TEST_F(HostStore, LeadingKeysGiveTheParentAndListsKeepTheOrderOfInsertion) {
    // No parent is passed here, so the keys place the disks: those with an enclosure key under the
    // enclosure, the direct disk under the channel.
    Insert(Disk(7));
    Insert(DirectDisk(7));
    Insert(Disk(2));
    EXPECT_THAT(Disks(Controller()), ElementsAre(7, 7, 2));
    EXPECT_THAT(Disks(Enclosure()), ElementsAre(7, 2));

    std::vector<u32> depths;
    for (const StoredObject& stored : WalkStore()) depths.push_back(stored.depth);
    // The walk goes depth first: controller, channel, enclosure, its disks 7 and 2, then the
    // direct disk. The list above keeps the order of insertion instead.
    EXPECT_THAT(depths, ElementsAre(0, 1, 2, 3, 3, 2));
}

TEST_F(HostStore, AListIsASnapshot) {
    Insert(Partitioned(1, {{kDrive, 3}}));
    SDOConfig** list = nullptr;
    u32 count = 0;
    ASSERT_EQ(RalListAssociatedObjects(nullptr, SS_OBJ_ARRAY_DISK, &list, &count), 0u);
    // Writes into a nested set of the listed copy; the store still has drive 3.
    Put(FirstPartition(list[0]), kDrive, 4);
    EXPECT_EQ(Get(FirstPartition(Stored(Disk(1)).get()), kDrive), 3u);

    EXPECT_EQ(RalDeleteObject(Channel().get(), RAL_DELETE_WITH_CHILDREN, nullptr), 0u);
    EXPECT_FALSE(Stored(Disk(1)));
    EXPECT_THAT(Disks(nullptr), IsEmpty());
    // The store has dropped the disk, but the list keeps its own copy until it is freed.
    EXPECT_EQ(Get(list[0], kSlot), 1u);
    RalListFree(list, count);
}

TEST_F(HostStore, PartitionsLinkDisksAndDrivesButDeletingFollowsParentsOnly) {
    Insert(Drive(0));
    // Its keys name just the controller, so the parent passed here is what puts drive 241 under
    // drive 0.
    Insert(Drive(241), Drive(0));
    Insert(Drive(1));
    Insert(Controller(1));
    Insert(Drive(1, 1));
    Insert(Partitioned(
        0,
        {{kType, SS_OBJ_PARTITION}, {kDrive, 241}, {SSPROP_PARENT_LOGICAL_DRIVE_NUMBER_U32, 0}}));
    Insert(Partitioned(1, {{kType, SS_OBJ_PARTITION}, {kDrive, 1}}));
    Insert(Partitioned(2, {{kType, SS_OBJ_FREE_PARTITION}, {kDrive, 1}}));

    // Disk 0's partition names drive 241 and its parent drive 0, so both drives find the disk.
    // From the disk's side only 241 is listed.
    EXPECT_THAT(Disks(Drive(0)), ElementsAre(0));
    EXPECT_THAT(Disks(Drive(241)), ElementsAre(0));
    // Disk 2 names drive 1 as well, but in a free partition, which makes no link. Drive 1 of
    // controller 1 has no disks, since links stay within a controller.
    EXPECT_THAT(Disks(Drive(1)), ElementsAre(1));
    EXPECT_THAT(Disks(Drive(1, 1)), IsEmpty());
    EXPECT_THAT(Drives(Disk(0)), ElementsAre(241));
    EXPECT_THAT(Drives(Disk(1)), ElementsAre(1));
    EXPECT_THAT(Listed(Drive(1, 1), SS_OBJ_CONTROLLER, kController), ElementsAre(1));

    // Drive 241 goes along as a child of drive 0. Disk 0 stays, because a partition links it to
    // the drives without making it their child.
    EXPECT_EQ(RalDeleteObject(Drive(0).get(), RAL_DELETE_WITH_CHILDREN, nullptr), 0u);
    EXPECT_THAT(Drives(Controller()), ElementsAre(1));
    EXPECT_THAT(Disks(Controller()), ElementsAre(0, 1, 2));
}

}  // namespace
}  // namespace standin::host_test
