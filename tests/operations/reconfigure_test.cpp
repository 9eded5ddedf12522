/*
 * Tests the command that changes a virtual disk in place: to another level, onto more disks, into
 * more room, or, for a cache, onto other disks. Each test boots a machine, sends the command
 * through the fixture's Send and compares the reconstruction requests as short texts. A
 * reconstruction is only started by the command, so tests that need the final size call Completed,
 * which finishes it in the model and rediscovers. Two derived fixtures repeat the work on a second
 * controller and on a cache.
 */
#include <sstream>

#include "standin/controllers/firmware/requests.h"
#include "standin/controllers/model/reconstruction.h"
#include "tests/support/reconfiguration_test.h"

namespace standin {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;

Set ToLevel(u32 level) { return {{SSPROP_RAIDLEVEL_U32, level}}; }
Set ByPercent(u32 percent) {
    return {{SSPROP_VD_OCE_POSSIBLE, 1}, {SSPROP_OCE_EXPANSION_U32, percent}};
}

class Reconfigure : public ReconfigurationTest {
  protected:
    // A failure is told by its completion alone.
    u32 Send(const Block& block) {
        rig.Forget();
        const u32 status = rig.Send(mokcmds::ReConfig_VD, block);
        // A success may bring other notifications along, so only its completion is counted. After
        // a failure nothing else may be there.
        if (status == 0) {
            EXPECT_THAT(rig.Notifications(), Contains(Completion(0)).Times(1));
        } else {
            EXPECT_THAT(rig.Notifications(), ElementsAre(Completion(status)));
        }
        EXPECT_EQ(rig.UnreturnedCommandSets(), 0u);
        return status;
    }

    u32 Send(const std::vector<Set>& requested, const Set& wishes = {}) {
        return Send(BlockFor(requested, wishes));
    }

    // "operation, level, percentage: device ids" of each request.
    std::vector<std::string> Sent() {
        std::vector<std::string> sent;
        for (const RecordedRequest& request : rig.Requests(SL_START_RECONSTRUCTION)) {
            const auto record = Received<MR_RECON>(request.sent);
            // The unary plus turns the record's small integers into int, since a byte-sized one
            // would be printed as a character.
            std::ostringstream text;
            text << "op " << +record.operation << " level " << +record.newRaidLevel << ' '
                 << +record.expansionPercent << "%:";
            for (u32 i = 0; i < record.newPdCount; ++i) text << ' ' << record.newPd[i].deviceId;
            sent.push_back(text.str());
        }
        return sent;
    }

    Set Completed() {
        rig.controller(0).Change([](Controller& model) { CompleteReconstruction(model, 0); });
        rig.Discover();
        return rig.VirtualDisk(0, 0);
    }

    std::vector<u16> Members() {
        const Configuration configuration = rig.controller(0).Model().configuration;
        return MembersOf(configuration, configuration.logicalDrives.at(0));
    }

    void ReplaceDisksBy(const std::vector<u64>& gigabytes) {
        rig.controller(0).Change([&](Controller& model) {
            for (u32 id = 0; id < gigabytes.size(); ++id) {
                FindDrive(model, id)->size = gigabytes[id] * GIGABYTE;
            }
        });
    }
};

TEST_F(Reconfigure, MigratesAndAddsDisks) {
    // Here disks counts all the disks requested, while the request text names just the added ones:
    // RAID5 on 0 to 2 with five requested adds 3 and 4. The sizes rest on 600 GB disks, so RAID6
    // on five gives three times 600.
    const struct {
        const char* from;
        u32 members;
        u32 disks;
        u32 to;
        const char* request;
        u64 gigabytes;
    } cases[] = {
        {"RAID0", 1, 2, SS_RAID1, "op 1 level 1 0%: 1", 600},
        {"RAID1", 2, 2, SS_RAID0, "op 0 level 0 0%:", 1200},
        {"RAID5", 3, 5, SS_RAID6, "op 1 level 6 0%: 3 4", 1800},
        {"RAID6", 4, 4, SS_RAID5, "op 0 level 5 0%:", 1800},
        {"RAID10", 4, 6, SS_RAID10, "op 1 level 17 0%: 4 5", 1800},
    };
    for (const auto& [from, members, disks, to, request, gigabytes] : cases) {
        SCOPED_TRACE(from);
        BootLevel(from, members);
        ASSERT_EQ(Send(FirstDisks(disks), ToLevel(to)), 0u);
        EXPECT_THAT(Sent(), ElementsAre(request));
        EXPECT_TRUE(rig.Logged("method 2063, status 0"));
        EXPECT_EQ(rig.VirtualDisk(0, 0)[SSPROP_STATE_U64], SS_STATE_RECONSTRUCTING);
        EXPECT_THAT(Completed(), HasProperties({{SSPROP_STATE_U64, SS_STATE_READY},
                                                {SSPROP_RAIDLEVEL_U32, to},
                                                {SSPROP_SIZE_U64, gigabytes * GIGABYTE}}));
    }
}

TEST_F(Reconfigure, KeepsItsLevelAndLeavesItsSpareASpare) {
    // Disk 3 is the spare. Whether or not the host lists it, only 4 and 5 may be added.
    for (const std::vector<u32>& requested :
         {std::vector<u32>{0, 1, 2, 4, 5}, {0, 1, 2, 3, 4, 5}}) {
        BootLevel("RAID5", 3, R"(, "spares": [3])");
        EXPECT_EQ(Send(Disks(requested)), 0u);
        EXPECT_THAT(Sent(), ElementsAre("op 1 level 5 0%: 4 5"));
    }
}

TEST_F(Reconfigure, ExpandsByAPercentageOfTheRoom) {
    BootLevel("RAID5", 3, R"(, "size": "400 GB")");
    // The percentage applies to the free room, not to the present size. Three 600 GB disks hold
    // 1200 GB as RAID5, 800 GB of which are free; a quarter of that added to 400 GB gives 600 GB.
    ASSERT_EQ(Send(FirstDisks(3), ByPercent(25)), 0u);
    EXPECT_THAT(Sent(), ElementsAre("op 0 level 5 25%:"));
    EXPECT_THAT(rig.Requests(SL_RESIZE_ARRAY), IsEmpty());
    EXPECT_EQ(Completed()[SSPROP_SIZE_U64], 600 * GIGABYTE);
}

TEST_F(Reconfigure, GrowsItsOwnArraysToTheSmallestMemberFirst) {
    BootWith(R"({"count": 6})", R"({"level": "RAID10", "drives": 4, "spares": [5]},
                                   {"level": "RAID0", "drives": 1})");
    // Disk 2 is the smallest member, so both arrays of the RAID10 grow to 800 GB, even the one
    // whose disks have 900. The third array belongs to the other virtual disk and stays at 600
    // although its disk has grown. Two spans of 800 GB give 1600.
    ReplaceDisksBy({900, 900, 800, 900, 900});
    ASSERT_EQ(Send(FirstDisks(4), ByPercent(100)), 0u);
    std::vector<u64> gigabytes;
    for (const Array& array : rig.controller(0).Model().configuration.arrays) {
        gigabytes.push_back(array.blocks * 512 / GIGABYTE);
    }
    EXPECT_THAT(gigabytes, ElementsAre(800, 800, 600));
    EXPECT_EQ(Completed()[SSPROP_SIZE_U64], 1600 * GIGABYTE);
}

TEST_F(Reconfigure, ResizesNothingUnlessEveryMembersSizeWasRead) {
    BootLevel("RAID5", 3, R"(, "size": "400 GB")");
    ReplaceDisksBy({900, 900, 600});
    // Refusing the start leaves the virtual disk unchanged for the second half. The attempt is
    // still recorded, so a count of 1 shows that the command got that far without a resize.
    rig.controller(0).Refuse(SL_START_RECONSTRUCTION, MFI_STAT_WRONG_STATE);

    // The host's lists leave the small member out.
    Block partial = BlockFor(FirstDisks(2), ByPercent(50));
    // The count goes with the list of present members, so disk 2, at 600 GB the smallest, is not
    // mentioned. Sizing by the other two would assume 900 GB.
    partial.param2 = 2;
    Send(partial);
    EXPECT_EQ(Sent().size(), 1u);
    EXPECT_THAT(rig.Requests(SL_RESIZE_ARRAY), IsEmpty());

    rig.controller(0).Refuse(RequestMatch(SL_GET_PD_INFO).OnTarget(2), MFI_STAT_DEVICE_NOT_FOUND);
    Send(FirstDisks(3), ByPercent(50));
    EXPECT_EQ(Sent().size(), 1u);
    EXPECT_THAT(rig.Requests(SL_RESIZE_ARRAY), IsEmpty());
}

TEST_F(Reconfigure, ExpandsIntoTheOldRoomWhenTheArrayCannotBeGrown) {
    BootLevel("RAID1", 2, R"(, "size": "400 GB")");
    ReplaceDisksBy({900, 900});
    rig.controller(0).Refuse(SL_RESIZE_ARRAY, MFI_STAT_INVALID_CMD);
    ASSERT_EQ(Send(FirstDisks(2), ByPercent(100)), 0u);
    // Had the array grown, the mirror would reach 900 GB. Without that, all the room left is the
    // 200 GB above the first 400.
    EXPECT_EQ(Completed()[SSPROP_SIZE_U64], 600 * GIGABYTE);
}

TEST_F(Reconfigure, SendsNothingForABadCommand) {
    BootLevel("RAID5", 3, R"(, "size": "400 GB")");
    ReplaceDisksBy({900, 900, 900});
    // A valid command that adds disk 3. Cases built from it replace a single block parameter, so
    // their status can be traced to that one.
    const Block good = BlockFor(FirstDisks(4), {});
    const auto drive = [&](const Set& set) { return With(good, &Block::param0, set); };
    const auto adding = [&](const Set& disk) {
        return BlockFor({rig.Disk(0, 0), rig.Disk(0, 1), rig.Disk(0, 2), disk}, {});
    };
    const Set stored = rig.VirtualDisk(0, 0);
    // Some values would pass if cut to a byte: 306 percent would become 50, and virtual disk 256
    // would become 0, which exists. The first row leaves out member 2, and the disks were enlarged
    // so that a wrongful resize would show.
    const std::pair<Block, u32> cases[] = {
        {BlockFor(Disks({0, 1, 3, 4}), ToLevel(SS_RAID50)), 2224},
        {BlockFor(FirstDisks(6), ToLevel(SS_RAID50)), 2060},
        {BlockFor(FirstDisks(4), ToLevel(SS_RAID1E)), 2165},
        {BlockFor(FirstDisks(3), ToLevel(SS_RAID6)), 2165},
        {BlockFor(FirstDisks(3), ByPercent(50).With(ToLevel(SS_RAID0))), 2165},
        {BlockFor(FirstDisks(3), {{SSPROP_VD_OCE_POSSIBLE, 1}}), 2140},
        {BlockFor(FirstDisks(3), ByPercent(256 + 50)), 2140},
        {drive(stored.Without({SSPROP_CONTROLLERNUM_U32})), 2140},
        {drive(stored.Without({SSPROP_LOGICAL_DRIVE_NUMBER_U32})), 2140},
        {drive(stored.With({{SSPROP_LOGICAL_DRIVE_NUMBER_U32, 256}})), 2140},
        {drive(stored.With({{SSPROP_GLOBAL_CONTROLLERNUM_U32, 9}})), 2140},
        {adding(rig.Disk(0, 3).Without({SSPROP_DEVICEID_U32})), 2140},
        {adding(rig.Disk(0, 3).With({{SSPROP_CONTROLLERNUM_U32, 1}})), 2140},
        {adding(rig.Disk(0, 3).With({{SSPROP_DEVICEID_U32, 99}})), 2140},
        {With(good, &Block::param0, nullptr), 2140},
        {With(good, &Block::param1, nullptr), 2140},
        {With(good, &Block::param4, nullptr), 2140},
        {With(good, &Block::param5, nullptr), 2140},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(&row - cases);
        EXPECT_EQ(Send(row.first), row.second);
        EXPECT_THAT(Sent(), IsEmpty());
        EXPECT_THAT(rig.Requests(SL_RESIZE_ARRAY), IsEmpty());
    }
}

// The sanitizer would see the store's controller being freed as if it were the answer.
TEST_F(Reconfigure, FailsWhenAReadFails) {
    BootLevel("RAID5", 3);
    const std::pair<SL_COMMAND, u32> cases[] = {
        {SL_READ_CONFIG, 2165}, {SL_GET_LD_INFO, 2165}, {SL_GET_LD_PROPERTIES, 2140}};
    for (const auto& [read, expected] : cases) {
        rig.controller(0).Refuse(read, MFI_STAT_WRONG_STATE, 1);
        EXPECT_EQ(Send(FirstDisks(4)), expected);
        EXPECT_THAT(Sent(), IsEmpty());
    }
}

TEST_F(Reconfigure, TranslatesTheFirmwaresRefusals) {
    BootLevel("RAID5", 3);
    // Several refusals share a status, and unlisted meanings must not pass as success. Each
    // refusal covers one request and leaves the controller as it was, so the same command can be
    // repeated.
    const std::pair<u32, u32> cases[] = {{4, 2182},  {13, 2074}, {23, 2120},
                                         {24, 2120}, {28, 2120}, {29, 2120},
                                         {27, 2140}, {30, 2140}, {0x800A, 2140}};
    for (const auto& [firmware, expected] : cases) {
        rig.controller(0).Refuse(SL_START_RECONSTRUCTION, firmware, 1);
        EXPECT_EQ(Send(FirstDisks(4)), expected) << firmware;
    }
}

TEST_F(Reconfigure, IsRefusedWhenTheControllerHasChangedSinceTheHostLooked) {
    const auto drive = [](Controller& model) { return &model.configuration.logicalDrives[0]; };
    const std::pair<std::function<void(Controller&)>, u32> cases[] = {
        {[&](Controller& model) { ++drive(model)->config.properties.ldRef.seqNum; }, 2182},
        {[](Controller& model) { ++FindDrive(model, 3)->seqNum; }, 2182},
        {[](Controller& model) { FindDrive(model, 3)->size = 599 * GIGABYTE; }, 2074},
        {[&](Controller& model) { drive(model)->progress.active.cc = 1; }, 2120},
        {[](Controller& model) { FindDrive(model, 0)->state = MR_PD_STATE_REBUILD; }, 2120},
        {[](Controller& model) { FindDrive(model, 3)->foreign = true; }, 2140},
    };
    for (const auto& row : cases) {
        BootLevel("RAID5", 3);
        // The change strikes after the plugin's reads and just before the request is handled. The
        // refusal thus comes from the simulated controller's own checks: a disk of 599 GB, for
        // instance, is too small beside 600 GB members and yields 2074.
        rig.controller(0).Before(SL_START_RECONSTRUCTION, [&](const RecordedRequest&) {
            rig.controller(0).Change(row.first);
        });
        EXPECT_EQ(Send(FirstDisks(4)), row.second) << &row - cases;
        EXPECT_EQ(rig.controller(0).Model().drives[3].state, MR_PD_STATE_UNCONFIGURED_GOOD);
    }
}

TEST_F(Reconfigure, RefusesMoreDisksThanARequestHolds) {
    // One disk is already a member, so 33 would have to be added by a single request.
    BootWith(R"({"count": 34})", R"({"level": "RAID0", "drives": 1})");
    EXPECT_EQ(Send(FirstDisks(34)), 2140u);
    EXPECT_THAT(Sent(), IsEmpty());
}

TEST_F(Reconfigure, ReportsWhatTheControllerDidWhenMemoryRunsOut) {
    // Fails the first allocation, then the second, and so on, each time on a fresh machine. The
    // loop ends once an allocation fails so late, or not at all, that the reconstruction was
    // requested, so each earlier failure point is covered.
    for (u64 nth = 1;; ++nth) {
        BootLevel("RAID1", 2);
        const Block block = BlockFor(FirstDisks(3), ToLevel(SS_RAID5));
        ClearFaults();
        FailAllocation(nth);
        // Goes to the rig directly, because the fixture's Send insists on a completion and on
        // returned command sets, neither of which is certain here.
        const u32 status = rig.Send(mokcmds::ReConfig_VD, block);
        const bool sent = !Sent().empty();
        // An outcome that could not be posted leaves the command set with the host.
        const bool kept = rig.UnreturnedCommandSets() != 0;
        // The status 0xFFFFFFFF and an unreturned command set must occur together. In the other
        // cases the status has to be 0 exactly when the request was sent.
        EXPECT_EQ(status == 0xFFFFFFFF, kept) << nth;
        if (!kept) {
            EXPECT_EQ(status == 0, sent) << nth;
        }
        if (!sent && !kept) {
            EXPECT_THAT(rig.Notifications(), ElementsAre(Completion(status))) << nth;
        }
        ASSERT_EQ(rig.Leftovers(), "") << nth;
        if (sent) break;
    }
}

// Both controllers have the same device ids and target ids, and either would accept the requests.
class ReconfigureOnSecondController : public Reconfigure {
  protected:
    void SetUp() override {
        // Ids from 0x100 up do not fit in a byte, and target ids 3 and 4 differ from the positions
        // 1 and 2, so cutting an id short or mistaking an index for a target id would pick the
        // wrong object.
        const std::string controller = R"({"model": "0x1F47",
            "enclosures": [{"drives": [{"count": 5, "deviceId": "0x100", "seqNum": 20},
                                       {"count": 3, "deviceId": "0x105", "media": "ssd"}]}],
            "virtualDisks": [
                {"level": "RAID0", "slots": [0]},
                {"level": "RAID5", "slots": [1, 2, 3], "targetId": 3, "size": "400 GB", "seqNum": 9},
                {"level": "RAID0", "slots": [5, 6], "targetId": 4, "isSSCD": 1}]})";
        ASSERT_EQ(Boot(R"({"controllers": [)" + controller + ',' + controller + "]}"), 0u);
    }

    void Succeed(u32 targetId, const std::vector<u32>& deviceIds, const Set& wishes) {
        // Kept for comparison: the twin on controller 0 must look the same after the command.
        const Set untouched = rig.VirtualDisk(0, targetId);
        ASSERT_EQ(Send(BlockFor(Disks(deviceIds, 1), wishes, rig.VirtualDisk(1, targetId))), 0u);
        // The list of controllers is asked of no controller in particular.
        EXPECT_THAT(rig.controller(0).Requests(), testing::Each(Request(SL_GET_CTRL_LIST)));
        EXPECT_EQ(rig.VirtualDisk(0, targetId), untouched);
        EXPECT_THAT(rig.Requests(SL_START_RECONSTRUCTION),
                    testing::Each(Request(SL_START_RECONSTRUCTION, targetId)));
    }
};

TEST_F(ReconfigureOnSecondController, AddsADisk) {
    Succeed(3, {0x101, 0x102, 0x103, 0x104}, ToLevel(SS_RAID6));
    EXPECT_THAT(Sent(), ElementsAre("op 1 level 6 0%: 260"));
    const Set drive = rig.VirtualDisk(1, 3);
    EXPECT_EQ(drive[SSPROP_STATE_U64], SS_STATE_RECONSTRUCTING);
    EXPECT_THAT(rig.Objects(SS_OBJ_ARRAY_DISK, drive),
                Contains(HasProperties({{SSPROP_DEVICEID_U32, 0x104}})));
}

TEST_F(ReconfigureOnSecondController, GrowsTheArrayAndExpands) {
    rig.controller(1).Change([](Controller& model) {
        for (Drive& disk : model.drives) disk.size = 900 * GIGABYTE;
    });
    Succeed(3, {0x101, 0x102, 0x103}, ByPercent(50));
    EXPECT_THAT(Sent(), ElementsAre("op 0 level 5 50%:"));
    const std::vector<Array> arrays = rig.controller(1).Model().configuration.arrays;
    // Array 0 belongs to another virtual disk and keeps its 600 GB, although its disk has grown as
    // well.
    EXPECT_EQ(arrays[0].blocks * 512, 600 * GIGABYTE);
    EXPECT_EQ(arrays[1].blocks * 512, 900 * GIGABYTE);
}

TEST_F(ReconfigureOnSecondController, ExchangesACacheDisk) {
    Succeed(4, {0x106, 0x107}, {});
    // The texts are decimal: 263 is 0x107, the added disk, and 261 is 0x105, the one left out of
    // the request.
    EXPECT_THAT(Sent(), ElementsAre("op 1 level 0 0%: 263", "op 2 level 0 0%: 261"));
    EXPECT_EQ(rig.Disk(1, 0x105)[SSPROP_STATE_U64], SS_STATE_READY);
}

class ReconfigureCache : public Reconfigure {
  protected:
    // Disks 0 and 1 are the cache, 34 is a hard disk and 35 a SATA SSD.
    void SetUp() override {
        BootWith(R"({"count": 34, "media": "ssd"}, {}, {"media": "ssd", "interface": "sata"})",
                 R"({"level": "RAID0", "drives": 2, "isSSCD": 1})");
    }
};

TEST_F(ReconfigureCache, AddsAndRemovesInOneCommand) {
    // The command gives the members wanted in the end, so the plugin must work out the difference
    // from 0 and 1: disks 2 and 3 are added first, then disk 0 is removed.
    ASSERT_EQ(Send(Disks({1, 2, 3})), 0u);
    EXPECT_THAT(Sent(), ElementsAre("op 1 level 0 0%: 2 3", "op 2 level 0 0%: 0"));
    EXPECT_TRUE(rig.Logged("method 2412, status 0"));
    EXPECT_THAT(Members(), ElementsAre(1, 2, 3));
    EXPECT_EQ(rig.VirtualDisk(0, 0)[SSPROP_SIZE_U64], 1800 * GIGABYTE);
    EXPECT_EQ(rig.Disk(0, 0)[SSPROP_STATE_U64], SS_STATE_READY);

    ASSERT_EQ(Send(Disks({2})), 0u);
    EXPECT_THAT(Sent(), ElementsAre("op 2 level 0 0%: 1 3"));
}

TEST_F(ReconfigureCache, SendsNothingForABadCommand) {
    // The present members and the wanted ones are separate lists. With 34 present and one wanted,
    // 33 disks would have to go; below, with 34 wanted and one counted as present, 33 would have
    // to be added.
    Block tooManyToRemove = BlockFor(Disks({0}), {});
    tooManyToRemove.param1 = FirstDisks(34);
    tooManyToRemove.param2 = 34;
    Block tooManyToAdd = BlockFor(FirstDisks(34), {});
    tooManyToAdd.param2 = 1;
    const Set absent = rig.Disk(0, 2).With({{SSPROP_DEVICEID_U32, 99}});
    const Set elsewhere = rig.VirtualDisk(0, 0).With({{SSPROP_GLOBAL_CONTROLLERNUM_U32, 9}});
    // Rows with the same disks in another order show that the first bad disk decides: the absent
    // one gives 2284, the hard disk 2286. Disk 34 alone gives 2284, like any request here that
    // keeps no member, and naming the same two disks again gives 2285.
    const std::pair<Block, u32> cases[] = {
        {BlockFor(Disks({2, 3}), {}), 2284},
        {BlockFor(Disks({34}), {}), 2284},
        {BlockFor({rig.Disk(0, 0), absent, rig.Disk(0, 34)}, {}), 2284},
        {tooManyToAdd, 2284},
        {tooManyToRemove, 2284},
        {BlockFor({rig.Disk(0, 34), absent, rig.Disk(0, 0)}, {}), 2286},
        {BlockFor(Disks({0, 1, 35}), {}), 2286},
        {BlockFor(Disks({1, 0}), {}), 2285},
        {With(BlockFor(Disks({0}), {}), &Block::param3, nullptr), 2140},
        {With(BlockFor(Disks({0}), {}), &Block::param0, elsewhere), 2140},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(Send(row.first), row.second) << &row - cases;
        EXPECT_THAT(Sent(), IsEmpty()) << &row - cases;
    }
}

TEST_F(ReconfigureCache, FailsWhenEitherRequestIsRefused) {
    rig.controller(0).Refuse(SL_START_RECONSTRUCTION, MFI_STAT_DRIVE_TOO_SMALL, 1);
    EXPECT_EQ(Send(Disks({1, 2})), 2074u);
    EXPECT_THAT(Members(), ElementsAre(0, 1));

    // This time the first request, the addition, passes and the removal is refused. The addition
    // is not undone, so the cache is left with three members although the command fails.
    rig.controller(0).Refuse(SL_START_RECONSTRUCTION, MFI_STAT_LD_RECON_IN_PROGRESS, 1, 1);
    EXPECT_EQ(Send(Disks({1, 2})), 2120u);
    EXPECT_THAT(Members(), ElementsAre(0, 1, 2));
}

}  // namespace
}  // namespace standin
