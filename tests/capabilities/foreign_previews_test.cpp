/*
 * Queries the foreign configurations of simulated controllers and checks the previews, the disk
 * lists and the marks kept on stored disks. A preview reads the configurations, numbers the
 * virtual disks, spans and orphans, and writes those numbers onto the stored disks. The later
 * queries for members and spares select disks by these marks, so they find nothing until their
 * controller has been previewed. Ask gathers the notifications of a query into one Answer, which
 * the tests compare with the return value, the recorded requests and the stored objects. The last
 * tests reach into the internals for a concurrent removal and for the limit on a chunk.
 */
#include <future>

#include "sasmok/capabilities/chunked_answer.h"
#include "sasmok/discovery/disk_removal.h"
#include "standin/controllers/description.h"
#include "tests/support/internals_test.h"

namespace standin {
namespace {

using testing::AllOf;
using testing::Each;
using testing::ElementsAre;
using testing::Field;
using testing::IsEmpty;
using testing::SizeIs;

using Numbers = std::vector<u32>;

// Expected as the state after import on the disks of a virtual disk that has a stale member, on
// its spare, and on an orphan.
constexpr u64 kStaysForeign = 0x4000000000;
// Passed in place of a virtual disk number to list the global spares. It goes with sub-command 63,
// the one for members, not with 65.
constexpr u32 kGlobalSpares = 0xFFFFFFFF;

// The argument is the inside of one controller entry, without its braces. A "count" in it can
// still make several controllers out of that entry.
std::string One(const std::string& controller) {
    return R"({"controllers": [{)" + controller + "}]}";
}

// The values keep the order of the sets, one for each, so a test can match them by position.
Numbers Values(const std::vector<Set>& sets, PropertyId id) {
    Numbers values;
    for (const Set& set : sets) values.push_back(set.U32(id).value());
    return values;
}

// One query as its caller sees it: the direct return value beside what arrived through
// notifications. The two are kept apart because they can differ, as they do for a virtual disk
// without spares.
struct Answer {
    u32 returned;
    std::optional<u32> status;  // of the completion
    bool hasList;
    Numbers chunkSizes;
    std::vector<Set> results;  // of all chunks

    Numbers Of(PropertyId id) const { return Values(results, id); }
};

class ForeignPreviews : public PluginTest {
  protected:
    // Earlier notifications and requests are forgotten first, so whatever the rig has recorded
    // afterwards belongs to this query.
    Answer Ask(mokcmds command, const Block& block) {
        rig.Forget();
        // Just the return value is given here. The other members start out empty, which leaves
        // status unset and hasList false if no notification arrives.
        Answer answer{rig.Send(command, block)};
        for (const Notification& part : rig.Notifications()) {
            // A status is stored once the completion has been seen, so a further part would find
            // it set and fail here. The completion must be the last part.
            EXPECT_FALSE(answer.status) << "after the completion: " << part;
            EXPECT_EQ(part.command[SSPROP_COMMAND_TAG], COMMAND_TAG);
            if (part.IsCompletion()) answer.status = part.status;
            // This is overwritten with each part, so in the end it tells whether the last one
            // carried a list. An empty list and a missing list are thus different answers.
            answer.hasList = part.payload.Has(SSPROP_RESULT_LIST_SDO);
            answer.chunkSizes.push_back(part.Results().size());
            for (const Set& result : part.Results()) answer.results.push_back(result);
        }
        return answer;
    }

    Answer Preview(u32 controller = 0) {
        return Ask(mokcmds::Get_Foreign_Config,
                   {.param0 = rig.Controller(controller), .param8 = CommandSet(62)});
    }

    // Sub-command 63 asks for members and 65 for dedicated spares. The number is that of a virtual
    // disk, or of one span when the level has several.
    Answer Disks(s64 subCommand, u32 number, u32 controller = 0) {
        return Ask(mokcmds::Get_Foreign_PDs_In_VD, {.param0 = rig.Controller(controller),
                                                    .param1 = number,
                                                    .param8 = CommandSet(subCommand)});
    }

    Numbers Members(u32 number) { return Disks(63, number).Of(SSPROP_DEVICEID_U32); }
    Numbers Spares(u32 number) { return Disks(65, number).Of(SSPROP_DEVICEID_U32); }

    // A failure has to be reported twice with the same code, by the return value and by the
    // completion. It must carry no list and leave no command set unreturned.
    void ExpectFailure(const Answer& answer, u32 status) {
        EXPECT_EQ(answer.returned, status);
        EXPECT_EQ(answer.status, status);
        EXPECT_FALSE(answer.hasList);
        EXPECT_EQ(rig.UnreturnedCommandSets(), 0u);
    }

    const Machine example = ExampleMachine("foreign.json");
};

TEST_F(ForeignPreviews, WithNothingForeignTheListIsEmpty) {
    Boot(ExampleMachine("server.json"));
    const Answer answer = Preview();
    EXPECT_EQ(answer.status, 0u);
    // Finding nothing is a success that still delivers a list, unlike a failure, which has none.
    EXPECT_TRUE(answer.hasList);
    EXPECT_THAT(answer.results, IsEmpty());
}

TEST_F(ForeignPreviews, ListsVirtualDisksWithTheirSpansAndThenOrphans) {
    Boot(example);
    const Answer answer = Preview();
    EXPECT_EQ(answer.returned, 0u);
    EXPECT_EQ(answer.status, 0u);
    EXPECT_EQ(rig.UnreturnedCommandSets(), 0u);
    // Virtual disks count up from 0xFF00 and spans from 0xFFF0, and the spans directly follow
    // their virtual disk. The orphan comes last and continues the numbering of the virtual disks
    // with 0xFF06.
    ASSERT_THAT(answer.Of(SSPROP_LOGICAL_DRIVE_NUMBER_U32),
                ElementsAre(0xFF00, 0xFFF0, 0xFFF1, 0xFF01, 0xFF02, 0xFF03, 0xFF04, 0xFFF2, 0xFFF3,
                            0xFF05, 0xFF06));
    const std::vector<Set>& results = answer.results;

    const Set common{{SSPROP_OBJECT_TYPE_U32, 0x305},
                     {SSPROP_FOREIGN_CONFIG_COUNT_U32, 3},
                     {SSPROP_CTRL_MAX_VD_COUNT_U32, 64},
                     {SSPROP_VD_COUNT_U32, 1}};
    // Whole sets are compared, so an extra property fails the test as well as a missing one. The
    // number list is decimal: 0xFF00 is 65280, and its spans 0xFFF0 and 0xFFF1 are 65520 and
    // 65521.
    EXPECT_EQ(results[0], common.With({{SSPROP_LOGICAL_DRIVE_NUMBER_U32, 0xFF00},
                                       {SSPROP_STATE_U64, 1},
                                       {SSPROP_STATUS_U32, 2},
                                       {SSPROP_CONTROLLERNUM_U32, 0},
                                       {SSPROP_NAME_STRING, "archive"},
                                       {SSPROP_SPAN_LENGTH_U32, 2},
                                       {SSPROP_IS_DHS_U32, 1},
                                       {SSPROP_SSD_CACHE_VD_U32, 0},
                                       {SSPROP_RAIDLEVEL_U32, 0x800},
                                       {SSPROP_FOREIGN_IMPORT_REASON_U32, 0},
                                       {SSPROP_LD_NUMBER_LIST_STRING, "65280:65520:65521"}}));
    EXPECT_EQ(results[2], (Set{{SSPROP_OBJECT_TYPE_U32, 0x305},
                               {SSPROP_LOGICAL_DRIVE_NUMBER_U32, 0xFFF1},
                               {SSPROP_PARENT_LOGICAL_DRIVE_NUMBER_U32, 0xFF00},
                               {SSPROP_SPAN_INDEX_U32, 1},
                               {SSPROP_ARRAY_REF_U32, 2}}));
    EXPECT_THAT(results[7], Lacks({SSPROP_ARRAY_REF_U32}));
    EXPECT_EQ(results[10], common.With({{SSPROP_LOGICAL_DRIVE_NUMBER_U32, 0xFF06},
                                        {SSPROP_STATE_U64, 2},
                                        {SSPROP_STATUS_U32, 4},
                                        {SSPROP_NAME_STRING, "Orphan Drive 0"},
                                        {SSPROP_SPAN_LENGTH_U32, 1},
                                        {SSPROP_IS_DHS_U32, 0},
                                        {SSPROP_VD_DISK_COUNT_U32, 8},
                                        {SSPROP_FOREIGN_IMPORT_REASON_U32, 2254},
                                        {SSPROP_LD_NUMBER_LIST_STRING, "65286"}}));

    // These are the virtual disks 0xFF02, 0xFF03, 0xFF04 and 0xFF05. The first has state 0x20 and
    // status 3 but still reason 0, while the other three each give their own reason and share
    // state 2 and status 4.
    const std::vector damaged{results[4], results[5], results[6], results[9]};
    EXPECT_THAT(Values(damaged, SSPROP_FOREIGN_IMPORT_REASON_U32),
                ElementsAre(0, 2252, 2251, 2253));
    EXPECT_THAT(Values(damaged, SSPROP_STATE_U64), ElementsAre(0x20, 2, 2, 2));
    EXPECT_THAT(Values(damaged, SSPROP_STATUS_U32), ElementsAre(3, 4, 4, 4));
}

TEST_F(ForeignPreviews, TheDiskListsFollowThePreview) {
    Boot(example);
    // The stored disks carry no marks before the first preview, so even a number that is valid
    // later finds nothing.
    EXPECT_THAT(Members(0xFF01), IsEmpty());
    Preview();
    EXPECT_THAT(Members(0xFFF0), ElementsAre(2, 3, 4));
    EXPECT_THAT(Members(0xFFF1), ElementsAre(5, 6, 7));
    EXPECT_THAT(Spares(0xFFF1), ElementsAre(8));
    EXPECT_THAT(Members(0xFF01), ElementsAre(9, 10));
    EXPECT_THAT(Members(0xFF06), ElementsAre(22));
    EXPECT_THAT(Members(kGlobalSpares), ElementsAre(11));
    // The list returns the stored disk objects as they are, with all their properties.
    EXPECT_EQ(Disks(63, 0xFF03).results, std::vector{rig.Disk(0, 17)});

    for (const u32 number : {0xFF01, 0xFF06}) {
        const Answer none = Disks(65, number);
        // Having no dedicated spares is told by the return value 2238, while the completion still
        // says 0 and brings no list. This is one case where the two codes differ on purpose of the
        // protocol checked here.
        EXPECT_EQ(none.returned, 2238u);
        EXPECT_EQ(none.status, 0u);
        EXPECT_FALSE(none.hasList);
    }
}

TEST_F(ForeignPreviews, MarksSayWhereADiskBelongsAndWhatBecomesOfIt) {
    Boot(One(R"("drives": [{}, {"state": "rebuild"}, {}, {"state": "offline"}, {}, {}, {}, {},
                           {"foreign": true}, {"state": "spare"}],
        "foreign": [{"virtualDisks": [
            {"level": "RAID10", "members": [0, 1, 2, 3], "spares": [4], "size": "1 GB", "count": 2},
            {"level": "RAID0", "members": [5, 6], "spares": [7]}], "stale": [6]}])"));
    Preview();
    // The rows stand in the order of the device ids 0 to 8. The first entry makes two RAID10 disks
    // on the same members, 0xFF00 with spans 0xFFF0 and 0xFFF1 and 0xFF01 with 0xFFF2 and 0xFFF3.
    // Disk 0 therefore belongs to the first span of both, and the spare, disk 4, to all four
    // spans. The orphan, disk 8, lists its number but has a count of 0.
    const struct {
        Numbers numbers;
        u32 count;
        u64 state;
    } marks[] = {
        {{0xFFF0, 0xFFF2}, 2, 4},
        {{0xFFF0, 0xFFF2}, 2, 0x800000},
        {{0xFFF1, 0xFFF3}, 2, 4},
        {{0xFFF1, 0xFFF3}, 2, 8},
        {{0xFFF0, 0xFFF1, 0xFFF2, 0xFFF3}, 4, 1},
        {{0xFF02}, 1, kStaysForeign},
        {{0xFF02}, 1, kStaysForeign},
        {{0xFF02}, 1, kStaysForeign},
        {{0xFF03}, 0, kStaysForeign},
    };
    for (u32 id = 0; const auto& [numbers, count, state] : marks) {
        EXPECT_THAT(rig.Disk(0, id++), HasProperties({{SSPROP_ASSOCIATED_LD_LIST_U32, numbers},
                                                      {SSPROP_ASSOCIATED_LD_COUNT_U32, count},
                                                      {SSPROP_STATE_AFTER_IMPORT_U64, state}}));
    }
    EXPECT_THAT(Members(kGlobalSpares), IsEmpty()) << "the controller's own spare is not foreign";
}

TEST_F(ForeignPreviews, ASecondPreviewGivesTheSameAnswerAndMarks) {
    Boot(example);
    const Answer first = Preview();
    const std::vector<Set> disks = rig.Objects(SS_OBJ_ARRAY_DISK);
    // The second run starts from disks that are already marked, so old marks must neither add up
    // nor change the result. The same must hold after a new discovery.
    EXPECT_EQ(Preview().results, first.results);
    EXPECT_EQ(rig.Objects(SS_OBJ_ARRAY_DISK), disks);
    rig.Discover();
    EXPECT_EQ(Preview().results, first.results);
    EXPECT_EQ(rig.Objects(SS_OBJ_ARRAY_DISK), disks);
}

TEST_F(ForeignPreviews, NoMarkOutlivesThePreviewThatMadeIt) {
    Boot(example);
    Preview();
    rig.controller(0).Change([](Controller& controller) {
        controller.foreignConfigurations.erase(controller.foreignConfigurations.begin());
    });
    // Without the first configuration, four virtual disks and two spans remain. Its ten disks, 2
    // to 11, become orphans and join disk 22, which makes eleven.
    EXPECT_THAT(Preview().results, SizeIs(4 + 2 + 11));
    // The numbers are given out anew: 0xFF01 now means what was 0xFF03 before, so it must lead to
    // disk 17 and no longer to disks 9 and 10.
    EXPECT_THAT(Members(0xFF01), ElementsAre(17));
    EXPECT_THAT(Spares(0xFFF1), IsEmpty());
    EXPECT_THAT(Members(kGlobalSpares), IsEmpty());
    // Disk 8 was the dedicated spare of a configuration that is gone, so that mark has to be
    // removed from the stored disk, not just left out of the lists.
    EXPECT_THAT(rig.Disk(0, 8), Lacks({SSPROP_IS_DHS_U32}));
}

TEST_F(ForeignPreviews, AnotherControllersDisksAreLeftAlone) {
    Boot(One(R"("count": 2, "drives": [{}],
                "foreign": [{"virtualDisks": [{"level": "RAID0", "drives": 1}]}])"));
    const auto onlyToTheSecond = Each(Field(&RecordedRequest::ctrlId, 1u));
    Preview(0);
    // Taken after the first controller's preview, so this copy includes its marks, which the
    // queries to the second controller must not disturb.
    const Set other = rig.Disk(0, 0);

    // Both controllers use the number 0xFF00, but only the first has been previewed. Its marks
    // must not answer for the second.
    EXPECT_THAT(Disks(63, 0xFF00, 1).results, IsEmpty());
    EXPECT_THAT(Preview(1).Of(SSPROP_CONTROLLERNUM_U32), ElementsAre(1));
    EXPECT_THAT(rig.Requests(), onlyToTheSecond);
    EXPECT_EQ(rig.Disk(0, 0), other);
    EXPECT_THAT(Disks(63, 0xFF00, 1).Of(SSPROP_CONTROLLERNUM_U32), ElementsAre(1));
    EXPECT_THAT(rig.Requests(), onlyToTheSecond);
}

TEST_F(ForeignPreviews, MarkingADiskUndoesNoOtherUpdate) {
    Boot(example);
    const Set spare = rig.Disk(0, 11);
    // The progress is 10 when the preview begins and changes to 20 while it is running. The mark
    // has to be added to the disk as stored at that moment; writing back a copy read earlier would
    // restore the 10.
    rig.Plant(SS_OBJ_ARRAY_DISK, spare.With({{SSPROP_PROGRESS_U32, 10}}));
    // The global spare is marked after the last disk has been read.
    rig.controller(0).Before(RequestMatch(SL_GET_PD_INFO).OnTarget(23), [&](const auto&) {
        rig.Plant(SS_OBJ_ARRAY_DISK, spare.With({{SSPROP_PROGRESS_U32, 20}}));
    });
    Preview();
    EXPECT_THAT(rig.Disk(0, 11),
                HasProperties({{SSPROP_IS_FOREIGN_GHS_U32, 1}, {SSPROP_PROGRESS_U32, 20}}));
}

TEST_F(ForeignPreviews, AConfiguredVirtualDiskIsListedWhenPartOfItIsForeign) {
    Boot(One(R"("drives": [{"count": 2}, {"pulled": true}, {}, {"pulled": true, "count": 2},
                           {"count": 5}],
        "virtualDisks": [{"name": "whole", "level": "RAID0", "members": [0]},
                         {"name": "revived", "level": "RAID0", "members": [1, 2]},
                         {"name": "still down", "level": "RAID0", "members": [3, 4, 5]},
                         {"name": "spare", "level": "RAID1", "members": [6, 7], "spares": [8]},
                         {"name": "running", "level": "RAID1", "members": [9, 10]}])"));
    // Disk 10 leaves a mirror that keeps running on disk 9, so on its return it is no part that
    // the virtual disk needs. It shows up as an orphan, and "running" is not listed.
    rig.controller(0).Pull(10);
    for (const u16 deviceId : {2, 4, 10}) rig.controller(0).Reinsert(deviceId);
    // The foreign disk here is the dedicated spare, not a member, and that is enough for the
    // virtual disk called "spare" to be listed.
    rig.controller(0).Change(
        [](Controller& controller) { FindDrive(controller, 8)->foreign = true; });
    rig.Discover();

    const auto listed = [](const char* name, u32 status, u32 reason) {
        return HasProperties({{SSPROP_NAME_STRING, name},
                              {SSPROP_STATUS_U32, status},
                              {SSPROP_FOREIGN_IMPORT_REASON_U32, reason}});
    };
    // Disk 2 completes "revived", which gets status 2. For "still down" disk 4 is back but disk 5
    // is not, so it keeps status 4 under the same reason, 2256.
    EXPECT_THAT(Preview().results,
                ElementsAre(listed("revived", 2, 2256), listed("still down", 4, 2256),
                            listed("spare", 2, 2256), listed("Orphan Drive 0", 4, 2254)));
    // Disk 1 never left the controller, yet it is listed with the returned disk 2, because the
    // list covers all the members of the virtual disk.
    EXPECT_THAT(Members(0xFF00), ElementsAre(1, 2));
}

TEST_F(ForeignPreviews, ALevelThatTheControllerLacksCannotBeImported) {
    Boot(One(R"("drives": [{"count": 3}],
                "foreign": [{"virtualDisks": [{"level": "RAID1E", "drives": 3, "isSSCD": 1}]}])"));
    // The state is 1, as for the intact virtual disk of the example. The obstacle shows in the
    // status and the reason.
    EXPECT_THAT(Preview().results,
                ElementsAre(HasProperties({{SSPROP_FOREIGN_IMPORT_REASON_U32, 2250},
                                           {SSPROP_SSD_CACHE_VD_U32, 1},
                                           {SSPROP_STATE_U64, 1},
                                           {SSPROP_STATUS_U32, 4}})));
}

TEST_F(ForeignPreviews, WithoutAViewOnlyOrphansAreListed) {
    const auto onlyOrphan =
        ElementsAre(AllOf(HasProperties({{SSPROP_NAME_STRING, "Orphan Drive 0"}}),
                          Lacks({SSPROP_VD_DISK_COUNT_U32})));
    Boot(One(R"("drives": [{}, {"security": {"locked": true, "foreign": true}}],
                "foreign": [{"virtualDisks": [{"level": "RAID1", "drives": 2}]}])"));
    EXPECT_THAT(Preview().results, onlyOrphan);
    // The locked foreign drive makes this request fail with status 59, and the preview goes on
    // without a view instead of failing.
    EXPECT_EQ(rig.Requests(SL_READ_CONFIG_AFTER_IMPORT).at(0).status, 59u);

    Boot(One(R"("drives": [{"foreign": true}])"));
    // With this personality a refused view is tolerated. On the example machine the same refusal
    // ends the preview with 2050.
    rig.Plant(SS_OBJ_CONTROLLER, rig.Controller(0).With({{SSPROP_CTRL_PERSONALITY_U32, 8}}));
    Refuse(SL_READ_CONFIG_AFTER_IMPORT, MFI_STAT_INVALID_CMD);
    EXPECT_THAT(Preview().results, onlyOrphan);
}

TEST_F(ForeignPreviews, BeyondTheControllersLimitTheConfigurationsAreReadOneByOne) {
    const auto machine = [](const std::string& limit) {
        return One(R"("limits": {"maxLDs": )" + limit + R"(}, "drives": [{"count": 7}],
            "virtualDisks": [{"level": "RAID0", "drives": 1, "count": 2}],
            "foreign": [{"virtualDisks": [{"level": "RAID0", "drives": 1, "count": 2}]},
                        {"virtualDisks": [{"level": "RAID1", "drives": 2}], "spares": [6]}])");
    };
    // Two configured and three foreign virtual disks make 5, which is more than 4.
    Boot(machine("4"));
    const Answer exceeded = Preview();
    Numbers indexes;
    for (const RecordedRequest& read : rig.Requests(SL_READ_CONFIG_AFTER_IMPORT)) {
        indexes.push_back(read.record.cmdParam.bytes[0]);
    }
    // The first read, with 0xFF, asks for all configurations together. After that has exceeded the
    // limit, configurations 0 and 1 are read by themselves, and their virtual disks still get
    // consecutive numbers.
    EXPECT_THAT(indexes, ElementsAre(0xFF, 0, 1));
    EXPECT_THAT(exceeded.Of(SSPROP_RAIDLEVEL_U32), ElementsAre(2, 2, 4));
    EXPECT_THAT(exceeded.results,
                Each(HasProperties({{SSPROP_VD_COUNT_U32, 5}, {SSPROP_FOREIGN_VD_COUNT_U32, 3}})));
    EXPECT_THAT(Members(0xFF02), ElementsAre(4, 5));
    EXPECT_THAT(Members(kGlobalSpares), ElementsAre(6));

    // Here the two configured virtual disks already fill the limit. The count stays at 2 and the
    // foreign count is left out, though the three foreign virtual disks are still listed.
    Boot(machine("2"));
    EXPECT_THAT(Preview().results, AllOf(SizeIs(3), Each(HasProperties({{SSPROP_VD_COUNT_U32, 2}})),
                                         Each(Lacks({SSPROP_FOREIGN_VD_COUNT_U32}))));
}

TEST_F(ForeignPreviews, AConfiguredVirtualDiskIsListedOnceThoughEveryViewHoldsIt) {
    // One configured and two foreign virtual disks exceed the limit of 2, so the configurations
    // are read one by one. Both views then contain the configured mirror, which must be listed
    // once, with reason 2256.
    Boot(One(R"("limits": {"maxLDs": 2}, "drives": [{"count": 5}],
        "virtualDisks": [{"level": "RAID1", "members": [0, 1], "spares": [2]}],
        "foreign": [{"count": 2, "virtualDisks": [{"level": "RAID0", "drives": 1}]}])"));
    rig.controller(0).Change(
        [](Controller& controller) { FindDrive(controller, 2)->foreign = true; });
    EXPECT_THAT(Preview().Of(SSPROP_FOREIGN_IMPORT_REASON_U32), ElementsAre(2256, 0, 0));
}

TEST_F(ForeignPreviews, MoreThan256VirtualDisksAreTooMany) {
    const auto machine = [](const std::string& second) {
        const std::string disks = R"({"virtualDisks": [{"level": "RAID0", "size": "1 GB", )";
        return One(R"("drives": [{"count": 2}], "foreign": [)" + disks +
                   R"("members": [0], "count": 200}]}, )" + disks + R"("members": [1], "count": )" +
                   second + "}]}]");
    };
    Boot(machine("56"));
    // The total is 200 + 56 = 256, which is still accepted. The list stops at 67 entries, 0xFF00
    // to 0xFF42, but the disks beyond it count towards the total.
    EXPECT_THAT(Preview().Of(SSPROP_FOREIGN_IMPORT_REASON_U32), AllOf(SizeIs(67), Each(0)));
    Boot(machine("57"));
    // One more makes 257, and then every listed virtual disk gets the reason 2249, not just those
    // past the limit.
    EXPECT_THAT(Preview().Of(SSPROP_FOREIGN_IMPORT_REASON_U32), AllOf(SizeIs(67), Each(2249)));
}

// On this host a nameless virtual disk takes 264 bytes, a span 68 and an orphan 245.
TEST_F(ForeignPreviews, LongListsComeInChunks) {
    // In the first case 11 * 264 = 2904 bytes fill a chunk, and 6 * 11 + 1 = 67 of the 68 virtual
    // disks are listed. In the second, 34 of 36 orphans are listed, though the last number is
    // again 0xFF42. In the last, the chunks hold 269 results: 30 virtual disks of 8 spans would
    // need 270, so the final span is cut off.
    const struct {
        std::string controller;
        Numbers chunkSizes;
        u32 lastNumber;
    } cases[] = {
        {R"("limits": {"maxLDs": 99}, "drives": [{}, {"foreign": true}], "foreign": [{"virtualDisks":
            [{"level": "RAID0", "members": [0], "size": "1 GB", "count": 68}]}])",
         {11, 11, 11, 11, 11, 11, 1},
         0xFF42},
        {R"("drives": [{"foreign": true, "count": 36}])", {12, 11, 11}, 0xFF42},
        // The eighth chunk is the last.
        {R"("drives": [{"count": 16}], "foreign": [{"virtualDisks": [{"level": "RAID10", "count": 40,
            "size": "1 GB", "members": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15]}]}])",
         {35, 36, 32, 31, 36, 32, 31, 36},
         0xFFF0 + 238},
    };
    for (const auto& [controller, chunkSizes, lastNumber] : cases) {
        Boot(One(controller));
        const Answer answer = Preview();
        EXPECT_EQ(answer.status, 0u);
        EXPECT_EQ(answer.chunkSizes, chunkSizes);
        EXPECT_EQ(answer.Of(SSPROP_LOGICAL_DRIVE_NUMBER_U32).back(), lastNumber);
        EXPECT_EQ(rig.UnreturnedCommandSets(), 0u);
    }
}

TEST_F(ForeignPreviews, TheEighthChunkOfADiskListTakesTheRestUpTo256Disks) {
    Machine machine = ParseMachineText(One(R"("enclosures": [{"count": 2, "slots": 130,
                                                "drives": [{"count": 129, "foreign": true}]}])"));
    ForeignConfiguration& foreign = machine.controllers[0].foreignConfigurations.emplace_back();
    for (const Drive& drive : machine.controllers[0].drives) {
        // The two enclosures hold 258 drives, of which 257 become global spares, one more than a
        // disk list may return.
        if (foreign.states.size() == 257) break;
        foreign.states[drive.deviceId] = MR_PD_STATE_HOT_SPARE;
        foreign.configuration.spares.push_back({drive.deviceId});
    }
    Boot(machine, {.log = DebugLog::Off});
    Preview();
    ExpectFailure(Disks(63, kGlobalSpares), 2050);

    // Pulling one spare leaves exactly 256. No new preview is needed, because the other disks keep
    // their marks.
    rig.controller(0).Pull(0);
    const Answer answer = Disks(63, kGlobalSpares);
    EXPECT_EQ(answer.status, 0u);
    EXPECT_THAT(answer.chunkSizes, SizeIs(8));
    EXPECT_THAT(answer.results, SizeIs(256));
}

TEST_F(ForeignPreviews, AnyRequestThatFailsEndsTheQuery) {
    Boot(example);
    for (const SL_COMMAND command : {SL_SCAN_FOR_FOREIGN_CONFIG, SL_READ_CONFIG_AFTER_IMPORT,
                                     SL_READ_CONFIG, SL_GET_PD_LIST, SL_GET_PD_INFO}) {
        Refuse(command, MFI_STAT_INVALID_CMD);
        ExpectFailure(Preview(), 2050);
        // A disk list is tried with refused commands outside the configuration type, as it relies
        // on the stored marks for what the configurations say.
        if (command.cmdType != SL_CONFIG_CMD_TYPE) ExpectFailure(Disks(63, 0xFF01), 2050);
        ClearInterference();
    }
}

TEST_F(ForeignPreviews, AForeignDiskThatIsNotStoredYetFailsThePreview) {
    Boot(example);
    // With events held back, the controller reports disk 50 while the store does not know it.
    // There is no object to mark, so the preview fails as a whole instead of leaving the disk out.
    HoldEvents();
    InsertDrive(0, Drive{.deviceId = 50, .foreign = true});
    ExpectFailure(Preview(), 2050);
}

TEST_F(ForeignPreviews, AQueryThatNamesNothingSendsNothing) {
    Boot(example);
    const Set nameless = rig.Controller(0).Without({SSPROP_CONTROLLERNUM_U32});
    // The blocks lack a controller, the controller's number or the virtual disk number. The last
    // one does name a controller, but sub-command 63 also needs to know which virtual disk is
    // meant.
    const Block blocks[] = {
        {.param8 = CommandSet(62)},
        {.param0 = nameless, .param8 = CommandSet(62)},
        {.param1 = 0xFF00, .param8 = CommandSet(63)},
        {.param0 = nameless, .param1 = 0xFF00, .param8 = CommandSet(65)},
        {.param0 = rig.Controller(0), .param8 = CommandSet(63)},
    };
    for (const Block& block : blocks) {
        ExpectFailure(Ask(mokcmds::Get_Foreign_Config, block), 2050);
        EXPECT_THAT(rig.Requests(), IsEmpty());
    }
}

TEST_F(ForeignPreviews, WhenAnAllocationFailsTheAnswerIsWholeOrAFailure) {
    Boot(One(R"("drives": [{"count": 8}, {"foreign": true}], "foreign": [{"spares": [7],
        "virtualDisks": [{"level": "RAID0", "members": [0, 1, 2, 3, 4, 5]},
                         {"level": "RAID0", "members": [6], "size": "1 GB", "count": 10}]}])"),
         {.log = DebugLog::Off});
    const std::function<Answer()> queries[] = {[&] { return Preview(); },
                                               [&] { return Disks(63, 0xFF00); }};
    for (const auto& query : queries) {
        // The disk list depends on the marks of a preview, so one has to succeed before any
        // allocation is made to fail.
        Preview();
        const std::vector<Set> marked = rig.Objects(SS_OBJ_ARRAY_DISK);
        const Answer whole = query();
        // With several chunks, a failure can also strike after part of the answer has been sent,
        // which is when a partial list could pass for a whole one.
        ASSERT_GT(whole.chunkSizes.size(), 1u);
        // Each round fails a later allocation. Once the query finishes before reaching the nth
        // one, no fault is injected and the loop ends, so the number of allocations need not be
        // known.
        for (u64 nth = 1, injected = 1; injected > 0; ++nth) {
            SCOPED_TRACE("allocation " + std::to_string(nth));
            FailAllocation(nth);
            const Answer answer = query();
            injected = FaultsInjected();
            ClearFaults();
            // When it is the last post that fails, only the return value can tell.
            ASSERT_EQ(answer.status.value_or(272), answer.returned);
            // After a failure the marks are not compared. A success, however, must match the
            // undisturbed run in both its results and its marks.
            if (answer.returned == 272) continue;
            ASSERT_EQ(answer.returned, 0u);
            ASSERT_EQ(answer.results, whole.results);
            ASSERT_EQ(rig.Objects(SS_OBJ_ARRAY_DISK), marked);
        }
    }
}

using ForeignInternals = InternalsTest;

TEST_F(ForeignInternals, ADiskThatIsRemovedMeanwhileIsNotBroughtBack) {
    Boot(ExampleMachine("foreign.json"));
    const HostSet spare(rig.Disk(0, 11));
    std::future<void> removal;
    // The global spare is marked after the last disk has been read.
    rig.controller(0).Before(RequestMatch(SL_GET_PD_INFO).OnTarget(23), [&](const auto&) {
        // The removal needs a thread of its own because the hook runs in the middle of the
        // preview. The async policy starts it at once, where a deferred task would wait for get().
        removal = std::async(std::launch::async, [&] {
            sasmok::ApplyRemovalMode({.deviceId = 11, .removal = sasmok::RemovalMode::Delete},
                                     spare);
        });
        // The wait is limited because the removal may be unable to finish until the preview moves
        // on, and waiting for it without end could then block both.
        removal.wait_for(std::chrono::milliseconds(100));
    });
    rig.Send(mokcmds::Get_Foreign_Config, {.param0 = rig.Controller(0), .param8 = CommandSet(62)});
    removal.get();
    // Whichever of the two gets to the disk first, marking it must not store it again after the
    // removal.
    EXPECT_FALSE(rig.Disk(0, 11));
}

TEST_F(ForeignInternals, AChunkTakes256ResultsHoweverSmall) {
    using sasmok::ChunkedAnswer;
    _mokmulti block{};
    ChunkedAnswer answer("test", &block, ChunkedAnswer::Overflow::Dropped);
    // Empty sets take so little space that the number of results is what fills the chunk: 256 fit,
    // and the next one is refused.
    for (u32 entry = 1; entry <= 256; ++entry) ASSERT_TRUE(answer.Add(sasmok::NewSet()));
    EXPECT_FALSE(answer.Add(sasmok::NewSet()));
}

}  // namespace
}  // namespace standin
