/*
 * Runs the walk that stores virtual disks against a simulated controller and checks which objects
 * come out of it. A test builds a machine from JSON text, may alter it or make some requests fail,
 * runs the full discovery or a walk of the virtual disks, and then reads the store back. The early
 * tests cover refused requests, limits, controllers of other libraries and the spare policy. The
 * later ones follow the children stored for the spans of a RAID10, which must go when their span
 * has lost its disks and must stay when that is merely unknown.
 */
#include "sasmok/discovery/virtual_disk_walk.h"

#include "sasmok/core/store.h"
#include "sasmok/discovery/device_walk.h"
#include "sasmok/discovery/senders.h"
#include "sasmok/sasmok.h"
#include "standin/controllers/description.h"
#include "tests/support/internals_test.h"

namespace standin {
namespace {

using testing::Contains;
using testing::IsEmpty;
using testing::SizeIs;

// Publishes four objects: the RAID1 as number 0, the RAID10 as number 130, and one child for each
// of the two spans of the RAID10. The counts in the tests below start from these four.
constexpr char kTwoDrives[] = R"({"controllers": [{"enclosures": [{"drives": [{"count": 6}]}],
    "virtualDisks": [{"level": "RAID1", "drives": 2}, {"level": "RAID10", "drives": 4, "targetId": 130}]}]})";

// A RAID10 whose spans hold drives 0 and 1, and drives 2 to 7, as some firmware cuts one.
Machine UnevenSpans() {
    Machine machine = ParseMachineText(R"({"controllers": [{"model": "0x1F47",
        "enclosures": [{"drives": [{"count": 8}]}],
        "virtualDisks": [{"level": "RAID10", "drives": 8, "spans": 2, "targetId": 130}]}]})");
    Configuration& configuration = machine.controllers[0].configuration;
    // The parsed description supplies two arrays, and only their members are replaced here. The
    // logical drive goes on referring to the same arrays.
    configuration.arrays[0].members = {0, 1};
    configuration.arrays[1].members = {2, 3, 4, 5, 6, 7};
    MR_LD_PARAMETERS& params = configuration.logicalDrives[0].config.params;
    params.PRL = MR_PRL_RAID1E;
    // This is the length of the first span only, as the second has six drives. Multiplying it by
    // the two spans gives 4 and not 8, so it cannot serve to cut the member list.
    params.numDrives = 2;
    return machine;
}

class VirtualDiskWalk : public InternalsTest {
  protected:
    std::vector<Set> Published() { return rig.Objects(SS_OBJ_VIRTUAL_DISK); }

    void DestroyOrphans() { sasmok::DestroyOrphanChildLogicalDrives(HostSet(rig.Controller(0))); }

    // The number of the RAID10's child for that span.
    u32 SpanChild(u32 span) {
        // The parent must be 130, so this works only on machines whose RAID10 has that target. A
        // missing child fails the test without stopping it, and the caller goes on with 0, which
        // in kTwoDrives is the number of the RAID1.
        for (const Set& drive : Published()) {
            if (drive.U32(SSPROP_PARENT_LOGICAL_DRIVE_NUMBER_U32) == 130u &&
                drive.U32(SSPROP_SPAN_INDEX_U32) == span) {
                return drive.U32(SSPROP_LOGICAL_DRIVE_NUMBER_U32).value();
            }
        }
        ADD_FAILURE() << "no child for span " << span;
        return 0;
    }
};

// Each distribution command has one refusal code that still gives status 0 and all four objects.
// Code 3 comes back unchanged from those two commands but as 2050 from the allowed operations, and
// then nothing is published. The single walk must return the same status as the full one.
TEST_F(VirtualDiskWalk, OnlyAnEmptyOrPartialNameMapIsTolerated) {
    const struct {
        SL_COMMAND command;
        u32 refusal, status;
    } rows[] = {
        {SL_PD_DISTRIBUTION, 0x801C, 0},
        {SL_LD_DISTRIBUTION, 0x8019, 0},
        {SL_PD_DISTRIBUTION, 3, 3},
        {SL_LD_DISTRIBUTION, 3, 3},
        {SL_GET_ALL_LDS_ALLOWED_OPERATION, 3, 2050},
    };
    for (const auto& row : rows) {
        Initialize(kTwoDrives);
        Refuse(row.command, row.refusal);
        EXPECT_EQ(rig.Discover().status, row.status);
        EXPECT_EQ(sasmok::vdDiscoverSingle(0, 0), row.status);
        EXPECT_THAT(Published(), SizeIs(row.status == 0 ? 4 : 0));
    }
    // The machine has one controller, number 0, so number 7 is unknown to the walk.
    EXPECT_EQ(sasmok::vdDiscoverAll(7), 256u);
}

TEST_F(VirtualDiskWalk, AnUnreadableDriveIsDroppedByTheFullWalkAndShownByTheSingleOne) {
    Initialize(kTwoDrives);
    // Only target 0 is refused, so the RAID10 must come through untouched.
    Refuse(RequestMatch(SL_GET_LD_INFO).OnTarget(0), 3);
    EXPECT_EQ(rig.Discover().status, 0u);
    EXPECT_FALSE(rig.VirtualDisk(0, 0));
    // The RAID10 is still sdb although the drive before it is missing, so names do not come from
    // counting the published drives.
    EXPECT_THAT(rig.VirtualDisk(0, 130), HasProperties({{SSPROP_OS_DEVICE_NAME_STRING, "sdb"}}));
    EXPECT_THAT(rig.Alerts(), Contains(0x8D9));

    // The refusal is still in force. The single walk nevertheless succeeds and stores the drive
    // with state 0 and no methods, keeping the name that does not depend on the refused request.
    EXPECT_EQ(sasmok::vdDiscoverSingle(0, 0), 0u);
    EXPECT_THAT(rig.VirtualDisk(0, 0), HasProperties({{SSPROP_STATE_U64, 0},
                                                      {SSPROP_STATUS_U32, 1},
                                                      {SSPROP_CURRENT_METHOD_MASK_U32, 0},
                                                      {SSPROP_OS_DEVICE_NAME_STRING, "sda"}}));
}

// The list is indexed up to target 130, so 131 entries reach both drives and neither is queried by
// itself. With 130 entries the last index is 129 and one query is needed. With one entry or none,
// both drives are queried.
TEST_F(VirtualDiskWalk, AnExtendedListThatLacksADriveIsNotUsedForIt) {
    const struct {
        u32 entries;
        size_t driveQueries;
    } rows[] = {{131, 0}, {130, 1}, {1, 2}, {0, 2}};
    for (const auto& row : rows) {
        Machine machine = ParseMachineText(kTwoDrives);
        // Without this capability the reply would not be expected in the extended layout that the
        // test alters below.
        machine.controllers[0].info.adapterOperations2.supportExtLDAllowedOps = 1;
        Initialize(machine);
        AlterReply(SL_GET_ALL_LDS_ALLOWED_OPERATION, [&](Reply& reply) {
            reply.As<MR_LD_ALLOWED_OPS_LIST_EXT>().count = row.entries;
        });
        EXPECT_EQ(rig.Discover().status, 0u);
        // The queries are counted before the single walk, which could add its own.
        EXPECT_THAT(rig.Requests(MR_DCMD_LD_GET_ALLOWED_OPS), SizeIs(row.driveQueries));
        EXPECT_EQ(sasmok::vdDiscoverSingle(0, 130), 0u);
        // The mask is the same for every row, so it must not matter whether the list or the
        // separate query supplied it.
        EXPECT_EQ(rig.VirtualDisk(0, 130)[SSPROP_CURRENT_METHOD_MASK_U32], 0x01C807B0);
    }
}

// The targets run from 0 to 240. The last is left out before its details are requested, so the
// limit of 240 also saves the request.
TEST_F(VirtualDiskWalk, The241stDriveIsNotPublished) {
    Boot(R"({"controllers": [{"enclosures": [{"drives": [{}]}],
        "virtualDisks": [{"count": 241, "level": "RAID0", "members": [0], "size": "1 GiB"}]}]})");
    EXPECT_THAT(Published(), SizeIs(240));
    EXPECT_THAT(rig.Requests(RequestMatch(SL_GET_LD_INFO).OnTarget(240)), IsEmpty());
}

TEST_F(VirtualDiskWalk, AnAdapterIsNotAskedAndAnEmptyIntegratedControllerLooksLikeOne) {
    Boot(R"({"controllers": [{"library": "storelibir-3"}]})");
    // Drops the requests made while booting, so that anything recorded afterwards comes from the
    // walk.
    rig.Forget();
    EXPECT_EQ(sasmok::vdDiscoverAll(0x04000000), 0u);
    EXPECT_THAT(rig.Requests(), IsEmpty());

    for (const bool teb : {false, true}) {
        Machine machine =
            ParseMachineText(R"({"controllers": [{"library": "storelibir", "model": "0x1F07"}]})");
        machine.host.teb = teb;
        Boot(machine);
        // Plants the mask as exactly 1, so that bit 0x200 can only have come from the walk. It
        // appears when teb is off, giving 0x201, and the mask stays 0x1 when teb is on.
        rig.Plant(SS_OBJ_CONTROLLER, rig.Controller(0).With({{SSPROP_ATTRIBUTES_MASK_U32, 1}}));
        EXPECT_EQ(sasmok::vdDiscoverAll(0x01000000), 0u);
        EXPECT_EQ(rig.Controller(0)[SSPROP_ATTRIBUTES_MASK_U32], teb ? 0x1 : 0x201);
    }
}

TEST_F(VirtualDiskWalk, ThePolicyWaitsForTheSparesOfTheFirstDiscovery) {
    Initialize(R"({"controllers": [{"enclosures": [{"drives": [{"count": 3}]}],
        "virtualDisks": [{"level": "RAID1", "drives": 2, "spares": [2]}]}]})");
    sasmok::ProtectionPolicy policy{.EnableDHSPolicy = true};
    policy.ProtPolicyRAID[sasmok::POLICY_RAID1] = 1;
    policy.WarnlevelRAID[sasmok::POLICY_RAID1] = 3;
    // The policy is set before the first discovery, so that discovery already runs under it. It
    // must raise no alert, because the RAID1 has the one spare that the policy asks for.
    sasmok::cache->policy.Set(policy);
    rig.Discover();
    EXPECT_THAT(rig.Alerts(), IsEmpty());

    // Only the stored object goes, while the simulated controller still has the disk. The walk of
    // the virtual disks does not store it again, so the policy now finds a spare too few.
    sasmok::DeleteWithChildren(HostSet(rig.Disk(0, 2)));
    EXPECT_EQ(sasmok::vdDiscoverAll(0), 0u);
    rig.WaitUntilIdle();
    EXPECT_THAT(rig.Alerts(), SizeIs(1));
}

TEST_F(VirtualDiskWalk, ASpanChildGoesWhenItIsKnownToHaveNoDisks) {
    Boot(kTwoDrives);
    const Set keys{{SSPROP_GLOBAL_CONTROLLERNUM_U32, 0}};
    // Number 239 hangs under the controller and 240 under the RAID10. Neither has disks, but only
    // the second is a span child, so only the second may be deleted.
    rig.Plant(SS_OBJ_VIRTUAL_DISK, keys.With({{SSPROP_LOGICAL_DRIVE_NUMBER_U32, 239}}),
              rig.Controller(0));
    const Set orphan = keys.With({{SSPROP_LOGICAL_DRIVE_NUMBER_U32, 240}});
    rig.Plant(SS_OBJ_VIRTUAL_DISK, orphan, rig.VirtualDisk(0, 130));

    // While the store cannot be listed, no child is known to be empty. All six objects must stay:
    // the four of the machine and the two planted ones.
    FailCall(HostCall::List, ALWAYS, 1);
    DestroyOrphans();
    ClearFaults();
    EXPECT_THAT(Published(), SizeIs(6));

    // With listing working again, 240 goes and five objects are left. The real span children
    // survive because they have disks.
    DestroyOrphans();
    EXPECT_THAT(Published(), SizeIs(5));
    EXPECT_FALSE(rig.VirtualDisk(0, 240));

    // Puts the same orphan back to show that a full discovery removes it too, without a direct
    // call to the cleanup.
    rig.Plant(SS_OBJ_VIRTUAL_DISK, orphan, rig.VirtualDisk(0, 130));
    FailCall(HostCall::EmptyList);
    rig.Discover();
    ClearFaults();
    EXPECT_THAT(Published(), SizeIs(5));
    EXPECT_FALSE(rig.VirtualDisk(0, 240));
}

// A pulled member is kept as a removed placeholder, which holds none of its span's data.
TEST_F(VirtualDiskWalk, ASpanChildWhoseDisksAreAllPlaceholdersGoes) {
    // The RAID10 has four drives in two spans, so each child has two members. One placeholder
    // beside a present disk keeps the child, and only the second one removes it, which takes the
    // count from 4 to 3.
    Boot(kTwoDrives);
    std::vector<Set> children;
    for (const Set& drive : Published()) {
        if (drive.U32(SSPROP_PARENT_LOGICAL_DRIVE_NUMBER_U32) == 130u) children.push_back(drive);
    }
    ASSERT_THAT(children, SizeIs(2));
    const std::vector<Set> members = rig.Objects(SS_OBJ_ARRAY_DISK, children[0]);
    ASSERT_THAT(members, SizeIs(2));
    // Stores the disk again with all its properties and a new state, so that only the state
    // differs from before.
    const auto markRemoved = [&](const Set& disk) {
        rig.Plant(SS_OBJ_ARRAY_DISK, disk.With({{SSPROP_STATE_U64, u64{SS_STATE_REMOVED}}}));
    };

    markRemoved(members[0]);
    DestroyOrphans();
    EXPECT_THAT(Published(), SizeIs(4));

    markRemoved(members[1]);
    DestroyOrphans();
    EXPECT_THAT(Published(), SizeIs(3));
    EXPECT_FALSE(rig.VirtualDisk(0, children[0].U32(SSPROP_LOGICAL_DRIVE_NUMBER_U32).value()));
    EXPECT_TRUE(rig.VirtualDisk(0, children[1].U32(SSPROP_LOGICAL_DRIVE_NUMBER_U32).value()));
    EXPECT_TRUE(rig.VirtualDisk(0, 130));
}

// When the placeholders themselves go, their span child goes with them.
TEST_F(VirtualDiskWalk, DeletingTheLastPlaceholdersOfASpanDeletesItsChild) {
    Boot(kTwoDrives);
    const u32 firstChild = SpanChild(0);
    for (const Set& disk : rig.Objects(SS_OBJ_ARRAY_DISK, rig.VirtualDisk(0, firstChild))) {
        rig.Plant(SS_OBJ_ARRAY_DISK, disk.With({{SSPROP_STATE_U64, u64{SS_STATE_REMOVED}}}));
    }
    // The call is given the RAID10 and not the child, so the cleanup has to find the placeholders
    // below the spans by itself.
    EXPECT_EQ(sasmok::DeleteRemovedStateAdisks(HostSet(rig.VirtualDisk(0, 130)), false), 0u);
    EXPECT_FALSE(rig.VirtualDisk(0, firstChild));
    EXPECT_TRUE(rig.VirtualDisk(0, 130));
}

// The device walk has deleted the child of a span whose members were all pulled; a later walk of
// the virtual disks alone, after an event, must not bring it back. Nor does it keep one that the
// device walk has not come to yet.
TEST_F(VirtualDiskWalk, AWalkOfTheVirtualDisksBringsBackNoSpanThatLostAllItsMembers) {
    Boot(kTwoDrives);
    // Both numbers are read while the children exist, as SpanChild reports a failure once a child
    // is gone.
    const u32 lostChild = SpanChild(0);
    const u32 keptChild = SpanChild(1);
    for (const Set& disk : rig.Objects(SS_OBJ_ARRAY_DISK, rig.VirtualDisk(0, lostChild))) {
        ControllerHandle{0}.Pull(static_cast<u16>(disk.U32(SSPROP_DEVICEID_U32).value()));
    }
    // Removes the disks from the store by hand, as the device walk would. Their ids had to be read
    // from the stored objects first, for the pulls above.
    for (const Set& disk : rig.Objects(SS_OBJ_ARRAY_DISK, rig.VirtualDisk(0, lostChild))) {
        sasmok::DeleteWithChildren(HostSet(disk));
    }
    EXPECT_EQ(sasmok::vdDiscoverSingle(0, 130), 0u);
    EXPECT_FALSE(rig.VirtualDisk(0, lostChild));

    // Repeats the check after a real device walk, with the full and then the single walk, since
    // each of them could bring the child back.
    EXPECT_EQ(sasmok::pdDiscoverAll(0), 0u);
    EXPECT_EQ(sasmok::vdDiscoverAll(0), 0u);
    EXPECT_EQ(sasmok::vdDiscoverSingle(0, 130), 0u);
    EXPECT_FALSE(rig.VirtualDisk(0, lostChild));
    EXPECT_TRUE(rig.VirtualDisk(0, keptChild));
    EXPECT_TRUE(rig.VirtualDisk(0, 130));
}

// A new span's members are stored by the device walk that follows, so no disk lists it yet. Nor
// does a controller that cannot tell which spans it lost cost the walk a child.
TEST_F(VirtualDiskWalk, ASpanChildIsPublishedBeforeItsMembersAreStored) {
    for (const bool configUnread : {false, true}) {
        Boot(kTwoDrives);
        for (const Set& disk : rig.Objects(SS_OBJ_ARRAY_DISK))
            sasmok::DeleteWithChildren(HostSet(disk));
        for (const u32 span : {0u, 1u})
            sasmok::DeleteWithChildren(HostSet(rig.VirtualDisk(0, SpanChild(span))));
        // The RAID1 and the RAID10 are left, so the two objects that the walk adds must be the
        // span children.
        ASSERT_THAT(Published(), SizeIs(2));
        // With the configuration unread, the walk cannot tell whether a span lost its members.
        // That must not be taken for a loss, so both children are still expected.
        if (configUnread) Refuse(SL_READ_CONFIG, 3);

        EXPECT_EQ(sasmok::vdDiscoverAll(0), 0u);
        EXPECT_THAT(Published(), SizeIs(4));
    }
}

// A span of six that keeps two members keeps its child, and a span of two that keeps none loses it,
// though the members that the controller lists cannot be cut into halves by span.
TEST_F(VirtualDiskWalk, EachSpanOfUnevenLengthIsJudgedByItsOwnMembers) {
    Initialize(UnevenSpans());
    // Drives 2 and 3 remain in the second span. Cutting the list into halves would put 4 to 7 in
    // the second one and find it empty, so its child would wrongly go. The RAID10 and both
    // children make three.
    for (const u16 id : {4, 5, 6, 7}) ControllerHandle{0}.Pull(id);
    EXPECT_EQ(rig.Discover().status, 0u);
    EXPECT_THAT(Published(), SizeIs(3));

    Boot(UnevenSpans());
    const u32 lostChild = SpanChild(0);
    // Now the first span loses both its drives. A first half of 0 to 3 would still hold drives 2
    // and 3 and would wrongly keep the child.
    for (const u16 id : {0, 1}) {
        ControllerHandle{0}.Pull(id);
        sasmok::DeleteWithChildren(HostSet(rig.Disk(0, id)));
    }
    EXPECT_EQ(sasmok::pdDiscoverAll(0), 0u);
    // The child must already be gone here, or the walk below would not show that it stays away.
    ASSERT_FALSE(rig.VirtualDisk(0, lostChild));
    EXPECT_EQ(sasmok::vdDiscoverAll(0), 0u);
    EXPECT_FALSE(rig.VirtualDisk(0, lostChild));
    EXPECT_THAT(Published(), SizeIs(2));
}

}  // namespace
}  // namespace standin
