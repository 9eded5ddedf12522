#include "tests/capabilities/create_query_fixture.h"

namespace standin {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

constexpr char kEightEqual[] = R"({"count": 8, "size": "100 GiB"})";
constexpr char kEightUnsorted[] = R"({"size": "400 GiB"}, {"size": "300 GiB"},
    {"count": 2, "size": "200 GiB"}, {"count": 4, "size": "100 GiB"})";

Set Mirroring(const Set& more = {}) { return Level(SS_RAID10, more.With({{SSPROP_RULES_U32, 6}})); }

TEST_F(CreateQuery, OffersEveryLevelOfTheControllerInOrder) {
    Start(MIXED_SPANS_MODEL, kEightEqual);
    controller = controller.With({{SSPROP_RAIDLEVEL_MASK_U32, 0xFFFFFF},
                                  {SSPROP_MIN_NUMBER_OF_DISKS_R1E_U32, 3},
                                  {SSPROP_MAX_NUMBER_OF_DISKS_R1E_U32, 5}});
    EXPECT_EQ(Ask({}), (Offers{{SS_RAID0, 100 * GiB, {0}},
                               {SS_RAID1, 100 * GiB, {0, 1}},
                               {SS_RAID5, 200 * GiB, {0, 1, 2}},
                               {SS_RAID6, 200 * GiB, {0, 1, 2, 3}},
                               {SS_RAID10, 200 * GiB, {0, 1, 2, 3}},
                               {SS_RAID50, 400 * GiB, {0, 1, 2, 3, 4, 5}},
                               {SS_RAID60, 400 * GiB, {0, 1, 2, 3, 4, 5, 6, 7}},
                               {SS_RAID1E, 200 * GiB, {0, 1, 2, 3, 4}}}));

    controller.Put(SSPROP_RAIDLEVEL_MASK_U32, SS_RAID1);
    EXPECT_EQ(Ask(Level(SS_RAID1 | SS_RAID5)), (Offers{{SS_RAID1, 100 * GiB, {0, 1}}}));
}

TEST_F(CreateQuery, AResultDescribesItsLayout) {
    Start(MIXED_SPANS_MODEL, kEightEqual);
    controller =
        controller.With({{SSPROP_PDMIX_MASK_U32, 2}, {SSPROP_CTRL_MIN_CREATE_DISK_SIZE_U64, GiB}});
    const std::vector<Set> results = Results(Level(SS_RAID50, {{SSPROP_SPAN_LENGTH_U32, 4}}));
    EXPECT_THAT(results, ElementsAre(Set{{SSPROP_PROTECTION_POLICY_DHS_COUNT_U32, 0},
                                         {SSPROP_VD_PI_FLAG_U32, 0},
                                         {SSPROP_SIZE_U64, 600 * GiB},
                                         {SSPROP_MIN_SIZE_U64, GiB},
                                         {SSPROP_RAIDLEVEL_U32, SS_RAID50},
                                         {SSPROP_PROTOCOL_MASK_U32, 0x100},
                                         {SSPROP_MEDIA_MASK_U32, 1},
                                         {SSPROP_SECTOR_SIZE_MASK_U32, 512},
                                         {SSPROP_PDMIX_MASK_U32, 2},
                                         {SSPROP_SECURE_FLAG_U32, 0},
                                         {SSPROP_SPAN_LENGTH_U32, 0},
                                         {SSPROP_DISK_LIST, disks}}));
    EXPECT_THAT(
        Results(Level(SS_RAID0)),
        ElementsAre(Lacks({SSPROP_PROTECTION_POLICY_DHS_COUNT_U32, SSPROP_SPAN_LENGTH_U32})));
}

TEST_F(CreateQuery, TheRulesChooseWhetherDisksAreSorted) {
    Start(EQUAL_SPANS_MODEL, kEightUnsorted);
    controller = controller.With({{SSPROP_RAIDLEVEL_MASK_U32, ~0U},
                                  {SSPROP_MIN_NUMBER_OF_DISKS_R1E_U32, 3},
                                  {SSPROP_MAX_NUMBER_OF_DISKS_R1E_U32, 3}});
    const Offers sorted = {{SS_RAID0, 100 * GiB, {4}},
                           {SS_RAID1, 100 * GiB, {4, 5}},
                           {SS_RAID5, 200 * GiB, {4, 5, 6}},
                           {SS_RAID6, 200 * GiB, {4, 5, 6, 7}},
                           {SS_RAID10, 200 * GiB, {4, 5, 6, 7}},
                           {SS_RAID50, 400 * GiB, {4, 5, 6, 7, 2, 3}},
                           {SS_RAID60, 600 * GiB, {4, 5, 6, 7, 2, 3, 1, 0}},
                           {SS_RAID1E, 150 * GiB, {4, 5, 6}}};
    const Offers asGiven = {{SS_RAID0, 400 * GiB, {0}},
                            {SS_RAID1, 200 * GiB, {2, 3}},
                            {SS_RAID5, 200 * GiB, {4, 5, 6}},
                            {SS_RAID6, 200 * GiB, {4, 5, 6, 7}},
                            {SS_RAID10, 300 * GiB, {2, 3, 4, 5}},
                            {SS_RAID50, 600 * GiB, {0, 1, 2, 3, 4, 5}},
                            {SS_RAID60, 600 * GiB, {0, 1, 2, 3, 4, 5, 6, 7}},
                            {SS_RAID1E, 300 * GiB, {0, 1, 2}}};
    for (const u32 rules : {0, 1, 2, 3}) {
        EXPECT_EQ(Ask({{SSPROP_RULES_U32, rules}}), rules < 2 ? sorted : asGiven) << rules;
    }

    std::ranges::reverse(disks);
    EXPECT_EQ(Ask({}), sorted) << "equal sizes go by slot";
}

TEST_F(CreateQuery, TheRulesChooseBetweenWholeDisksAndTheirFreeSpace) {
    Start(MIXED_SPANS_MODEL, kEightEqual);
    for (Set& disk : disks) disk.Put(SSPROP_LARGESTCONTIGUOUSFREESPACE_U64, 40 * GiB);
    for (const auto& [rules, size] : {std::pair{0, 80}, {1, 200}, {2, 80}, {3, 200}, {6, 80}}) {
        EXPECT_EQ(Ask(Level(SS_RAID10, {{SSPROP_RULES_U32, rules}})),
                  (Offers{{SS_RAID10, size * GiB, {0, 1, 2, 3}}}))
            << rules;
    }
}

TEST_F(CreateQuery, ARequestBeyondTheControllersLimitsHasNoResult) {
    Start(MIXED_SPANS_MODEL, kEightEqual);
    controller = controller.With({{SSPROP_CTRL_MIN_CREATE_DISK_SIZE_U64, GiB},
                                  {SSPROP_CTRL_MAX_CREATE_DISK_SIZE_U64, 350 * GiB},
                                  {SSPROP_MAX_DRIVES_PER_SPAN_U32, 4},
                                  {SSPROP_MAX_NUMBER_OF_DISKS_R5_U32, 6}});
    const Set window{{SSPROP_MIN_OS_DRIVE_SIZE_U64, 1}, {SSPROP_MAX_OS_DRIVE_SIZE_U64, 50 * GiB}};
    const std::pair<Set, u64> cases[] = {
        {Level(SS_RAID5, {{SSPROP_MIN_DRIVES_U32, 2}}), 0},
        {Level(SS_RAID5, {{SSPROP_MIN_DRIVES_U32, 6}}), 350},
        {Level(SS_RAID5, {{SSPROP_MIN_DRIVES_U32, 7}}), 0},
        {Level(SS_RAID5, {{SSPROP_MAX_DRIVES_U32, 2}}), 0},
        {Level(SS_RAID5, {{SSPROP_MAX_DRIVES_U32, 7}}), 0},
        {Level(SS_RAID5, {{SSPROP_MAX_DRIVES_U32, 3}, {SSPROP_SIZE_U64, 201 * GiB}}), 0},
        {Level(SS_RAID5, {{SSPROP_SIZE_U64, 350 * GiB}}), 350},
        {Level(SS_RAID5, {{SSPROP_SIZE_U64, 351 * GiB}}), 0},
        {Level(SS_RAID5, {{SSPROP_MIN_SIZE_U64, GiB - 1}}), 0},
        {Level(SS_RAID5, {{SSPROP_MIN_SIZE_U64, 201 * GiB}}), 0},
        {Level(SS_RAID5, window.With({{SSPROP_MIN_SIZE_U64, 1}})), 50},
        {Level(SS_RAID5, window.With({{SSPROP_MIN_OS_DRIVE_SIZE_U64, 0}})), 200},
        {Level(SS_RAID50, {{SSPROP_SPAN_LENGTH_U32, 4}}), 350},
        {Level(SS_RAID50, {{SSPROP_SPAN_LENGTH_U32, 6}}), 0},
        {Level(SS_RAID60, {{SSPROP_SPAN_LENGTH_U32, 1}}), 0},
    };
    for (const auto& [request, size] : cases) {
        const Offers offers = Ask(request);
        EXPECT_EQ(offers.empty() ? 0 : offers.front().size, size * GiB) << request;
    }

    controller = controller.Without(
        {SSPROP_CTRL_MIN_CREATE_DISK_SIZE_U64, SSPROP_CTRL_MAX_CREATE_DISK_SIZE_U64});
    EXPECT_THAT(
        Results(Level(SS_RAID5, {{SSPROP_MIN_DRIVES_U32, 6}})),
        ElementsAre(HasProperties(
            {{SSPROP_SIZE_U64, 500 * GiB},
             {SSPROP_MIN_SIZE_U64, rig.Controller(0)[SSPROP_CTRL_MIN_CREATE_DISK_SIZE_U64]}})));
}

TEST_F(CreateQuery, ALevelOfWholeDisksHasOneSizeExceptOnSomeModels) {
    Start(MIXED_SPANS_MODEL, kEightEqual);
    controller.Put(SSPROP_FULL_DISK_RAIDLEVEL_MASK_U32, SS_RAID1);
    const Set request = Level(SS_RAID1, {{SSPROP_SIZE_U64, 9 * GiB}, {SSPROP_MIN_SIZE_U64, GiB}});
    EXPECT_THAT(Results(request), ElementsAre(HasProperties({{SSPROP_SIZE_U64, 100 * GiB},
                                                             {SSPROP_MIN_SIZE_U64, 100 * GiB}})));
    controller.Put(SSPROP_CONTROLLER_MODEL_U32, EQUAL_SPANS_MODEL);
    EXPECT_THAT(
        Results(request),
        ElementsAre(HasProperties({{SSPROP_SIZE_U64, 100 * GiB}, {SSPROP_MIN_SIZE_U64, GiB}})));
}

TEST_F(CreateQuery, OnlyARaid10MayFallShortOfTheSizeAndLaterGroupsNeedNoMore) {
    Start(MIXED_SPANS_MODEL, R"({"count": 5, "size": "100 GiB"},
                                {"count": 4, "size": "300 GiB", "interface": "sata"})");
    EXPECT_EQ(Ask(Level(SS_RAID6 | SS_RAID10, {{SSPROP_SIZE_U64, 700 * GiB}})),
              (Offers{{SS_RAID10, 200 * GiB, {0, 1, 2, 3}}}));
}

TEST_F(CreateQuery, AnUnevenRaid10ListsTheFirmwaresSpans) {
    Start(UNEVEN_SPANS_MODEL, R"({"count": 11, "size": "100 GiB"})");
    const Set ten{{SSPROP_MIN_DRIVES_U32, 10}};
    const std::vector<Set> results = Results(Level(SS_RAID10, ten));
    ASSERT_THAT(results, ElementsAre(AllOf(
                             HasProperties({{SSPROP_SPANCOUNT_LIST_U32, std::vector<u32>{2}},
                                            {SSPROP_SPANLENGTH_LIST_U32, std::vector<u32>{4, 6}},
                                            {SSPROP_MIRRORID_LIST_U32,
                                             std::vector<u32>{1, 1, 2, 2, 4, 4, 5, 5, 6, 6}}}),
                             Lacks({SSPROP_SPAN_LENGTH_U32}))));
    EXPECT_EQ(OfferOf(results[0]), (Offer{SS_RAID10, 500 * GiB, {0, 5, 1, 6, 2, 7, 3, 8, 4, 9}}));

    rig.controller(0).Refuse(MR_DCMD_LD_GET_SPAN_LIST, MFI_STAT_INVALID_PARAMETER);
    EXPECT_THAT(Ask(Level(SS_RAID10, ten)), IsEmpty());
}

TEST_F(CreateQuery, AnExistingUnevenRaid10ListsAllItsSpansButNeedsNone) {
    Start(UNEVEN_SPANS_MODEL, R"({"count": 6, "size": "100 GiB"})",
          R"({"level": "RAID10", "slots": [5, 0, 4, 1, 3, 2], "size": "150 GiB"})");
    const std::vector<Set> results = Results(Level(SS_RAID10));
    ASSERT_THAT(results, ElementsAre(HasProperties(
                             {{SSPROP_SPANCOUNT_LIST_U32, std::vector<u32>{3}},
                              {SSPROP_SPANLENGTH_LIST_U32, std::vector<u32>{2, 2, 2}},
                              {SSPROP_MIRRORID_LIST_U32, std::vector<u32>{1, 1, 3, 3, 5, 5}}})));
    EXPECT_EQ(OfferOf(results[0]), (Offer{SS_RAID10, 150 * GiB, {5, 0, 4, 1, 3, 2}}));

    rig.controller(0).Refuse(MR_DCMD_LD_GET_SPAN_LIST, MFI_STAT_INVALID_PARAMETER);
    EXPECT_THAT(Results(Level(SS_RAID10)),
                ElementsAre(HasProperties({{SSPROP_SIZE_U64, 150 * GiB},
                                           {SSPROP_SPANCOUNT_LIST_U32, std::vector<u32>{0}}})));
}

TEST_F(CreateQuery, OnlyTheControllerOfTheDisksIsAsked) {
    const auto with = [](const std::string& level) {
        return R"({"enclosures": [{"drives": [{"count": 4, "size": "100 GiB"}]}], "virtualDisks":
                   [{"level": ")" +
               level + R"(", "drives": 4, "size": "60 GiB"}]})";
    };
    Start(with("RAID5") + ", " + with("RAID10"));
    controller = rig.Controller(1);
    disks = {rig.Disk(1, 0), rig.Disk(1, 1), rig.Disk(1, 2), rig.Disk(1, 3)};
    EXPECT_EQ(Ask(Level(SS_RAID5 | SS_RAID10)), (Offers{{SS_RAID10, 140 * GiB, {0, 1, 2, 3}}}));
    EXPECT_THAT(rig.Requests(), AllOf(testing::Contains(Request(MR_DCMD_LD_GET_SPAN_LIST)),
                                      testing::Each(testing::Field(&RecordedRequest::ctrlId, 1U))));
}

TEST_F(CreateQuery, ARaid1EThatCannotBeBuiltIsAnsweredWithARaid10) {
    Start(UNEVEN_SPANS_MODEL, R"({"count": 4, "size": "100 GiB"})");
    EXPECT_THAT(Results(Level(SS_RAID1E)),
                ElementsAre(AllOf(HasProperties({{SSPROP_RAIDLEVEL_U32, SS_RAID10},
                                                 {SSPROP_SIZE_U64, 200 * GiB},
                                                 {SSPROP_SPAN_LENGTH_U32, 2}}),
                                  Lacks({SSPROP_SPANLENGTH_LIST_U32}))));
}

TEST_F(CreateQuery, IntelligentMirroringChoosesTheSpansForTheDisksItKeeps) {
    Start(UNEVEN_SPANS_MODEL, R"({"count": 22, "size": "100 GiB"})");
    const Set all = Mirroring({{SSPROP_MIN_DRIVES_U32, 22}});
    const auto shape = [](u64 size, u32 spanLength) {
        return ElementsAre(AllOf(
            HasProperties({{SSPROP_SIZE_U64, size * GiB}, {SSPROP_SPAN_LENGTH_U32, spanLength}}),
            Lacks({SSPROP_SPANLENGTH_LIST_U32})));
    };
    controller.Put(SSPROP_CTRL_RAIDLEVEL_1E0_RLQ0_U32, 1);
    EXPECT_THAT(Results(all), shape(1000, 4));
    controller.Put(SSPROP_CTRL_RAIDLEVEL_1E0_RLQ0_U32, 0);
    EXPECT_THAT(Results(all), shape(1100, 2));

    EXPECT_THAT(Results(all.With(Level(SS_RAID0 | SS_RAID5))), IsEmpty());
    EXPECT_THAT(rig.Requests(MR_DCMD_LD_GET_SPAN_LIST), IsEmpty());
}

TEST_F(CreateQuery, IntelligentMirroringPairsTheDisksOfTwoEnclosures) {
    for (const char* connector : {"0", "1"}) {
        Start(std::string(R"({"model": "0x1F0B", "flags": {"supportMoreThan8Phys": false,
            "supportEnclEnumeration": false, "supportMultipath": false}, "enclosures": [
            {"drives": [{"count": 3, "size": "100 GiB", "deviceId": 10}]},
            {"drives": [{"count": 2, "size": "100 GiB", "deviceId": 20}], "connector": )") +
              connector + "}]}");
        ASSERT_EQ(disks.back()[SSPROP_CHANNEL_U32], std::stoi(connector));
        EXPECT_EQ(Ask(Mirroring()), (Offers{{SS_RAID10, 200 * GiB, {10, 20, 11, 21}}}))
            << connector;
    }
}

TEST_F(CreateQuery, IntelligentMirroringThatKeepsTooFewDisksForASpanHasNoResult) {
    Start(UNEVEN_SPANS_MODEL, R"({"count": 4})");
    controller.Put(SSPROP_CTRL_RAIDLEVEL_1E0_RLQ0_U32, 1);
    for (u32 i = 0; i < disks.size(); ++i) disks[i].Put(SSPROP_CHANNEL_U32, i / 2);
    ASSERT_THAT(Results(Mirroring()), SizeIs(1));

    disks[3].Put(SSPROP_STATE_U64, SS_STATE_FAILED);
    EXPECT_THAT(Results(Mirroring()), IsEmpty());
    EXPECT_TRUE(rig.Logged("status 4294967295"));
}

TEST_F(CreateQuery, EachLevelCarriesItsOwnNumberOfDedicatedSpares) {
    RigOptions options;
    u32 count = 0;
    for (const char* key : {"RAID1", "RAID5", "RAID6", "RAID10", "RAID50", "RAID60", "GHS"}) {
        options.settings.push_back({"ProtectionPolicies", key, std::to_string(++count)});
    }
    ASSERT_EQ(Boot(R"({"controllers": [{"drives": [{"count": 8}]}]})", options), 0U);
    rig.Forget();
    disks = rig.Objects(SS_OBJ_ARRAY_DISK);
    controller = rig.Controller(0).With(
        {{SSPROP_MIN_NUMBER_OF_DISKS_R1E_U32, 4}, {SSPROP_MAX_NUMBER_OF_DISKS_R1E_U32, 8}});
    const auto counts = [&](u32 levels) {
        std::vector<u32> all;
        for (const Set& result : Results(Level(levels))) {
            all.push_back(result.U32(SSPROP_PROTECTION_POLICY_DHS_COUNT_U32).value_or(0));
        }
        return all;
    };
    controller.Put(SSPROP_RAIDLEVEL_MASK_U32, ~0U);
    EXPECT_THAT(counts(~0U), ElementsAre(0, 1, 2, 3, 4, 5, 6, 1));
    controller.Put(SSPROP_RAIDLEVEL_MASK_U32, SS_RAID10);
    EXPECT_THAT(counts(SS_RAID1E), ElementsAre(4));
}

TEST_F(CreateQuery, SparesAreProposedOnlyForASingleRedundantResult) {
    Start(MIXED_SPANS_MODEL, R"({"count": 3})");
    const auto spares = [&](u32 levels, u32 propose = 1) {
        const std::vector<Set> results =
            Results(Level(levels, {{SSPROP_PROPOSE_DHS_U32, propose}}));
        return results.at(0).Sets(SSPROP_DEDICATED_HOTSPARE_LIST);
    };
    EXPECT_THAT(spares(SS_RAID1 | SS_RAID6), ElementsAre(disks[2]));
    EXPECT_THAT(spares(SS_RAID1 | SS_RAID5), IsEmpty());
    EXPECT_THAT(spares(SS_RAID1, 0), IsEmpty());
    EXPECT_THAT(spares(SS_RAID0), IsEmpty());

    controller.Put(SSPROP_CONTROLLER_MODEL_U32, 0x1F1D);
    EXPECT_THAT(spares(SS_RAID1), IsEmpty());
    controller = controller.Without({SSPROP_CONTROLLER_MODEL_U32});
    EXPECT_THAT(spares(SS_RAID1), IsEmpty());
}

TEST_F(CreateQuery, WithoutALayoutTheCommandSetComesBackBare) {
    Start(MIXED_SPANS_MODEL, R"({"count": 2})");
    const Set bare = CommandSet(SS_CMD_CREATE_VIRTUAL_DISK).With({{SSPROP_COMMAND_U64, 52}});
    Block tooFew = Question(Level(SS_RAID5));
    tooFew.param8 = bare.With({{SSPROP_NAME_STRING, "more"}});
    Block none = tooFew;
    none.param0 = nullptr;
    for (const Block& question : {tooFew, none}) {
        EXPECT_EQ(rig.Send(mokcmds::Get_VD_Configs, question), 0U);
        const std::vector<Notification> answers = rig.TakeNotifications();
        ASSERT_THAT(answers, ElementsAre(Completion(0)));
        EXPECT_FALSE(answers[0].payload);
        EXPECT_EQ(answers[0].command, bare);
    }
}

TEST_F(CreateQuery, BadQuestionsFail) {
    Start(MIXED_SPANS_MODEL, R"({"count": 2})");
    for (Argument Block::*slot : {&Block::param1, &Block::param2, &Block::param3}) {
        Block question = Question(Level(SS_RAID1));
        question.*slot = nullptr;
        EXPECT_EQ(rig.Send(mokcmds::Get_VD_Configs, question), 2050U);
        EXPECT_THAT(rig.TakeNotifications(), ElementsAre(Completion(2050)));
    }

    Block unknown = Question(Level(SS_RAID1));
    unknown.param8 = CommandSet(2);
    EXPECT_EQ(rig.Send(mokcmds::Get_VD_Configs, unknown), 2052U);
    controller.Put(SSPROP_ATTRIBUTES_MASK_U32, 0);
    EXPECT_EQ(rig.Send(mokcmds::Get_VD_Configs, Question({{SSPROP_SECURE_FLAG_U32, 1}})), ~0U);
    EXPECT_THAT(rig.Notifications(), IsEmpty());
    EXPECT_THAT(rig.Requests(), IsEmpty());
}

TEST_F(CreateQuery, RunningOutOfMemoryNeverGivesAPartialAnswer) {
    for (const Set& request : {Level(SS_RAID1 | SS_RAID10), Level(SS_RAID60)}) {
        Start(UNEVEN_SPANS_MODEL, R"({"count": 6})",
              R"({"level": "RAID1", "drives": 2, "size": "1 GiB"})");
        const std::vector<Set> whole = Results(request);
        for (u64 nth = 1;; ++nth) {
            ClearFaults();
            FailAllocation(nth);
            const u32 status = rig.Send(mokcmds::Get_VD_Configs, Question(request));
            if (FaultsInjected() == 0) break;
            EXPECT_THAT(status, testing::AnyOf(0U, 272U)) << nth;
            const std::vector<Notification> answers = rig.TakeNotifications();
            EXPECT_THAT(answers, SizeIs(1)) << nth;
            for (const Notification& answer : answers) {
                EXPECT_EQ(answer.Results(), answer.status == 0U ? whole : std::vector<Set>())
                    << nth;
            }
        }
        ClearFaults();
        EXPECT_EQ(rig.Leftovers(), "");
    }
}

}  // namespace
}  // namespace standin
