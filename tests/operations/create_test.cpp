/*
 * Sends the create command for a virtual disk to the plug-in, which talks to a simulated
 * controller, and checks three things: the records of the addition, the notifications to the host,
 * and the state left on the controller. A test starts a machine from a JSON text, builds a block
 * from the current disk sets, sends it and looks at the last addition. Refusals, changed arrays
 * and failing allocations are set up between the start and the command. The last test turns on the
 * simulator itself, because the others rely on it to reject bad records.
 */
#include "tests/operations/create_fixture.h"

namespace standin {
namespace {

using testing::_;
using testing::ElementsAre;
using testing::FieldsAre;
using testing::IsEmpty;
using testing::SizeIs;
using Numbers = std::vector<u32>;

constexpr mokcmds kCreate = mokcmds::MPCreate_VD;
// Drives 0 to 9, in one group of equal size, so a disk can be left out or repeated freely in the
// tables.
constexpr char kTenDrives[] = R"({"count": 10, "size": "100 GiB"})";
constexpr char kFirstGeneration[] = R"("model": "0x1F0C")";

// It takes the first 20 GiB of drives 0 to 2.
constexpr char kSmallRaid5[] =
    R"("virtualDisks": [{"level": "RAID5", "drives": 3, "size": "40 GiB"}])";

// Matches a span record by start, length and array reference, given in GiB and compared in sectors
// of 512 bytes. The fourth field is not checked.
auto Span(u64 startGiB, u64 gib, u16 arrayRef) {
    return FieldsAre(startGiB * BLOCKS_PER_GIB, gib * BLOCKS_PER_GIB, arrayRef, _);
}

class CreateVirtualDisk : public CreateFixture<PluginTest> {
  protected:
    // Reads the model of the firmware, not the store of the plug-in, so it shows whether an array
    // really grew. Parts of a GiB are dropped.
    u64 ArrayGiB() {
        return rig.controller(0).Model().configuration.arrays.at(0).blocks / BLOCKS_PER_GIB;
    }

    // As if its drives had been replaced by larger ones.
    void StartWithArrayOf(u64 gib, const std::string& keys = "") {
        // The keys are joined directly to the drive's, so they are empty or end in a comma.
        Start(MachineWith(kTenDrives, keys + kSmallRaid5));
        rig.controller(0).Change(
            [&](Controller& c) { c.configuration.arrays[0].blocks = gib * BLOCKS_PER_GIB; });
        // The change was made behind the plug-in's back. Discovering again brings the new array
        // size into the store before the disk sets are read from it.
        rig.Discover();
        rig.Forget();
    }
};

TEST_F(CreateVirtualDisk, SendsOneAdditionAndPublishesTheDrive) {
    Start(MachineWith(R"({"count": 4, "size": "100 GiB", "seqNum": 7}, {"size": "90 GiB"})",
                      R"("virtualDisks": [{"level": "RAID1", "drives": 2}])"));
    u32 flag = 0;
    // Each of the two data disks would get 25 GiB and 2'048 bytes. That is no whole stripe more,
    // so 25 GiB remain and the drive ends up with exactly 50 GiB.
    Block block = BlockFor(Level(SS_RAID5, 50 * GIB + 4096), Disks({3, 4, 2}));
    block.param1 = static_cast<void*>(&flag);
    EXPECT_EQ(rig.Send(kCreate, block), 0u);
    EXPECT_EQ(flag, 1u);

    std::vector<RecordedRequest> requests = rig.Requests();
    // Keeps the requests up to the distribution. What follows them is left open here.
    requests.erase(requests.begin() + 6, requests.end());
    EXPECT_THAT(requests, ElementsAre(Request(SL_READ_CONFIG), Request(SL_GET_PD_INFO, 3),
                                      Request(SL_GET_PD_INFO, 4), Request(SL_GET_PD_INFO, 2),
                                      Request(SL_ADD_CONFIG), Request(SL_LD_DISTRIBUTION)));
    const SentAddition sent = LastAddition();
    // The total of 576 bytes is made up of one array of 288, one drive of 256 and a head of 32.
    EXPECT_THAT(sent.head, FieldsAre(576, 1, 288, 1, 256, 0, 40, _));
    // The smallest member, the 90 GiB drive, sets the size of the array. Its reference is 1, as
    // the RAID1 uses 0.
    EXPECT_THAT(sent.arrays, ElementsAre(FieldsAre(90 * BLOCKS_PER_GIB, 3, 0, 1, _, _)));
    // The members stand in the order of the command, 3, 4, 2, and not by device id. Drive 4 has no
    // sequence number in the machine and reports 1.
    EXPECT_THAT(sent.arrays[0].pd[1], FieldsAre(FieldsAre(4, 1), 0x18, _));
    EXPECT_THAT(sent.arrays[0].pd[2], FieldsAre(FieldsAre(2, 7), 0x18, _));
    const MR_LD_PARAMETERS& p = sent.drive.params;
    EXPECT_THAT((Numbers{p.PRL, p.RLQ, p.SRL, p.stripeSize, p.numDrives, p.spanDepth, p.state,
                         p.initState, p.encryptionType, p.piType, p.isSSCD}),
                ElementsAre(5, 3, 0, 7, 3, 1, 3, 1, 0, 0, 0));
    EXPECT_THAT(sent.drive.span[0], Span(0, 25, 1));

    EXPECT_THAT(rig.Notifications(), ElementsAre(Completion(0, Set())));
    EXPECT_THAT(rig.VirtualDisk(0, 1), HasProperties({{SSPROP_NAME_STRING, "Virtual Disk1"},
                                                      {SSPROP_SIZE_U64, 50 * GIB},
                                                      {SSPROP_OS_DEVICE_NAME_STRING, "sdb"}}));
    EXPECT_EQ(rig.UnreturnedCommandSets(), 0u);
}

// What the settings leave out comes from the model. The stripe size is an exponent: 513 blocks
// become 9, for 2^9 = 512, and 7 stands for 128. Asking for protection information has an effect
// on 0x1F44 but none on 0x1F34.
TEST_F(CreateVirtualDisk, TheTemplateDecidesAndTheModelFillsIn) {
    const struct {
        const char* model;
        Set settings;
        u8 cachePolicy, diskCachePolicy, stripeSize, piType;
    } rows[] = {
        {"0x1F47", {}, 0x05, 0, 7, 0},
        {"0x1F34", {{SSPROP_READ_POLICY_U32, 1}, {SSPROP_VD_PI_ENABLE_U32, 1}}, 0x0D, 0, 7, 0},
        {"0x1F44", {{SSPROP_WRITE_POLICY_U32, 1}, {SSPROP_VD_PI_ENABLE_U32, 1}}, 0, 0, 7, 8},
        {"0x1F44", {{SSPROP_READ_POLICY_U32, 8}, {SSPROP_WRITE_POLICY_U32, 0x20}}, 0x1D, 0, 7, 0},
        {"0x1F47", {{SSPROP_READ_POLICY_U32, 0x10}, {SSPROP_WRITE_POLICY_U32, 8}}, 0, 0, 7, 0},
        {"0x1F44", {{SSPROP_DISK_CACHE_POLICY_U32, 6}, {SSPROP_STRIPE_SIZE_U32, 513}}, 0, 2, 9, 0},
        {"0x1F44", {{SSPROP_DISK_CACHE_POLICY_U32, 2}, {SSPROP_SSD_CACHE_VD_U32, 1}}, 0, 1, 7, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(&row - rows);
        Start(
            MachineWith(R"({"piEligible": true})", std::string(R"("model": ")") + row.model + '"'));
        EXPECT_EQ(Create(Level(SS_RAID0).With(row.settings), {0}), 0u);
        const MR_LD_CONFIG drive = LastAddition().drive;
        EXPECT_THAT(
            (Numbers{drive.properties.defaultCachePolicy, drive.properties.diskCachePolicy,
                     drive.params.stripeSize, drive.params.piType, drive.params.isSSCD}),
            ElementsAre(row.cachePolicy, row.diskCachePolicy, row.stripeSize, row.piType, 0));
    }
}

TEST_F(CreateVirtualDisk, ALongNameIsCutAndASecureDriveSecuresItsDisks) {
    Start(MachineWith(R"({"security": {"fdeCapable": true}})",
                      R"("security": {"binding": "local"})"));
    const Set settings{{SSPROP_NAME_STRING, "0123456789abcdefgh"}, {SSPROP_SECURE_FLAG_U32, 1}};
    EXPECT_EQ(Create(Level(SS_RAID0).With(settings), {0}), 0u);
    // Fifteen characters remain of eighteen, which leaves the sixteenth byte for the terminating
    // zero.
    EXPECT_STREQ(LastAddition().drive.properties.name, "0123456789abcde");
    EXPECT_EQ(LastAddition().drive.params.encryptionType, 1);
    EXPECT_TRUE(rig.controller(0).Model().drives[0].security.secured);
}

TEST_F(CreateVirtualDisk, ADefaultStripeOfZeroCountsAsNone) {
    Start(MachineWith(kTenDrives));
    // The mask 0x200 has bit 9 set and gives 9. A mask of 0 has no bit to take and falls back to
    // 7, not to a stripe of one block.
    for (const auto& [mask, stripeSize] : {std::pair(0x200, 9), std::pair(0, 7)}) {
        Block block = BlockFor(Level(SS_RAID0), Disks({0}));
        block.param4 = rig.Controller(0).With({{SSPROP_DEFAULT_STRIPE_SIZE_MASK_U32, mask}});
        EXPECT_EQ(rig.Send(kCreate, block), 0u);
        EXPECT_EQ(LastAddition().drive.params.stripeSize, stripeSize);
    }
}

// The ids 0, 2, 238 and 239 are in use. Counting up finds 1, counting down from 239 finds 237, and
// the name follows the id unless the personality leaves it empty.
TEST_F(CreateVirtualDisk, TakesTheFirstFreeTargetIdFromEitherEnd) {
    const struct {
        Set controller;
        u8 targetId;
        const char* name;
    } rows[] = {
        {{}, 1, "Virtual Disk1"},
        {{{SSPROP_CONTROLLER_MODEL_U32, 0x1AE0}}, 0xED, "Virtual Disk237"},
        {{{SSPROP_CTRL_PERSONALITY_U32, 8}}, 0xED, ""},
    };
    for (const auto& row : rows) {
        Start(MachineWith(kTenDrives, R"("virtualDisks": [{"level": "RAID0", "drives": 1},
            {"level": "RAID0", "drives": 1, "targetId": 2},
            {"level": "RAID0", "drives": 1, "targetId": 238, "count": 2}])"));
        Block block = BlockFor(Level(SS_RAID0), Disks({9}));
        // Only the set in the command changes, not the machine, so the direction is taken from
        // what the host passes in.
        block.param4 = rig.Controller(0).With(row.controller);
        EXPECT_EQ(rig.Send(kCreate, block), 0u);
        EXPECT_EQ(LastAddition().drive.properties.ldRef.targetId, row.targetId);
        EXPECT_STREQ(LastAddition().drive.properties.name, row.name);
    }
}

TEST_F(CreateVirtualDisk, FailsWhenEveryTargetIdIsInUse) {
    // The limit depends on the model: 256 ids in one case and 240, from 0 to 239, in the other.
    // With exactly that many drives no id is left.
    for (const auto& [model, taken] : {std::pair(0x1F47, 256), std::pair(0x1AE0, 240)}) {
        Start(MachineWith(kTenDrives));
        Block block = BlockFor(Level(SS_RAID0), Disks({0}));
        block.param4 = rig.Controller(0).With({{SSPROP_CONTROLLER_MODEL_U32, model}});
        std::vector<LogicalDrive> drives(taken);
        for (int id = 0; id < taken; ++id) drives[id].config.properties.ldRef.targetId = id;
        rig.controller(0).Change([&](Controller& c) { c.configuration.logicalDrives = drives; });
        ExpectRefusedWithoutAdd(kCreate, block, 2130);
    }
}

TEST_F(CreateVirtualDisk, ARaid10FollowsTheSpanListsUnlessItWasOfferedInEvenSpans) {
    const Set uneven = Level(SS_RAID10, 50 * GIB)
                           .With({{SSPROP_SPANCOUNT_LIST_U32, Numbers{2}},
                                  {SSPROP_SPANLENGTH_LIST_U32, Numbers{4, 6}}});
    Start(MachineWith(kTenDrives));
    EXPECT_EQ(Create(uneven, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), 0u);
    const SentAddition sent = LastAddition();
    // numDrives in the drive record is the length of the first span, 4. The second array has 6 and
    // starts with the fifth disk of the command.
    EXPECT_THAT((Numbers{sent.drive.params.PRL, sent.drive.params.numDrives,
                         sent.arrays[1].numDrives, sent.arrays[1].pd[0].ref.deviceId}),
                ElementsAre(0x11, 4, 6, 4));
    EXPECT_THAT(sent.drive.span[0], Span(0, 10, 0));
    EXPECT_THAT(sent.drive.span[1], Span(0, 10, 1));

    // On its arrays, a second one needs no lists.
    EXPECT_EQ(Create(Level(SS_RAID10, 25 * GIB), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), 0u);
    // The 25 GiB are again shared by five data disks, 5 GiB each behind the first 10, so the spans
    // were taken from the arrays.
    EXPECT_THAT(LastAddition().drive.span[1], Span(10, 5, 1));

    // The first set still carries the lists for ten disks, yet six are accepted, so the status
    // flag puts the lists aside. Both ways give three pairs.
    for (const Set& paired : {uneven.With({{SSPROP_RAID10_IM_STATUS_U8, 1}}),
                              Level(SS_RAID10).With({{SSPROP_SPAN_LENGTH_U32, 2}})}) {
        Start(MachineWith(kTenDrives));
        EXPECT_EQ(Create(paired, {0, 1, 2, 3, 4, 5}), 0u);
        EXPECT_EQ(LastAddition().drive.params.PRL, 1);
        EXPECT_THAT(LastAddition().arrays, SizeIs(3));
    }
}

TEST_F(CreateVirtualDisk, TheFirstGenerationIsNotAskedAboutDisksAndGivesSpansWholeDisks) {
    Start(MachineWith(R"({"count": 2, "size": "100 GiB"}, {"count": 2, "size": "80 GiB"})",
                      kFirstGeneration));
    EXPECT_EQ(Create(Level(SS_RAID10), {0, 1, 2, 3}), 0u);
    // The addition follows the first request directly, with no disk read between them. The
    // sequence number therefore stays 0 below.
    EXPECT_THAT(rig.Requests()[1], Request(SL_ADD_CONFIG));
    const SentAddition sent = LastAddition();
    EXPECT_EQ(sent.drive.params.SRL, 3);
    EXPECT_EQ(sent.arrays[0].pd[0].ref.seqNum, 0);
    // The request was for 1 GiB. Both spans take 80 GiB, the size of the smaller pair, because
    // spans of one drive have to be equal.
    EXPECT_THAT(sent.drive.span[0], Span(0, 80, 0));
    EXPECT_THAT(sent.drive.span[1], Span(0, 80, 1));
}

TEST_F(CreateVirtualDisk, CountsInLargeSectorsEvenWhenNoDiskCanBeRead) {
    Start(MachineWith(R"({"count": 2, "size": "100 GiB", "blockSize": 4096})"));
    EXPECT_EQ(Create(Level(SS_RAID1, 10 * GIB), {0, 1}), 0u);
    // 100 GiB in sectors of 4'096 bytes. Counting in 512 would give eight times as many.
    EXPECT_EQ(LastAddition().arrays[0].size, 26'214'400u);
    // The refused reading must not bring the count back to sectors of 512. The new span starts
    // after 10 GiB and holds 5 GiB, both in large sectors.
    rig.controller(0).Refuse(SL_GET_PD_INFO, 3, 1);
    EXPECT_EQ(Create(Level(SS_RAID1, 5 * GIB), {0, 1}), 0u);
    EXPECT_THAT(LastAddition().drive.span[0], FieldsAre(2'621'440, 1'310'720, 0, _));
    EXPECT_EQ(rig.VirtualDisk(0, 1)[SSPROP_SIZE_U64], 5 * GIB);
}

TEST_F(CreateVirtualDisk, AnImpossibleLayoutSendsNoAddition) {
    Start(MachineWith(kTenDrives, kSmallRaid5));
    // The count list holds a single number, so a table row can let it disagree with the lengths,
    // as with three spans and two lengths.
    const auto lists = [](u32 count, const Numbers& lengths) {
        return Level(SS_RAID10).With(
            {{SSPROP_SPANCOUNT_LIST_U32, Numbers{count}}, {SSPROP_SPANLENGTH_LIST_U32, lengths}});
    };
    const std::pair<Set, Numbers> rows[] = {
        {Level(SS_RAID0), {}},
        {Level(SS_RAID1), {3, 3}},
        {Level(SS_RAID6), {3, 4, 5}},
        {Level(0x8), {3, 4}},
        {Level(SS_RAID10), {3, 4, 5, 6}},
        {lists(2, {2, 2}), {3, 4, 5, 6, 7}},
        {lists(2, {2, 4}), {3, 4, 5, 6}},
        {lists(3, {2, 2}), {3, 4, 5, 6}},
        {lists(2, {2, 258}), {3, 4, 5, 6}},
        {Level(SS_RAID1, 100 * GIB + 512), {3, 4}},
        {Level(SS_RAID1, ~u64{0}), {3, 4}},
        {Level(SS_RAID5, 161 * GIB), {0, 1, 2}},  // the array would hold it, its rest does not
        {Level(SS_RAID1), {0, 1}},                // a part of an array
        {Level(SS_RAID5), {0, 1, 3}},
        {Level(SS_RAID50), {0, 1, 2, 3, 4, 5}},
    };
    // One machine serves all rows, since each refusal is also checked to have left the
    // configuration and the store as they were.
    for (const auto& row : rows) {
        SCOPED_TRACE(&row - rows);
        ExpectRefusedWithoutAdd(kCreate, BlockFor(row.first, Disks(row.second)));
    }
}

TEST_F(CreateVirtualDisk, DisksThatTheHostSawEarlierNeverLeadOntoOtherData) {
    Start(MachineWith(kTenDrives, kSmallRaid5));
    // Built while 80 GiB of each disk are still free. It goes on saying so in the later steps,
    // whatever has happened to the array.
    const Block stale = BlockFor(Level(SS_RAID5), Disks({0, 1, 2}));
    ASSERT_EQ(Create(Level(SS_RAID5, 160 * GIB), {0, 1, 2}), 0u);
    EXPECT_THAT(LastAddition().drive.span[0], Span(20, 80, 0));
    // The old sets would put the drive at 20 GiB, where the second one now lies. The refusal shows
    // that the place is looked up in the current configuration.
    ExpectRefusedWithoutAdd(kCreate, stale);
    ExpectRefusedWithoutAdd(kCreate, BlockFor(Level(SS_RAID5), Disks({0, 1, 2})));  // now full

    // The array has gone, and then its reference has been used again.
    rig.controller(0).Change([](Controller& c) { c.configuration = {}; });
    ExpectRefusedWithoutAdd(kCreate, stale);
    // Disks 3 to 5 now own the reference that the old sets name for disks 0 to 2. Going by the
    // reference alone would put the drive on foreign disks.
    ASSERT_EQ(Create(Level(SS_RAID5), {3, 4, 5}), 0u);
    ExpectRefusedWithoutAdd(kCreate, stale);
}

TEST_F(CreateVirtualDisk, AnArrayGrowsToItsDisksOnlyForADriveThatThenFits) {
    for (const char* model : {"", R"("model": "0x1F0C",)"}) {
        StartWithArrayOf(50, model);
        // Two data disks would need 81 GiB each, and even a grown array has just 100 - 20 = 80
        // free. The array must stay at 50, which the comparison of the configuration proves.
        ExpectRefusedWithoutAdd(kCreate, BlockFor(Level(SS_RAID5, 162 * GIB), Disks({0, 1, 2})));
        // 80 GiB for each disk do not fit into the 30 that are free at first, but do fit after
        // growth.
        EXPECT_EQ(Create(Level(SS_RAID5, 160 * GIB), {0, 1, 2}), 0u);
        EXPECT_EQ(ArrayGiB(), 100u);
        EXPECT_THAT(LastAddition().drive.span[0], Span(20, 80, 0));
    }
}

TEST_F(CreateVirtualDisk, AnArrayThatCannotGrowOffersWhatItHas) {
    for (const RequestMatch& failing :
         {RequestMatch(SL_RESIZE_ARRAY), RequestMatch(SL_GET_PD_INFO).OnTarget(2)}) {
        StartWithArrayOf(50);
        rig.controller(0).Refuse(failing, 3);
        // Without growth each disk has 50 - 20 = 30 GiB left, so 62 GiB, 31 for each, is too much
        // and 60 fits exactly.
        ExpectRefusedWithoutAdd(kCreate, BlockFor(Level(SS_RAID5, 62 * GIB), Disks({0, 1, 2})));
        // Works even with disk 2 unreadable: a drive on an existing array can do without the
        // sequence numbers of its disks.
        EXPECT_EQ(Create(Level(SS_RAID5, 60 * GIB), {0, 1, 2}), 0u);
        EXPECT_EQ(ArrayGiB(), 50u);
    }
}

// The first pair could hold 100 GiB, but its array is kept at the 80 of the second. After 10 GiB
// for the first drive, the other one gets 70 on both arrays, which uses them up.
TEST_F(CreateVirtualDisk, TheArraysOfOneDriveStayEquallyLarge) {
    Start(MachineWith(R"({"count": 2, "size": "100 GiB"}, {"count": 2, "size": "80 GiB"})",
                      R"("model": "0x1F34")"));
    EXPECT_EQ(Create(Level(SS_RAID10, 20 * GIB), {0, 1, 2, 3}), 0u);
    EXPECT_EQ(Create(Level(SS_RAID10, 140 * GIB), {0, 1, 2, 3}), 0u);
    EXPECT_EQ(ArrayGiB(), 80u);
    EXPECT_THAT(LastAddition().drive.span[0], Span(10, 70, 0));
    EXPECT_THAT(LastAddition().drive.span[1], Span(10, 70, 1));
}

TEST_F(CreateVirtualDisk, AnArrayNeverShrinks) {
    StartWithArrayOf(100);
    // The smallest disk is now below the array's 100 GiB. Fitting the array to it would cut into
    // space that may be in use.
    rig.controller(0).Change([](Controller& c) { c.drives[1].size = 99 * GIB; });
    EXPECT_EQ(Create(Level(SS_RAID5), {0, 1, 2}), 0u);
    EXPECT_THAT(rig.Requests(SL_RESIZE_ARRAY), IsEmpty());
}

TEST_F(CreateVirtualDisk, ARefusalOfTheControllerHasItsStatus) {
    const struct {
        SL_COMMAND command;
        u32 refusal, status;
    } rows[] = {{SL_READ_CONFIG, 26, 2114},
                {SL_GET_PD_INFO, 3, 2114},  // the add then lacks its sequence numbers
                {SL_ADD_CONFIG, 26, 2130},
                {SL_ADD_CONFIG, 29, 2115},
                {SL_ADD_CONFIG, 4, 2114}};
    Start(MachineWith(kTenDrives));
    for (const mokcmds command : {kCreate, mokcmds::MPCreate_EC}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(&row - rows);
            // Each time, the fixture reads the configuration once before the plug-in does.
            const bool isRead = row.command == SL_READ_CONFIG;
            // For the reading of the configuration one call is let through, the fixture's, and the
            // next one is refused, the plug-in's. The fixture's second reading after the command
            // must succeed again.
            rig.controller(0).Refuse(row.command, row.refusal, isRead ? 1 : EVERY_TIME, isRead);
            ExpectRefused(command, BlockFor(Level(SS_RAID1), Disks({0, 1})), row.status);
            // The machine is not started anew for a row, so a refusal that lasts would spill into
            // the next one.
            ClearInterference();
        }
    }
}

TEST_F(CreateVirtualDisk, WaitsBrieflyForTheDeviceAndNamesTheDriveForItsSpares) {
    // Only 0x801C is worth waiting for: one refusal costs 15 ms and then succeeds, two cost 30 ms
    // and end in an error. Any other refusal fails at once, without a wait.
    const struct {
        u32 refusal, times, disk, status, milliseconds;
        bool rediscovered;
    } rows[] = {{0x801C, 1, 0, 0, 15, true},
                {0x801C, 2, 0, 2237, 30, false},
                {0x801C, 2, 1, 2248, 30, true},
                {3, 1, 0, 2237, 0, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(&row - rows);
        Start(MachineWith(R"({}, {"powerState": 1}, {})"));
        rig.controller(0).Refuse(SL_LD_DISTRIBUTION, row.refusal, row.times);
        const Duration before = Uptime();
        const Set spares{{SSPROP_DEDICATED_HOTSPARE_LIST, {Disks({2}), SDO_TYPE_U32_ARRAY}}};
        // The drive exists on the controller in every row. The status tells whether it could be
        // announced, and 2248 belongs to the disk with a power state of 1.
        EXPECT_EQ(Create(Level(SS_RAID0).With(spares), {row.disk}), row.status);
        EXPECT_EQ(Uptime() - before, Duration(row.milliseconds));

        // A drive that was found again is described to the host together with the spares it asked
        // for, so that these can be assigned. Otherwise the completion is bare.
        const Set result = spares.With({{SSPROP_GLOBAL_CONTROLLERNUM_U32, 0},
                                        {SSPROP_OBJECT_TYPE_U32, 0x305},
                                        {SSPROP_LOGICAL_DRIVE_NUMBER_U32, 0},
                                        {SSPROP_NEXUS_LIST_U32, Numbers{0x6018, 0x6035}},
                                        {SSPROP_LAST_ERROR_STATUS_U32, row.status}});
        EXPECT_THAT(rig.Notifications(),
                    ElementsAre(Completion(row.status, row.rediscovered ? result : Set())));
        EXPECT_EQ(static_cast<bool>(rig.VirtualDisk(0, 0)), row.rediscovered);
    }
}

TEST_F(CreateVirtualDisk, ACommandThatDoesNotNameItsDisksSendsNothing) {
    Start(MachineWith(kTenDrives));
    const Set disk = rig.Disk(0, 1);
    // Each entry spoils one part of a valid block: a missing parameter, settings without a
    // controller number, a controller or disk that does not match, or a repeated disk.
    const std::function<void(Block&)> faults[] = {
        [](Block& b) { b.param0 = nullptr; },
        [](Block& b) { b.param0 = std::vector<Set>(); },
        [](Block& b) { b.param0 = PointerTo(Level(SS_RAID0)); },
        [](Block& b) { b.param1 = nullptr; },
        [](Block& b) { b.param2 = nullptr; },
        [](Block& b) { b.param3 = nullptr; },
        [](Block& b) { b.param4 = nullptr; },
        [](Block& b) {
            b.param4 = Set{{SSPROP_CONTROLLERNUM_U32, 1}};
        },
        [&](Block& b) { b.param2 = PointerTo(disk.Without({SSPROP_DEVICEID_U32})); },
        [&](Block& b) {
            // The low 16 bits are 1, the id of a real disk. Cutting the number to the width of a
            // device id would pick that disk.
            b.param2 = PointerTo(disk.With({{SSPROP_DEVICEID_U32, 0x10001}}));
        },
        [&](Block& b) {
            b.param2 = PointerTo(disk.With({{SSPROP_CONTROLLERNUM_U32, 1}}));
        },
        [&](Block& b) {
            b = BlockFor(Level(SS_RAID0), {disk, disk});
        },
    };
    for (const mokcmds command : {kCreate, mokcmds::MPCreate_EC}) {
        for (const auto& spoil : faults) {
            // Built afresh for each fault, so that no two faults add up.
            Block block = BlockFor(Level(SS_RAID0), {disk});
            spoil(block);
            EXPECT_EQ(rig.Send(command, block), 2114u) << &spoil - faults;
            EXPECT_THAT(rig.TakeNotifications(), ElementsAre(Completion(2114)));
        }
    }
    // Checked once at the end, for all faults and both commands: none of them got as far as the
    // controller.
    EXPECT_THAT(rig.Requests(), IsEmpty());
}

TEST_F(CreateVirtualDisk, ALackOfMemoryFailsItOnlyWhileNothingHasBeenCreated) {
    // Fails the first allocation, then the second, and so on, until a run gets by without reaching
    // the failing one. A new machine each time keeps the runs independent.
    for (u64 nth = 1;; ++nth) {
        Start(MachineWith("{}"));
        // The distribution is refused as well, so a drive that was created ends in 2237 and can be
        // told from a failure before the addition, 2114.
        rig.controller(0).Refuse(SL_LD_DISTRIBUTION, 3);
        const Block block = BlockFor(Level(SS_RAID0), Disks({0}));
        // Counting starts here, after the machine and the block were built, so only allocations
        // made from the command on are hit.
        ClearFaults();
        FailAllocation(nth);
        const u32 status = rig.Send(kCreate, block);
        const bool failed = FaultsInjected() != 0;
        const bool created = !rig.controller(0).Model().configuration.logicalDrives.empty();
        // Unless the outcome could not be posted at all, which leaves the command set to the host.
        const bool kept = rig.UnreturnedCommandSets() != 0;
        EXPECT_EQ(status, kept ? 0xFFFFFFFF : created ? 2237u : 2114u) << nth;
        // An ASSERT, because going on after something was left behind would spoil the later
        // rounds.
        ASSERT_EQ(rig.Leftovers(), "") << nth;
        // Stands after the checks so that the run without a fault is judged too.
        if (!failed) break;
    }
}

// The tests above would prove little against a simulator that took anything.
TEST_F(CreateVirtualDisk, TheSimulatedFirmwareRefusesAFaultyAddition) {
    Start(MachineWith(kTenDrives, kSmallRaid5));
    // Both additions are recorded but refused, so the records are complete and the controller is
    // still as it was. They can then be sent again by hand, spoiled or not.
    rig.controller(0).Refuse(SL_ADD_CONFIG, 3, 2);
    Create(Level(SS_RAID5), {0, 1, 2});
    const SentAddition onOld = LastAddition();
    Create(Level(SS_RAID5), {3, 4, 5});
    const SentAddition onNew = LastAddition();

    // The last row changes nothing and has to succeed. It stays at the end because it really adds
    // a drive, after which the rows before it would meet another configuration.
    const struct {
        const SentAddition& base;
        void (*spoil)(SentAddition&);
        u32 status;
    } rows[] = {
        {onNew, [](SentAddition& a) { ++a.head.size; }, 0x8002},
        {onNew, [](SentAddition& a) { a.arrays[0].pd[1].ref.seqNum = 0; }, 4},
        {onNew, [](SentAddition& a) { a.arrays[0].pd[1].ref.deviceId = 3; }, 3},
        {onNew, [](SentAddition& a) { a.arrays[0].pd[1].ref.deviceId = 0; }, 50},
        {onNew, [](SentAddition& a) { a.arrays[0].pd[1].ref.deviceId = 99; }, 12},
        {onNew, [](SentAddition& a) { ++a.arrays[0].size; }, 13},
        {onNew, [](SentAddition& a) { a.drive.params.PRL = 1, a.drive.params.RLQ = 0; }, 3},
        {onNew, [](SentAddition& a) { a.drive.params.encryptionType = 1; }, 76},
        {onNew, [](SentAddition& a) { a.drive.properties.ldRef.targetId = 0; }, 3},
        {onNew, [](SentAddition& a) { a.drive.span[0].startBlock = ~u64{0}; }, 3},
        {onNew, [](SentAddition& a) { a.drive.span[0].arrayRef = 0; }, 3},
        {onOld, [](SentAddition& a) { --a.drive.span[0].startBlock; }, 3},
        {onOld, [](SentAddition& a) { --a.arrays[0].size; }, 3},
        {onOld, [](SentAddition&) {}, 0},
    };
    for (const auto& row : rows) {
        // A copy, as several rows share the same base.
        SentAddition addition = row.base;
        row.spoil(addition);
        // Lays the records out as they are sent, for exactly one array, in the order head, array,
        // drive.
        struct {
            MR_CONFIG_DATA head;
            MR_ARRAY array;
            MR_LD_CONFIG drive;
        } data{addition.head, addition.arrays[0], addition.drive};
        SL_LIB_CMD_PARAM_T request{.cmdType = 4, .cmd = 1, .dataSize = sizeof data, .pData = &data};
        EXPECT_EQ(ProcessRequest(Library::Storelib, &request), row.status) << &row - rows;
    }

    // The RAID5 of the machine and the one added by the last row make two drives, so the limit is
    // reached.
    rig.controller(0).Change([](Controller& c) { c.info.maxLDs = 2; });
    EXPECT_EQ(Create(Level(SS_RAID0), {9}), 2130u);
    // The limit is still 2, yet the status changes from 2130 to 2115: a running reconstruction is
    // reported ahead of the full controller.
    rig.controller(0).Change(
        [](Controller& c) { c.configuration.logicalDrives[0].progress.active.recon = 1; });
    EXPECT_EQ(Create(Level(SS_RAID0), {9}), 2115u);
}

}  // namespace
}  // namespace standin
