/*
 * Sends Get_VDReconfig_Configs to a simulated controller and checks what it offers for changing an
 * existing virtual disk: the free disks that may join it, the levels it can take with more disks
 * or with the same ones, and the room it can grow into. A test boots a machine, builds a block
 * with Query, which reads the booted state, and passes it to Ask. Offered, Addable and Growth rest
 * on Ask and reduce its results to levels with sizes, device ids or bytes.
 */
#include "tests/support/reconfiguration_test.h"

#include <sstream>

#include "platform/host/disk_masks.h"

namespace standin {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr u32 kAddable = 3;
constexpr u32 kAdd = 4;
constexpr u32 kTransform = 5;
constexpr u32 kExpand = 6;

// Levels, each with its size in GB.
using Offers = std::vector<std::pair<u32, u64>>;

class ReconfigurationQuery : public ReconfigurationTest {
  protected:
    // The machine must be booted first, since the block is built from its present state. The given
    // controller properties are laid over the real ones, so a test names only those it wants to
    // differ.
    Block Query(u32 rule, const std::vector<Set>& requested = {}, const Set& controller = {}) {
        Block block = BlockFor(requested, {{SSPROP_RULES_U32, rule}});
        block.param6 = rig.Controller(0).With(controller);
        block.param8 = CommandSet(SS_CMD_RECONFIGURE_VIRTUAL_DISK);
        return block;
    }

    // Holds each query to the same contract, whatever the results: one completion notification
    // with the same status as the call, and no command set left unreturned.
    std::vector<Set> Ask(const Block& block, u32 status = 0) {
        EXPECT_EQ(rig.Send(mokcmds::Get_VDReconfig_Configs, block), status);
        const std::vector<Notification> seen = rig.TakeNotifications();
        EXPECT_THAT(seen, ElementsAre(Completion(status)));
        EXPECT_EQ(rig.UnreturnedCommandSets(), 0u);
        // The expectation above does not stop the test, so an empty list must be caught before its
        // first element is used.
        if (seen.empty()) return {};
        // A payload must be there exactly when there are results; an answer with nothing to offer
        // carries none.
        EXPECT_EQ(bool(seen[0].payload), !seen[0].Results().empty());
        return seen[0].Results();
    }

    Offers Offered(const Block& block) {
        Offers offers;
        for (const Set& result : Ask(block)) {
            // A level is offered at one fixed size, so the least size and the size must agree.
            EXPECT_EQ(result[SSPROP_MIN_SIZE_U64], result[SSPROP_SIZE_U64]);
            offers.emplace_back(*result.U32(SSPROP_RAIDLEVEL_U32),
                                *result.U64(SSPROP_SIZE_U64) / GIGABYTE);
        }
        return offers;
    }

    // Joins the disks of all results in the order given, so comparisons by callers also check the
    // order.
    std::vector<u32> Addable(const Block& block) {
        std::vector<u32> deviceIds;
        for (const Set& result : Ask(block)) {
            for (const Set& disk : result.Sets(SSPROP_DISK_LIST)) {
                deviceIds.push_back(*disk.U32(SSPROP_DEVICEID_U32));
            }
        }
        return deviceIds;
    }

    // The bytes that can be added.
    std::optional<u64> Growth(const Block& block) {
        // No result becomes nullopt, which keeps "no expansion offered" apart from a stated size.
        // Otherwise there must be exactly one result, with a least size of 0 and the level that
        // the virtual disk already has.
        const std::vector<Set> results = Ask(block);
        if (results.empty()) return std::nullopt;
        EXPECT_THAT(results,
                    ElementsAre(HasProperties(
                        {{SSPROP_VD_OCE_POSSIBLE, 1},
                         {SSPROP_MIN_SIZE_U64, 0},
                         {SSPROP_RAIDLEVEL_U32, rig.VirtualDisk(0, 0)[SSPROP_RAIDLEVEL_U32]}})));
        return results[0].U64(SSPROP_SIZE_U64);
    }
};

TEST_F(ReconfigurationQuery, OffersTheLevelsThatTheDisksAllow) {
    // The disks have 600 GB each, so a RAID5 of 3 with one more gives 4 * 600 = 2400 as RAID0,
    // 1800 as RAID5 and 1200 as RAID6. The number of disks added matters too: four disks made of
    // 3+1 get no RAID6 from RAID0, while 2+2 do. With none added, the offers are levels with less
    // redundancy, as from RAID6 to RAID0 and RAID5.
    const struct {
        const char* level;
        u32 members;
        u32 added;
        Offers expected;
    } cases[] = {
        {"RAID0", 1, 1, {{SS_RAID0, 1200}, {SS_RAID1, 600}}},
        {"RAID0", 1, 2, {{SS_RAID0, 1800}, {SS_RAID5, 1200}}},
        {"RAID0", 3, 1, {{SS_RAID0, 2400}, {SS_RAID5, 1800}}},
        {"RAID0", 2, 2, {{SS_RAID0, 2400}, {SS_RAID5, 1800}, {SS_RAID6, 1200}}},
        {"RAID1", 2, 1, {{SS_RAID0, 1800}, {SS_RAID5, 1200}}},
        {"RAID5", 3, 1, {{SS_RAID0, 2400}, {SS_RAID5, 1800}, {SS_RAID6, 1200}}},
        {"RAID6", 4, 1, {{SS_RAID0, 3000}, {SS_RAID5, 2400}, {SS_RAID6, 1800}}},
        {"RAID10", 4, 2, {{SS_RAID10, 1800}}},
        {"RAID10", 4, 1, {}},
        {"RAID50", 6, 2, {}},
        {"RAID0", 2, 0, {}},
        {"RAID1", 2, 0, {{SS_RAID0, 1200}}},
        {"RAID5", 3, 0, {{SS_RAID0, 1800}}},
        {"RAID6", 4, 0, {{SS_RAID0, 2400}, {SS_RAID5, 1800}}},
        {"RAID10", 4, 0, {}},
    };
    for (const auto& [level, members, added, expected] : cases) {
        BootLevel(level, members);
        // The request names the members as well as the new disks; with none added the rule changes
        // to kTransform.
        EXPECT_EQ(Offered(Query(added ? kAdd : kTransform, FirstDisks(members + added))), expected)
            << level << ' ' << members << '+' << added;
    }
    BootLevel("RAID10", 4, R"(, "size": "200 GB")");
    // The RAID10 of four in the table got no offer, but with a size of 200 GB it is offered its
    // own level at that size. No disks are named in this request.
    EXPECT_EQ(Offered(Query(kTransform)), (Offers{{SS_RAID10, 200}}));
}

TEST_F(ReconfigurationQuery, KeepsToTheControllersLevelsAndLargestSize) {
    BootLevel("RAID5", 3);
    const auto limit = [](u64 bytes) { return Set{{SSPROP_CTRL_MAX_CREATE_DISK_SIZE_U64, bytes}}; };
    EXPECT_EQ(Offered(Query(kAdd, FirstDisks(4), {{SSPROP_RAIDLEVEL_MASK_U32, SS_RAID5}})),
              (Offers{{SS_RAID5, 1800}}));
    // The limit is inclusive: RAID0 with 2400 GB drops out, while RAID5 with exactly 1800 stays.
    EXPECT_EQ(Offered(Query(kAdd, FirstDisks(4), limit(1800 * GIGABYTE))),
              (Offers{{SS_RAID5, 1800}, {SS_RAID6, 1200}}));
    EXPECT_THAT(Addable(Query(kAddable, Disks({3}), limit(1800 * GIGABYTE))), ElementsAre(3));
    // A fourth disk would bring the RAID5 to 1800 GB, one byte above this limit, so not even a
    // disk is listed.
    EXPECT_THAT(Ask(Query(kAddable, Disks({3}), limit(1800 * GIGABYTE - 1))), IsEmpty());

    const Set unlimited = rig.Controller(0).Without({SSPROP_CTRL_MAX_CREATE_DISK_SIZE_U64});
    // Without the property there is no limit, and RAID0, RAID5 and RAID6 all come back.
    EXPECT_EQ(Offered(With(Query(kAdd, FirstDisks(4)), &Block::param6, unlimited)).size(), 3u);
}

TEST_F(ReconfigurationQuery, NeedsEveryMemberAndOtherwiseOnlySuitableDisks) {
    // The dedicated spare comes first among the virtual disk's disks.
    BootWith(R"({"count": 5}, {"size": "300 GB"}, {"state": "spare"}, {"state": "nonRaid"})",
             R"({"level": "RAID1", "slots": [1, 2], "spares": [0]})");
    const Offers withOneMore{{SS_RAID0, 1800}, {SS_RAID5, 1200}};
    EXPECT_EQ(Offered(Query(kAdd, Disks({3, 2, 1}))), withOneMore);
    // Disk 0 is the virtual disk's own spare. It is passed over, and the sizes are those of three
    // disks.
    EXPECT_EQ(Offered(Query(kAdd, Disks({0, 1, 2, 3}))), withOneMore);
    // In turn: nothing added, member 2 missing, member 1 named twice in place of 2, member 1 named
    // twice beside 2, only the own spare added, then a disk that is too small, a spare and a
    // non-RAID disk.
    const std::vector<u32> refused[] = {{1, 2},    {1, 3, 4},    {1, 1, 3},    {1, 1, 2, 3},
                                        {0, 1, 2}, {1, 2, 3, 5}, {1, 2, 3, 6}, {1, 2, 3, 7}};
    for (const std::vector<u32>& requested : refused) {
        EXPECT_THAT(Ask(Query(kAdd, Disks(requested))), IsEmpty())
            << testing::PrintToString(requested);
    }

    // The same slot of another enclosure is another disk.
    std::vector<Set> requested = Disks({1, 2, 3});
    // Disk 3 now has the slot number of member 1. Matching by slot alone would see that member
    // twice and refuse, as for {1, 1, 2, 3}.
    requested[2] = requested[2].With({{SSPROP_SLOT_U32, 1}, {SSPROP_ENCLOSUREID_U32, 7}});
    EXPECT_EQ(Offered(Query(kAdd, requested)), withOneMore);
}

TEST_F(ReconfigurationQuery, ListsTheFreeDisksThatFit) {
    BootWith(R"({"count": 3}, {"size": "400 GB"}, {"size": "399 GB"}, {"notCertified": true},
                {"predictedFailures": 1}, {"foreign": true}, {"state": "spare"},
                {"state": "nonRaid"}, {"piEligible": true}, {"security": {"fdeCapable": true}})",
             R"({"level": "RAID1", "drives": 2, "size": "400 GB"})");
    const Block query = Query(kAddable, FirstDisks(12));
    // Each member needs 400 GB, so disk 3 just fits and disk 4 with 399 does not. Disk 5 is listed
    // although it is not certified; the disk with predicted failures, the foreign one, the spare
    // and the non-RAID one are not, nor are the members 0 and 1.
    EXPECT_THAT(Addable(query), ElementsAre(2, 3, 5, 10, 11));

    const auto asIf = [&](const Set& changes) {
        // Only the description in the block changes; the machine and the disks offered stay as
        // they are.
        return With(query, &Block::param0, rig.VirtualDisk(0, 0).With(changes));
    };
    EXPECT_THAT(Addable(asIf({{SSPROP_VD_PI_ENABLE_U32, 1}})), ElementsAre(10));
    EXPECT_THAT(Addable(asIf({{SSPROP_ATTRIBUTES_MASK_U32, ATTRIB_VDISK_SECURED}})),
                ElementsAre(11));
}

TEST_F(ReconfigurationQuery, MixesDisksAsTheControllerAllows) {
    // Bit 0 admits the other medium: member 0 then also gets disk 4, an SSD. Bit 1 alone adds a
    // SATA disk beside the SSD member, which gets 5, but not beside member 0, which does not get
    // 3. With both bits member 0 gets all the disks offered, even 6 and 7 with their 4096-byte
    // blocks.
    const struct {
        u32 member;
        u32 mixMask;
        std::vector<u32> expected;
    } cases[] = {
        {0, 0, {2}}, {0, 1, {2, 4}}, {0, 2, {2}},    {0, 3, {2, 3, 4, 5, 6, 7}},
        {1, 0, {4}}, {1, 1, {2, 4}}, {1, 2, {4, 5}},
    };
    for (const auto& [member, mixMask, expected] : cases) {
        BootWith(R"({}, {"media": "ssd"}, {}, {"interface": "sata"}, {"media": "ssd"},
                    {"interface": "sata", "media": "ssd"}, {"blockSize": 4096},
                    {"media": "ssd", "blockSize": 4096})",
                 R"({"level": "RAID0", "slots": [)" + std::to_string(member) + "]}");
        const Block query =
            Query(kAddable, Disks({2, 3, 4, 5, 6, 7}), {{SSPROP_PDMIX_MASK_U32, mixMask}});
        EXPECT_EQ(Addable(query), expected) << member << ' ' << mixMask;
    }
}

TEST_F(ReconfigurationQuery, SaysHowManyDisksMayBeAdded) {
    const Set full{{SSPROP_MAX_NUMBER_OF_DISKS_R0_U32, 2},
                   {SSPROP_MAX_NUMBER_OF_DISKS_R5_U32, 3},
                   {SSPROP_MAX_NUMBER_OF_DISKS_R6_U32, 4},
                   {SSPROP_MAX_NUMBER_OF_DISKS_R10_U32, 32}};
    // For a RAID10 of four, 33 is the lowest limit here at which disk 7 is listed; at 32 the
    // answer is empty, unless the virtual disk leaves room to grow. Then a result comes back
    // without disks.
    const Set wide = full.With({{SSPROP_MAX_NUMBER_OF_DISKS_R10_U32, 33}});
    const char* withRoom = R"(, "size": "100 GB")";
    const struct {
        const char* level;
        const char* size;
        Set controller;
        std::vector<u32> offered;
        const char* expected;  // fewest-most, the number of disks listed, and whether it can grow
    } cases[] = {
        {"RAID5", "", full, {7}, "0-4 1"},
        {"RAID5", withRoom, {}, {}, "0-32 0 grows"},
        {"RAID0", "", {}, {6, 7}, "1-32 2"},
        {"RAID0", "", {}, {}, ""},
        {"RAID0", "", full, {7}, ""},
        {"RAID0", withRoom, full, {7}, "0-4 0 grows"},
        {"RAID10", "", wide, {7}, "2-32 1"},
        {"RAID10", "", full, {7}, ""},
        {"RAID10", withRoom, full, {7}, "2-4 0 grows"},
    };
    for (const auto& [level, size, controller, offered, expected] : cases) {
        BootLevel(level, 4, size);
        std::ostringstream text;
        // No result writes nothing, so an empty expectation means an empty answer, while a second
        // result would run on into the text and fail the comparison.
        for (const Set& result : Ask(Query(kAddable, Disks(offered), controller))) {
            text << *result.U32(SSPROP_MIN_ADD_DISKS_U32) << '-'
                 << *result.U32(SSPROP_MAX_ADD_DISKS_U32) << ' '
                 << result.Sets(SSPROP_DISK_LIST).size()
                 << (result.Has(SSPROP_VD_OCE_POSSIBLE) ? " grows" : "");
        }
        EXPECT_EQ(text.str(), expected) << level << size;
    }
}

TEST_F(ReconfigurationQuery, OffersTheRoomBehindTheVirtualDisk) {
    // The growth is what the level holds on 600 GB disks less the 200 GB in use: 4 * 600 - 200 =
    // 2200 for RAID0, and 2 * 600 - 200 = 1000 for RAID5 on three disks.
    const struct {
        const char* level;
        u32 members;
        u64 gigabytes;
    } cases[] = {
        {"RAID0", 4, 2200}, {"RAID1", 2, 400},   {"RAID5", 3, 1000},
        {"RAID6", 4, 1000}, {"RAID10", 4, 1000},
    };
    for (const auto& [level, members, gigabytes] : cases) {
        BootLevel(level, members, R"(, "size": "200 GB")");
        EXPECT_EQ(Growth(Query(kExpand)), gigabytes * GIGABYTE) << level;
    }
    // The last machine still has 1000 GB to spare, but a controller without attribute bits gets no
    // offer.
    EXPECT_EQ(Growth(Query(kExpand, {}, {{SSPROP_ATTRIBUTES_MASK_U32, 0}})), std::nullopt);

    BootWith(R"({"blockSize": 4096, "size": "4 GiB"})",
             R"({"level": "RAID0", "drives": 1, "size": "1 GiB", "gap": "1 GiB"})");
    // Of the 4 GiB, 1 is in use and 1 is the gap, which does not count as room. Blocks must be
    // taken as 4096 bytes here; at 512 the result would be an eighth.
    EXPECT_EQ(Growth(Query(kExpand)), 2ULL << 30);
}

// With 64 KiB stripes the least growth is 1024 * 64 KiB = 64 MiB. A virtual disk of 960 MiB leaves
// just that on a drive of 1024 MiB, and one of 961 leaves 63.
TEST_F(ReconfigurationQuery, OffersNoExpansionOfLessThan1024Stripes) {
    const char* drive = R"({"size": "1024 MiB"})";
    BootWith(drive, R"({"level": "RAID0", "drives": 1, "size": "960 MiB", "stripe": "64 KiB"})");
    EXPECT_EQ(Growth(Query(kExpand)), 64U << 20);
    BootWith(drive, R"({"level": "RAID0", "drives": 1, "size": "961 MiB", "stripe": "64 KiB"})");
    EXPECT_EQ(Growth(Query(kExpand)), std::nullopt);
}

TEST_F(ReconfigurationQuery, CountsOnLargerDisksOnlyWhenItHasReadThemAll) {
    BootLevel("RAID1", 2);
    rig.controller(0).Change([](Controller& controller) {
        FindDrive(controller, 0)->size = 900 * GIGABYTE;
        FindDrive(controller, 1)->size = 700 * GIGABYTE;
    });
    // The smaller disk decides: 700 GB less the 600 in use.
    EXPECT_EQ(Growth(Query(kExpand)), 100 * GIGABYTE);
    // If the unreadable disk were simply passed over, disk 0 alone would suggest 300 GB, more than
    // disk 1 can hold. So nothing is offered, though the query itself still succeeds.
    rig.controller(0).Refuse(RequestMatch(SL_GET_PD_INFO).OnTarget(1), MFI_STAT_DEVICE_NOT_FOUND);
    EXPECT_EQ(Growth(Query(kExpand)), std::nullopt);
}

TEST_F(ReconfigurationQuery, TakesSmallSectorsWhenAMemberNamesNone) {
    BootLevel("RAID0", 1, R"(, "size": "100 GB")");
    const std::vector<Set> members{rig.Disk(0, 0).Without({SSPROP_SECTOR_SIZE_U32})};
    // The 500 GB are 600 less 100, which comes out only if the missing sector size is taken as 512
    // bytes.
    EXPECT_EQ(Growth(With(Query(kExpand), &Block::param1, members)), 500 * GIGABYTE);
}

TEST_F(ReconfigurationQuery, OffersNothingOnASharedArray) {
    BootWith(R"({"count": 3})",
             R"({"count": 2, "level": "RAID1", "slots": [0, 1], "size": "9 GB"})");
    // Two virtual disks share slots 0 and 1, so all four rules must offer nothing, even though
    // disk 2 is free.
    for (const u32 rule : {kAddable, kAdd, kTransform, kExpand}) {
        EXPECT_THAT(Ask(Query(rule, FirstDisks(3))), IsEmpty()) << rule;
    }
}

TEST_F(ReconfigurationQuery, AnswersAnIncompleteQuestionWithNothing) {
    BootLevel("RAID5", 3);
    const Block good = Query(kAddable, Disks({3}));
    const Set drive = rig.VirtualDisk(0, 0);
    // Each entry spoils one aspect of good; the empty disk list also sets param2 to 0. Ask expects
    // status 0 by default, so such a question counts as answered with no results, not as failed.
    const Block bad[] = {
        With(good, &Block::param0, nullptr),
        With(good, &Block::param0, drive.Without({SSPROP_CONTROLLERNUM_U32})),
        With(good, &Block::param0, drive.With({{SSPROP_DEVICEID_U32, 256}})),
        With(good, &Block::param0, drive.With({{SSPROP_LOGICAL_DRIVE_NUMBER_U32, 1}})),
        With(good, &Block::param1, nullptr),
        With(With(good, &Block::param1, std::vector<Set>{}), &Block::param2, 0),
        With(good, &Block::param4, nullptr),
        With(good, &Block::param5, nullptr),
        With(good, &Block::param5, Set{{SSPROP_RULES_U32, 7}}),
        With(good, &Block::param6, nullptr),
    };
    // The reference points into the array, so the subtraction gives the index of the failing
    // entry.
    for (const Block& block : bad) EXPECT_THAT(Ask(block), IsEmpty()) << &block - bad;
}

TEST_F(ReconfigurationQuery, PassesOnAFailedRead) {
    BootLevel("RAID5", 3);
    for (const SL_COMMAND read : {SL_READ_CONFIG, SL_GET_LD_INFO}) {
        rig.controller(0).Refuse(read, MFI_STAT_WRONG_STATE, 1);
        // A refused read of the configuration or of the virtual disk becomes the status of the
        // query, unlike a refused disk read under kExpand, which ends in success without an offer.
        EXPECT_THAT(Ask(Query(kTransform), MFI_STAT_WRONG_STATE), IsEmpty());
    }
}

TEST_F(ReconfigurationQuery, LeavesNothingBehindWhenMemoryRunsOut) {
    // Fails the first allocation, then the second and so on, on a freshly booted machine each
    // time, until a run ends before reaching the nth.
    for (u64 nth = 1;; ++nth) {
        BootLevel("RAID5", 3);
        const Block query = Query(kAddable, Disks({3, 4}));
        ClearFaults();
        // Armed only after booting and building the query, so that the count begins with the
        // allocations of the call under test.
        FailAllocation(nth);
        const u32 status = rig.Send(mokcmds::Get_VDReconfig_Configs, query);
        // No fault was injected, so the call made fewer than nth allocations and all of them have
        // been tried.
        if (FaultsInjected() == 0) break;
        EXPECT_THAT(status, testing::AnyOf(0u, SS_STATUS_NO_MEMORY)) << nth;
        ASSERT_EQ(rig.Leftovers(), "") << nth;
    }
    // The last fault is still armed when the loop ends and would otherwise hit a later allocation.
    ClearFaults();
}

}  // namespace
}  // namespace standin
