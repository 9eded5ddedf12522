// The commands on physical disks, other than the replacement of a missing member.
#include "platform/host/disk_masks.h"
#include "tests/support/plugin_test.h"

namespace standin {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The controller under test is the second, and the first has disks with the same ids.
constexpr char kMachine[] = R"({"controllers": [
    {"enclosures": [{"drives": [{"count": 12}]}]},
    {"model": "0x1F17", "flags": {"supportCryptoErase": true, "makeEPD": true},
     "enclosures": [{"drives": [
        {"count": 7, "seqNum": 7},
        {"seqNum": 7, "ISECapable": true},
        {"seqNum": 7, "ISECapable": true, "media": "ssd"},
        {"seqNum": 7, "ISECapable": true, "security": {"fdeCapable": true, "secured": true}},
        {"seqNum": 7, "security": {"fdeCapable": true, "secured": true, "locked": true}},
        {"seqNum": 7, "allowedOps": {"makeSystem": false}},
        {"deviceId": 260, "seqNum": 7}]}],
     "virtualDisks": [{"level": "RAID1", "slots": [0, 1]},
                      {"level": "RAID1", "slots": [2, 3], "copyback": {"from": 2, "to": 6}}]}]})";

// The numbers are the disks' places in kMachine: the entry with a count of 7 takes device ids 0 to
// 6, and the entries after it take 7 to 11 in turn. Only kWideId is written out there. A disk
// added in the middle of the list shifts every constant after it.
constexpr u16 kMember = 1;
constexpr u16 kFree = 4;
constexpr u16 kOtherFree = 5;
constexpr u16 kCopybackDestination = 6;
constexpr u16 kErasableHdd = 7;
constexpr u16 kErasableSsd = 8;
constexpr u16 kSelfEncrypting = 9;
constexpr u16 kLocked = 10;
constexpr u16 kPassThroughOnly = 11;
constexpr u16 kWideId = 260;

// Both constructors are implicit so that a table can name either a plain number or a command. A
// number leaves the command at DiskSimpleOperation and travels as its operation code, while a
// command of its own leaves the number at 0.
struct Operation {
    Operation(s32 code) : simple(code) {}
    Operation(mokcmds own) : command(own) {}
    mokcmds command = mokcmds::DiskSimpleOperation;
    s32 simple = 0;
};

struct Kind {
    Operation operation;
    RequestKind request;
    // The status for a disk that cannot be used or a firmware error with no status of its own. An
    // out-of-sequence answer to the change itself gives 2182 instead, whatever the operation.
    u32 failure;
};

const Kind kKinds[] = {
    {11, SL_START_LOCATE_PD, 2050},
    {-11, SL_STOP_LOCATE_PD, 2050},
    {12, SL_MAKE_ONLINE, 2095},
    {-12, SL_MAKE_OFFLINE, 2096},
    {15, SL_UNDO_PREPARE_PD_FOR_REMOVAL, 2050},
    {-15, SL_PREPARE_PD_FOR_REMOVAL, 2050},
    {48, SL_FORMAT_PD, 2050},
    {49, SL_ABORT_FORMAT_PD, 2050},
    {75, MR_DCMD_PD_REPROVISION, 2050},
    {mokcmds::RebuildDisk, SL_START_REBUILD, 2086},
    {mokcmds::Cancel_ADrebuild, SL_CANCEL_REBUILD, 2089},
    {mokcmds::Cancel_ADcopyback, MR_DCMD_PD_COPYBACK_ABORT, 2247},
};

class DiskCommands : public PluginTest {
  protected:
    // A constructor cannot hold a fatal assertion, so a failed boot is recorded and the test body
    // still runs.
    DiskCommands() { EXPECT_EQ(Boot(kMachine), 0u); }
    // This runs after each test body, so every test here also proves that no command set was kept
    // back, including on its failure paths.
    ~DiskCommands() override { EXPECT_EQ(rig.UnreturnedCommandSets(), 0u); }

    Set Disk(u16 deviceId) const { return rig.Disk(1, deviceId); }
    ControllerHandle Firmware() const { return rig.controller(1); }
    // The drive is returned as a copy, so a sequence number read before a command can be compared
    // with the one after it. The id must belong to a drive of the second controller, because the
    // result of the search is dereferenced at once.
    Drive Simulated(u16 deviceId) const { return *FindDrive(Firmware().Model(), deviceId); }

    // An empty Set stands for NULL.
    u32 Run(Operation operation, const Set& disk) {
        // What was recorded so far is dropped, so that the expectations after a call see this one
        // command only, even inside a loop.
        rig.Forget();
        // A command of its own takes the disk as the second argument and an empty block. The
        // simple operation takes a pointer to the disk in param0 and the code in param2, so
        // Run(-12, Disk(1)) sends param2 = -12. No count is sent, since only the conversions take
        // a list.
        if (operation.command != mokcmds::DiskSimpleOperation) {
            return rig.Send(operation.command, disk ? Argument(disk) : nullptr, Block{});
        }
        return rig.Send(operation.command,
                        {.param0 = disk ? PointerTo(disk) : nullptr, .param2 = operation.simple});
    }

    // Operations 102 and 101 take a list of disks, whose length goes in param1. They turn disks
    // into non-RAID disks and back.
    u32 Convert(s32 operation, const std::vector<Set>& disks) {
        rig.Forget();
        return rig.Send(mokcmds::DiskSimpleOperation,
                        {.param0 = disks, .param1 = u32(disks.size()), .param2 = operation});
    }

    // The numbers of the methods that were posted, most of which never reach the host as alerts.
    std::vector<u32> Posted() const {
        std::vector<u32> alerts;
        for (const std::string& line : rig.LogLines("AenMethodSubmit: code")) {
            // The number is the decimal text after the last space, and stoul skips the space that
            // the substring begins with. A line that ends in " 2251" yields 2251, which the tables
            // write as 0x8CB. The searched text itself holds a space, so rfind finds one in every
            // line.
            alerts.push_back(std::stoul(line.substr(line.rfind(' '))));
        }
        return alerts;
    }

    RecordedRequest TheRequest(RequestKind kind) const {
        const std::vector<RecordedRequest> requests = rig.Requests(kind);
        // A wrong count is recorded first. With no request at all, at(0) then throws and ends the
        // test instead of reading outside the vector.
        EXPECT_EQ(requests.size(), 1u);
        return requests.at(0);
    }
};

TEST_F(DiskCommands, EachOperationChangesItsDiskAndTheStoreFollows) {
    // The order matters, because each step starts from the state that the one before it left. The
    // free disk must be prepared for removal before that is undone, and be clearing before the
    // clear is aborted. The member must be offline before it rebuilds, and the rebuild must run
    // before it is cancelled. The copyback has been there since the boot.
    const struct {
        Operation operation;
        u16 disk;
        u32 alert;
        // Every operation posts its number, but only the announced ones reach the host as an alert
        // ahead of the completion.
        bool announced;
        u64 state;
    } steps[] = {
        {11, kFree, 0x8CB, true, SS_STATE_READY},
        {-11, kFree, 0x8CC, true, SS_STATE_READY},
        {-15, kFree, 0x8CD, true, SS_STATE_PREPARED_FOR_REMOVAL},
        {15, kFree, 0x8CF, true, SS_STATE_READY},
        {48, kFree, 0x8C9, false, SS_STATE_CLEARING},
        {49, kFree, 0x8CE, false, SS_STATE_READY},
        {-12, kMember, 0x802, false, SS_STATE_OFFLINE},
        {mokcmds::RebuildDisk, kMember, 0x811, false, SS_STATE_REBUILDING},
        {mokcmds::Cancel_ADrebuild, kMember, 0x81A, false, SS_STATE_OFFLINE},
        {12, kMember, 0x86E, false, SS_STATE_ONLINE},
        {mokcmds::Cancel_ADcopyback, kCopybackDestination, 0x888, false, SS_STATE_READY},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.alert);
        const u16 seqNum = Simulated(step.disk).seqNum;
        EXPECT_EQ(Run(step.operation, Disk(step.disk)), 0u);
        EXPECT_THAT(Posted(), ElementsAre(step.alert));
        const std::vector<Notification> seen = rig.Notifications();
        // This is fatal because the lines below index the list, which would be undefined on an
        // empty one.
        ASSERT_EQ(seen.size(), step.announced ? 2u : 1u);
        EXPECT_THAT(seen.back(), Completion(0));
        if (step.announced) {
            EXPECT_THAT(seen[0], Alert(step.alert, {{SSPROP_GLOBAL_CONTROLLERNUM_U32, 1},
                                                    {SSPROP_SLOT_U32, step.disk}}));
        }
        EXPECT_EQ(Disk(step.disk)[SSPROP_STATE_U64], step.state);
        // Each accepted change raises the sequence number by exactly one. The free disk starts at
        // 7 and stands at 13 after its six steps, so a step that sent its change twice would show
        // here.
        EXPECT_EQ(Simulated(step.disk).seqNum, seqNum + 1);
    }
}

TEST_F(DiskCommands, TakingAMemberOfflineDegradesItsDriveAndALostDriveCannotBeRebuilt) {
    ASSERT_EQ(Run(-12, Disk(0)), 0u);
    EXPECT_EQ(rig.VirtualDisk(1, 0)[SSPROP_STATE_U64], SS_STATE_DEGRADED);
    // With disk 0 gone the mirror still runs on disk 1. Taking that one too leaves no copy to
    // rebuild from, so the rebuild fails with its own status, 2086.
    ASSERT_EQ(Run(-12, Disk(1)), 0u);
    EXPECT_EQ(Run(mokcmds::RebuildDisk, Disk(1)), 2086u);
}

TEST_F(DiskCommands, ADeviceIdAbove255IsSentWhole) {
    ASSERT_EQ(Run(11, Disk(kWideId)), 0u);
    EXPECT_TRUE(Simulated(kWideId).locating);
    // 260 is 0x104, whose low byte is 4. An id cut to eight bits would light the free disk 4
    // instead, so that disk is checked as well.
    EXPECT_FALSE(Simulated(kWideId & 0xFF).locating);
}

TEST_F(DiskCommands, OnlyTheChangeItselfCanBeOutOfSequence) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(testing::PrintToString(kind.request));
        const struct {
            RequestKind refused;
            u32 answer;
            // An answer of 4 means out of sequence only when the change itself gets it. The same
            // answer to the read of the disk that comes before the change, or another error such
            // as 50, gives the operation's own failure status.
            u32 status;
        } cases[] = {{kind.request, 4, 2182},
                     {kind.request, 50, kind.failure},
                     {SL_GET_PD_INFO, 4, kind.failure}};
        for (const auto& c : cases) {
            Firmware().Refuse(c.refused, c.answer, 1);
            EXPECT_EQ(Run(kind.operation, Disk(kFree)), c.status);
            EXPECT_THAT(Posted(), ElementsAre(3058));
            EXPECT_THAT(rig.Notifications(), ElementsAre(Completion(c.status)));
            // The refused request is the last one sent: nothing is retried, and when the read is
            // refused the change is never sent.
            EXPECT_EQ(rig.Requests().back().kind, c.refused);
        }
    }
}

TEST_F(DiskCommands, ADiskThatChangesAfterItWasReadIsLeftAlone) {
    // The hook runs between the command's read of the disk and the arrival of the format. The
    // command has read sequence number 7 and the disk is at 8 by then, so the request is refused
    // as out of sequence and no clear starts.
    Firmware().Before(SL_FORMAT_PD, [&](const RecordedRequest&) {
        Firmware().Change([](Controller& controller) { ++FindDrive(controller, kFree)->seqNum; });
    });
    EXPECT_EQ(Run(48, Disk(kFree)), 2182u);
    EXPECT_FALSE(Simulated(kFree).progress.active.clear);
}

TEST_F(DiskCommands, ASetThatNamesNoDiskSendsNothing) {
    const Set disk = Disk(kFree);
    // The last set has a device id that does not fit 16 bits: 0x10004 cut to 16 bits is 4, the
    // free disk itself. It has to be refused rather than shortened, and before even a read is
    // sent.
    for (const Set& bad :
         {Set(), disk.Without({SSPROP_CONTROLLERNUM_U32}), disk.Without({SSPROP_DEVICEID_U32}),
          disk.With({{SSPROP_DEVICEID_U32, 0x10004}})}) {
        for (const Kind& kind : kKinds) {
            SCOPED_TRACE(testing::PrintToString(kind.request));
            EXPECT_EQ(Run(kind.operation, bad), kind.failure);
            EXPECT_THAT(rig.Notifications(), ElementsAre(Completion(kind.failure)));
            EXPECT_THAT(rig.Requests(), IsEmpty());
        }
    }
}

// Each of these sets carries a controller and a device id too: the second virtual disk's target id
// is a member's device id, and a locate or an offline by it would reach that member.
TEST_F(DiskCommands, ASetOfAnotherKindNamesNoDisk) {
    const Set controller = rig.Controller(1);
    // The last three are the free disk with nothing but its object type changed, so only a check
    // of the type can refuse them.
    const Set others[] = {
        rig.VirtualDisk(1, kMember),
        controller,
        rig.Objects(SS_OBJ_ENCLOSURE, controller).at(0),
        rig.Objects(SS_OBJ_CHANNEL, controller).at(0),
        Disk(kFree).With({{SSPROP_OBJECT_TYPE_U32, SS_OBJ_TAPE}}),
        Disk(kFree).With({{SSPROP_OBJECT_TYPE_U32, SS_OBJ_BATTERY}}),
        Disk(kFree).With({{SSPROP_OBJECT_TYPE_U32, SS_OBJ_PARTITION}}),
    };
    for (const Set& other : others) {
        SCOPED_TRACE(testing::PrintToString(other[SSPROP_OBJECT_TYPE_U32]));
        for (const Kind& kind : kKinds) {
            SCOPED_TRACE(testing::PrintToString(kind.request));
            EXPECT_EQ(Run(kind.operation, other), kind.failure);
            EXPECT_THAT(Posted(), ElementsAre(3058));
            EXPECT_THAT(rig.Notifications(), ElementsAre(Completion(kind.failure)));
            EXPECT_THAT(rig.Requests(), IsEmpty());
        }
    }
    // The statuses alone would not show a command that failed after it had acted, so the member
    // and its virtual disk are looked at again.
    EXPECT_EQ(Disk(kMember)[SSPROP_STATE_U64], SS_STATE_ONLINE);
    EXPECT_EQ(rig.VirtualDisk(1, 0)[SSPROP_STATE_U64], SS_STATE_READY);
}

// The second controller's id with another top byte, and ids that no library listed.
TEST_F(DiskCommands, ADiskOnAControllerThatNoLibraryListedIsLeftAlone) {
    const u32 listed = Firmware().id();
    for (const u32 ctrlId : {listed | 0x3000000U, 0x100U, 0xFFFFFFFFU}) {
        SCOPED_TRACE(ctrlId);
        const Set elsewhere = Disk(kFree).With({{SSPROP_CONTROLLERNUM_U32, ctrlId}});
        for (const Kind& kind : kKinds) {
            SCOPED_TRACE(testing::PrintToString(kind.request));
            EXPECT_EQ(Run(kind.operation, elsewhere), kind.failure);
            EXPECT_THAT(rig.Notifications(), ElementsAre(Completion(kind.failure)));
            EXPECT_THAT(rig.Requests(), IsEmpty());
        }
    }
}

TEST_F(DiskCommands, AnIncompleteOrUnknownCommandIsStillCompleted) {
    const Argument disks = PointerTo(Disk(kFree));
    // An operation left out gives 2050, but an unknown one, 13, gives 2052. The conversions need
    // both a list and a count: a count left out is refused here, while a count of 0 that is given
    // succeeds in the last test of this fixture.
    const std::pair<Block, u32> cases[] = {
        {{.param0 = disks}, 2050},
        {{.param0 = disks, .param2 = 13}, 2052},
        {{.param0 = disks, .param2 = 102}, 2050},
        {{.param1 = 1, .param2 = 102}, 2050},
        {{.param0 = std::vector<Set>{}, .param1 = 1, .param2 = 101}, 2050},
        {{.param0 = PointerTo(Disk(kFree).Without({SSPROP_DEVICEID_U32})),
          .param1 = 1,
          .param2 = 102},
         2050},
    };
    for (const auto& [block, status] : cases) {
        rig.Forget();
        EXPECT_EQ(rig.Send(mokcmds::DiskSimpleOperation, block), status);
        EXPECT_THAT(rig.Notifications(), ElementsAre(Completion(status)));
        EXPECT_THAT(rig.Requests(), IsEmpty());
    }
}

TEST_F(DiskCommands, TheKindOfDiskChoosesTheErase) {
    const struct {
        u16 disk;
        u32 opcode;
        u32 eraseType;
        u32 length;
    } cases[] = {
        {kErasableHdd, 0x020F0100, 0x03, 36},
        {kErasableSsd, 0x020F0100, 0x82, 36},
        {kSelfEncrypting, 0x020C0300, 0, 0},
        {kLocked, 0x020C0100, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.disk);
        EXPECT_EQ(Run(75, Disk(c.disk)), 0u);
        const RecordedRequest sent = TheRequest(c.opcode);
        // The first word holds the sequence number in its upper half and the device id in its
        // lower half: disk 7 at sequence number 7 gives 0x70007. Each disk is erased once, so the
        // number is still 7 for all four.
        EXPECT_THAT(sent.mailbox.words, ElementsAre(0x70000u + c.disk, c.eraseType, 0));
        EXPECT_EQ(sent.dataSize, c.length);
        EXPECT_THAT(Posted(), ElementsAre(0x956));
        EXPECT_THAT(rig.Notifications(), ElementsAre(Completion(0)));
        EXPECT_FALSE(Simulated(c.disk).security.secured);
    }
}

TEST_F(DiskCommands, TheInstantEraseHasStatusesOfItsOwn) {
    // Unlike the other changes, an answer of 4 here becomes 2050 and not 2182. The erase's own
    // 0x956 is also posted when the firmware refuses it, where the other operations post 3058.
    const std::pair<u32, u32> cases[] = {{12, 2053}, {61, 2052}, {37, 2052}, {135, 2050},
                                         {3, 2050},  {4, 2050},  {50, 2050}};
    for (const auto& [answer, status] : cases) {
        Firmware().Refuse(MR_DCMD_PD_SECURE_ERASE_START, answer, 1);
        EXPECT_EQ(Run(75, Disk(kErasableHdd)), status) << answer;
        EXPECT_THAT(Posted(), ElementsAre(0x956));
        EXPECT_THAT(rig.Notifications(), ElementsAre(Completion(status)));
    }
}

TEST_F(DiskCommands, WithoutTheAttributesNothingIsErased) {
    // The way to erase is chosen from the attributes in the caller's set. Without them the command
    // fails before any request instead of falling back on one of the erases.
    EXPECT_EQ(Run(75, Disk(kSelfEncrypting).Without({SSPROP_ATTRIBUTES_MASK_U32})), 2050u);
    EXPECT_THAT(Posted(), ElementsAre(3058));
    EXPECT_THAT(rig.Requests(), IsEmpty());
}

TEST_F(DiskCommands, DisksBecomeNonRaidInTheWayThatEachAllowsAndComeBack) {
    // The second disk does not allow makeSystem, so it goes by a request of its own, while the
    // first goes by a change of state. That request packs its disk like the erase does: sequence
    // number 7 and device 11 give 0x7000B.
    ASSERT_EQ(Convert(102, {Disk(kFree), Disk(kPassThroughOnly)}), 0u);
    EXPECT_EQ(TheRequest(SL_SET_PD_STATE).record.cmdParam.halves[0], 0x40);
    EXPECT_EQ(TheRequest(0x04070200).mailbox.words[0], 0x7000Bu);
    // A conversion posts one number for each disk and then a closing 0, which the host does not
    // see as an alert.
    EXPECT_THAT(Posted(), ElementsAre(0x979, 0x979, 0));
    EXPECT_THAT(rig.Notifications(),
                ElementsAre(Alert(0x979, {{SSPROP_SLOT_U32, kFree}}),
                            Alert(0x979, {{SSPROP_SLOT_U32, kPassThroughOnly}}), Completion(0)));
    EXPECT_EQ(Disk(kFree)[SSPROP_STATE_U64], SS_STATE_NON_RAID);
    // The two ways leave different traces: the first disk changes its state, while the second is
    // recognised by an attribute bit.
    EXPECT_TRUE(*Disk(kPassThroughOnly).U32(SSPROP_ATTRIBUTES_MASK_U32) & ATTRIB_DISK_PASS_THROUGH);

    ASSERT_EQ(Convert(101, {Disk(kFree), Disk(kPassThroughOnly)}), 0u);
    EXPECT_THAT(rig.Alerts(), ElementsAre(0x97A, 0x97A));
    EXPECT_EQ(Disk(kFree)[SSPROP_STATE_U64], SS_STATE_READY);
    EXPECT_EQ(Disk(kPassThroughOnly)[SSPROP_STATE_U64], SS_STATE_READY);
}

TEST_F(DiskCommands, AConversionGoesOnAfterAFailureWhichItThenKeepsReporting) {
    EXPECT_EQ(Convert(102, {Disk(kFree), Disk(kMember), Disk(kOtherFree)}), 2050u);
    // The member cannot be converted and sets the failure. The third disk is converted all the
    // same, as its state shows below, yet it posts 3058 and gets no alert, because the status of
    // the earlier failure is kept to the end.
    EXPECT_THAT(Posted(), ElementsAre(0x979, 3058, 3058, 0));
    EXPECT_THAT(rig.Notifications(), ElementsAre(Alert(0x979), Completion(2050)));
    EXPECT_EQ(Simulated(kMember).state, MR_PD_STATE_ONLINE);
    EXPECT_EQ(Simulated(kOtherFree).state, MR_PD_STATE_SYSTEM);
}

TEST_F(DiskCommands, AnEmptyListIsNotReadAndConvertsNothing) {
    std::array<void*, 1> memory{};
    rig.Forget();
    // The pointer is not null but must not be read, as it lies one past the end of the array. A
    // count of 0 therefore has to be honoured before the list is touched, and the command
    // completes with 0.
    void* const pastTheEnd = memory.data() + memory.size();
    EXPECT_EQ(
        rig.Send(mokcmds::DiskSimpleOperation, {.param0 = pastTheEnd, .param1 = 0, .param2 = 101}),
        0u);
    EXPECT_THAT(rig.Notifications(), ElementsAre(Completion(0)));
}

}  // namespace
}  // namespace standin
