#include "sasmok/controller/foreign_ops.h"

#include "standin/caching/control.h"
#include "tests/controller/posted.h"
#include "tests/support/internals_test.h"

namespace standin {
namespace {

using enum mokcmds;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;
using testing::UnorderedElementsAre;

using Texts = std::vector<std::string>;

// Controller 0 has nothing foreign. Controller 1 has a mirror of its own and the disks of two
// others, an orphan (device 5) and a locked disk (device 6) that nothing can read.
constexpr char kMachine[] = R"({"controllers": [
    {"drives": [{"count": 2}], "virtualDisks": [{"level": "RAID1", "drives": 2}]},
    {"enclosures": [{"drives": [
        {"count": 5}, {"foreign": true},
        {"foreign": true,
         "security": {"fdeCapable": true, "secured": true, "locked": true, "foreign": true}}]}],
     "virtualDisks": [{"level": "RAID1", "slots": [0, 1], "name": "own"}],
     "foreign": [{"virtualDisks": [{"level": "RAID1", "slots": [2, 3], "name": "theirs"}]},
                 {"virtualDisks": [{"level": "RAID0", "slots": [4], "name": "single"}]}]}]})";

class ForeignOperations : public InternalsTest {
  protected:
    void Start(const auto& machine) {
        Boot(machine);
        EXPECT_EQ(rig.StartMonitoring(), 0u);
        rig.Forget();
    }

    u32 Operate(s64 subCommand, const Set& controller) {
        return rig.Send(ControllerSimpleOperation,
                        {.param0 = controller, .param8 = CommandSet(subCommand)});
    }
    u32 Operate(s64 subCommand, u32 number = 1) {
        return Operate(subCommand, rig.Controller(number));
    }

    void ExpectOutcome(u32 alert, u32 status) { standin::ExpectOutcome(rig, alert, status); }

    // The replacement texts of each alert of this number, in order.
    std::vector<Texts> TextsOf(u32 alert) {
        std::vector<Texts> texts;
        for (const Notification& sent : rig.Notifications()) {
            if (sent.IsAlert() && sent.alert == alert) texts.push_back(sent.strings);
        }
        return texts;
    }

    std::vector<u32> Indexes(SL_COMMAND command) {
        std::vector<u32> indexes;
        for (const RecordedRequest& sent : rig.Requests(command)) {
            indexes.push_back(sent.record.cmdParam.bytes[0]);
        }
        return indexes;
    }

    std::vector<std::string> Names(u32 number) {
        std::vector<std::string> names;
        for (const Set& disk : rig.Objects(SS_OBJ_VIRTUAL_DISK, rig.Controller(number))) {
            if (auto name = disk.String(SSPROP_NAME_STRING)) names.push_back(*name);
        }
        return names;
    }
};

TEST_F(ForeignOperations, ImportingWhereNothingIsForeignSendsNoImport) {
    Start(kMachine);
    EXPECT_EQ(Operate(SS_CMD_IMPORT_FOREIGN_CONFIG, 0), 0u);
    ExpectOutcome(0x8C0, 0);
    EXPECT_THAT(rig.Requests(SL_SCAN_FOR_FOREIGN_CONFIG), testing::Not(IsEmpty()));
    EXPECT_THAT(rig.Requests(SL_IMPORT_FOREIGN_CONFIG), IsEmpty());
}

// The drives that belong to no foreign virtual disk are named, but the import has succeeded.
TEST_F(ForeignOperations, EachConfigurationIsImportedOnItsOwnAndTheOrphansAreNamed) {
    Start(kMachine);
    EXPECT_EQ(Operate(SS_CMD_IMPORT_FOREIGN_CONFIG), 0u);
    EXPECT_THAT(TextsOf(0x949), UnorderedElementsAre(Texts{"5"}, Texts{"6"}));
    ExpectOutcome(0x8C0, 0);
    EXPECT_THAT(Indexes(SL_IMPORT_FOREIGN_CONFIG), ElementsAre(0, 1, 2));
    EXPECT_THAT(rig.Requests(SL_IMPORT_FOREIGN_CONFIG),
                testing::Each(testing::Field(&RecordedRequest::ctrlId, rig.controller(1).id())));
    EXPECT_THAT(Names(1), UnorderedElementsAre("own", "theirs", "single"));
    EXPECT_THAT(Names(0), SizeIs(1));
}

TEST_F(ForeignOperations, AnImportThatFailsForOneConfigurationFailsButImportsTheOthers) {
    Start(kMachine);
    rig.controller(1).Refuse(SL_IMPORT_FOREIGN_CONFIG, MFI_STAT_WRONG_STATE, 1, 0);
    EXPECT_EQ(Operate(SS_CMD_IMPORT_FOREIGN_CONFIG), 2239u);
    ExpectOutcome(3058, 2239);
    EXPECT_THAT(Indexes(SL_IMPORT_FOREIGN_CONFIG), ElementsAre(0, 1, 2));
    EXPECT_THAT(Names(1), UnorderedElementsAre("own", "single"));
}

// The orphan check runs all the same. No foreign disk has been previewed, so none is known to
// belong to a foreign virtual disk, and a clear fails for them.
TEST_F(ForeignOperations, AFailedScanIsTheOperationsOwnFailure) {
    Start(kMachine);
    for (const auto& [subCommand, status] : {std::pair{47, 2239u}, {46, 2050u}, {55, 2050u}}) {
        rig.Forget();
        rig.controller(1).Refuse(SL_SCAN_FOR_FOREIGN_CONFIG, MFI_STAT_WRONG_STATE, 1);
        EXPECT_EQ(Operate(subCommand), subCommand == 46 ? 2337u : status) << subCommand;
        EXPECT_THAT(rig.Requests(SL_IMPORT_FOREIGN_CONFIG), IsEmpty());
        EXPECT_THAT(rig.Requests(SL_CLEAR_FOREIGN_CONFIG), IsEmpty());
        EXPECT_THAT(TextsOf(0x949),
                    ElementsAre(Texts{"2"}, Texts{"3"}, Texts{"4"}, Texts{"5"}, Texts{"6"}));
    }
}

// A disk that cannot be read stays foreign, and so the clear has not done what was asked.
TEST_F(ForeignOperations, AClearThatLeavesAForeignDiskFailsWithTheOrphan) {
    Start(kMachine);
    EXPECT_EQ(Operate(SS_CMD_REMOVE_FOREIGN_CONFIG), 2337u);
    EXPECT_THAT(TextsOf(0x949), ElementsAre(Texts{"6"}));
    ExpectOutcome(3058, 2337);
    EXPECT_THAT(Indexes(SL_CLEAR_FOREIGN_CONFIG), ElementsAre(0xFF));
    const Controller after = rig.controller(1).Model();
    for (const u16 deviceId : {2, 3, 4, 5}) EXPECT_FALSE(FindDrive(after, deviceId)->foreign);
    EXPECT_TRUE(FindDrive(after, 6)->foreign);
}

TEST_F(ForeignOperations, AClearOfEverythingPostsItsAlert) {
    Start(R"({"controllers": [{"drives": [{"count": 2}, {"foreign": true}],
              "foreign": [{"virtualDisks": [{"level": "RAID1", "members": [0, 1]}]}]}]})");
    EXPECT_EQ(Operate(SS_CMD_REMOVE_FOREIGN_CONFIG, 0), 0u);
    ExpectOutcome(0x8BF, 0);
    EXPECT_THAT(TextsOf(0x949), IsEmpty());

    rig.Forget();
    rig.controller(0).Refuse(SL_CLEAR_FOREIGN_CONFIG, MFI_STAT_WRONG_STATE);
    EXPECT_EQ(Operate(SS_CMD_REMOVE_FOREIGN_CONFIG, 0), 2050u);
    ExpectOutcome(3058, 2050);
}

TEST_F(ForeignOperations, ARecoveryImportsEverythingAtOnceAfterReadingTheView) {
    Start(kMachine);
    EXPECT_EQ(Operate(SS_CMD_RECOVER_FOREIGN_CONFIG), 0u);
    ExpectOutcome(0, 0);
    std::vector<RequestKind> order;
    for (const RecordedRequest& sent : rig.Requests()) {
        if (sent.kind == SL_READ_CONFIG_AFTER_IMPORT || sent.kind == SL_IMPORT_FOREIGN_CONFIG) {
            order.push_back(sent.kind);
        }
    }
    EXPECT_THAT(order, ElementsAre(SL_READ_CONFIG_AFTER_IMPORT, SL_IMPORT_FOREIGN_CONFIG));
    EXPECT_THAT(Indexes(SL_IMPORT_FOREIGN_CONFIG), ElementsAre(0xFF));
    EXPECT_THAT(Names(1), UnorderedElementsAre("own", "theirs", "single"));
}

// In the view, the arrays are the own mirror's (0), the archive's two (1, 2), the logs' (3), the
// degraded mirror's (4) and that of the drive with a missing disk (5), both of which miss a disk,
// the one span of the RAID10 that has disks left (6) and that of the drive with a stale disk (7).
// A missing disk has no sequence number either.
TEST_F(ForeignOperations, AFailedRecoverySaysWhyEachDriveCannotBeImported) {
    Start(ExampleMachine("foreign.json"));
    EXPECT_EQ(Operate(SS_CMD_RECOVER_FOREIGN_CONFIG, 0), 2245u);
    EXPECT_THAT(TextsOf(0x947), ElementsAre(Texts{"4"}, Texts{"5"}));
    EXPECT_THAT(TextsOf(0x948), ElementsAre(Texts{"4"}, Texts{"5"}, Texts{"7"}));
    EXPECT_THAT(TextsOf(0x946), SizeIs(1));
    EXPECT_THAT(TextsOf(0x943), IsEmpty());
    EXPECT_THAT(TextsOf(0x944), IsEmpty());
    ExpectOutcome(3058, 2245);
}

// The controller has no RAID5, so the foreign RAID50 cannot be imported, although it is whole.
TEST_F(ForeignOperations, ADriveOfALevelThatTheControllerLacksIsNamedByItsLevel) {
    Start(R"({"controllers": [{"flags": {"raidLevel_5": false}, "drives": [{"count": 6}],
              "foreign": [{"virtualDisks": [{"level": "RAID50", "members": [0, 1, 2, 3, 4, 5]}]}]}]})");
    EXPECT_EQ(Operate(SS_CMD_RECOVER_FOREIGN_CONFIG, 0), 2245u);
    EXPECT_THAT(TextsOf(0x943), ElementsAre(Texts{"50"}));
    EXPECT_THAT(TextsOf(0x946), IsEmpty());
    ExpectOutcome(3058, 2245);
}

// Together the configurations do not fit, so each is read on its own, and only the first is looked
// at. Without the method mask, neither spans nor orphans are looked at.
TEST_F(ForeignOperations, TooManyDrivesAreCountedFromTheFirstSingleView) {
    Start(R"({"controllers": [{"limits": {"maxLDs": 2}, "drives": [{"count": 6}],
              "virtualDisks": [{"level": "RAID0", "members": [0]}],
              "foreign": [{"virtualDisks": [{"level": "RAID0", "members": [1]},
                                            {"level": "RAID0", "members": [2]}]},
                          {"virtualDisks": [{"level": "RAID1", "members": [3, 4]}]}]},
              {"drives": [{"foreign": true}]}]})");
    const Set controller = rig.Controller(0).Without({SSPROP_METHOD_MASK_U32});
    EXPECT_EQ(Operate(SS_CMD_RECOVER_FOREIGN_CONFIG, controller), 2245u);
    EXPECT_THAT(TextsOf(0x944), ElementsAre(Texts{"3"}));
    EXPECT_THAT(rig.Requests(SL_READ_CONFIG_AFTER_IMPORT), SizeIs(257));
    EXPECT_THAT(Indexes(SL_IMPORT_FOREIGN_CONFIG), ElementsAre(0xFF));
    EXPECT_THAT(rig.Requests(SL_GET_PD_LIST), IsEmpty());
    EXPECT_THAT(TextsOf(0x949), IsEmpty());
    ExpectOutcome(3058, 2245);
}

TEST_F(ForeignOperations, AControllerSetWithoutItsIdReachesNoController) {
    Start(kMachine);
    const Set nameless = rig.Controller(1).Without({SSPROP_CONTROLLERNUM_U32});
    for (const auto& [subCommand, status] : {std::pair{47, 2239u}, {46, 2050u}, {55, 2050u}}) {
        rig.Forget();
        EXPECT_EQ(Operate(subCommand, nameless), status);
        ExpectOutcome(3058, status);
        EXPECT_THAT(rig.Requests(), IsEmpty());
    }
}

TEST_F(ForeignOperations, TheCachingServiceLooksAgainAfterEveryOperation) {
    Start(kMachine);
    SetCachingProduct({.serviceRunning = true});
    rig.controller(1).Refuse(SL_CLEAR_FOREIGN_CONFIG, MFI_STAT_WRONG_STATE);
    EXPECT_EQ(Operate(SS_CMD_REMOVE_FOREIGN_CONFIG), 2337u);
    EXPECT_EQ(Operate(SS_CMD_IMPORT_FOREIGN_CONFIG), 0u);
    std::vector<std::string> calls;
    for (const CachingCall& call : CachingCalls()) {
        if (call.entry == "ReactivateCacheLuns") calls.push_back(call.entry);
    }
    EXPECT_THAT(calls, SizeIs(2));
}

// After disks were unlocked: every configuration is imported, the orphans are named, and nothing
// is posted.
TEST_F(ForeignOperations, TheImportAfterAnUnlockPostsNothing) {
    Start(kMachine);
    EXPECT_EQ(sasmok::QKMImport(rig.controller(1).id()), 0u);
    rig.WaitUntilIdle();
    EXPECT_THAT(Indexes(SL_IMPORT_FOREIGN_CONFIG), ElementsAre(0, 1, 2));
    EXPECT_THAT(TextsOf(0x949), UnorderedElementsAre(Texts{"5"}, Texts{"6"}));
    for (const Notification& sent : rig.Notifications()) EXPECT_FALSE(sent.IsCompletion());
    EXPECT_FALSE(rig.Logged("alert= 2240"));

    rig.Forget();
    rig.controller(1).Refuse(SL_SCAN_FOR_FOREIGN_CONFIG, MFI_STAT_WRONG_STATE);
    EXPECT_EQ(sasmok::QKMImport(rig.controller(1).id()), 2239u);
    EXPECT_THAT(rig.Requests(SL_GET_PD_LIST), SizeIs(1));
}

// The refused recovery changes nothing on the controller, so each allocation can fail in turn. The
// host hears of the end once with the status that was returned, or, when the post itself fails,
// not at all; the alerts that went out before are whole.
TEST_F(ForeignOperations, ARecoverySurvivesAnyOneAllocationFailure) {
    Start(ExampleMachine("foreign.json"));
    const u32 whole = Operate(SS_CMD_RECOVER_FOREIGN_CONFIG, 0);
    ASSERT_EQ(whole, 2245u);
    for (u64 nth = 1, injected = 1; injected > 0; ++nth) {
        SCOPED_TRACE("allocation " + std::to_string(nth));
        rig.Forget();
        const size_t keptBefore = rig.UnreturnedCommandSets();
        FailAllocation(nth);
        const u32 returned = Operate(SS_CMD_RECOVER_FOREIGN_CONFIG, 0);
        injected = FaultsInjected();
        ClearFaults();
        // An outcome that could not be posted leaves the command set with the host.
        const bool kept = rig.UnreturnedCommandSets() > keptBefore;
        if (kept) {
            ASSERT_EQ(returned, 0xFFFFFFFF);
        } else {
            ASSERT_THAT(returned, testing::AnyOf(2245u, 272u));
        }
        std::vector<Notification> completions = rig.Notifications();
        std::erase_if(completions, [](const Notification& sent) { return !sent.IsCompletion(); });
        ASSERT_THAT(completions.size(), testing::Le(1u));
        if (!completions.empty()) {
            ASSERT_EQ(completions[0].status, returned);
        }
    }
    rig.Forget();
    EXPECT_EQ(Operate(SS_CMD_RECOVER_FOREIGN_CONFIG, 0), 2245u);
    EXPECT_THAT(TextsOf(0x948), SizeIs(3));
}

}  // namespace
}  // namespace standin
