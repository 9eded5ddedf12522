/*
 * Sends the virtual disk commands to a simulated machine and checks the status, the requests that
 * reach the controller, the alerts and the state afterwards. Builders wrap each command's calling
 * convention in a function that takes just the drive, so one table can run many commands against
 * many drives. Expect runs such a function and checks what holds for all of them: the returned
 * status, a single completion with that status and no command set left behind. Tests compare two
 * views of the same drive, the plug-in's stored object and the simulated controller's own record.
 */
#include "tests/support/plugin_test.h"

namespace standin {
namespace {

using enum mokcmds;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;
using testing::UnorderedElementsAre;

// The commands are for drive 3 of the second controller, on disks 0x101 to 0x103. One that fell
// back on controller 0 or drive 0 would find a drive there, and one that took the enclosure's
// device id for a target id would find drive 3.
constexpr char kMachine[] = R"({"controllers": [
    {"drives": [{"count": 2}], "virtualDisks": [{"level": "RAID1", "drives": 2}]},
    {"security": {"binding": "local", "keyId": "key"},
     "enclosures": [{"deviceId": 3, "drives": [
         {"count": 6, "deviceId": "0x100", "seqNum": 20, "security": {"fdeCapable": 1}},
         {"deviceId": 6, "size": "300 GB"}, {"deviceId": 7}]}],
     "virtualDisks": [
         {"level": "RAID0", "members": [7]},
         {"level": "RAID5", "members": ["0x101", "0x102", "0x103"], "spares": ["0x100"], "targetId": 3,
          "size": "1024 GB", "seqNum": 9, "name": "sixteen-letters!", "badBlocksExist": 1}]}]})";

class VirtualDiskCommands : public PluginTest {
  protected:
    VirtualDiskCommands() {
        Boot(kMachine);
        // Booting leaves notifications and requests of its own, which would otherwise be counted
        // as those of the first command.
        rig.Forget();
    }

    // The drive as the plug-in presents it to the host. It is read anew on each call, so it has to
    // be fetched again after a command to show the effect.
    Set Stored() { return rig.VirtualDisk(1, 3); }
    // The drive as the controller has it. Index 1 is its position in the description, not its
    // target id of 3. The result is a copy, so alterations go through Change.
    LogicalDrive Actual() { return rig.controller(1).Model().configuration.logicalDrives[1]; }

    void Change(const std::function<void(LogicalDrive&)>& change) {
        rig.controller(1).Change(
            [&](Controller& it) { change(it.configuration.logicalDrives[1]); });
    }

    // Each command, in its own calling convention.
    using Command = std::function<u32(const Argument& drive)>;

    Command Init(s64 subCommand = 0, const Argument& options = {}) {
        // Captures by value because the function runs after the builder has returned, when a
        // reference to a default argument would be dangling.
        return [=, this](const Argument& drive) {
            return rig.Send(Init_VirtualDisk,
                            {.param0 = drive, .param1 = options, .param8 = CommandSet(subCommand)});
        };
    }
    Command Plain(mokcmds command, s64 subCommand = 0) {
        return [=, this](const Argument& drive) {
            return rig.Send(command, drive, Block{.param8 = CommandSet(subCommand)});
        };
    }
    Command Simple(const Argument& operation) {
        return [=, this](const Argument& drive) {
            return rig.Send(VirtDiskSimpleOperation, {.param0 = drive, .param1 = operation});
        };
    }
    Command Policies(const Argument& policies) {
        return [=, this](const Argument& drive) {
            return rig.Send(SetVirtualDiskPolicies, {.param0 = drive, .param1 = policies});
        };
    }
    Command InArray(mokcmds command, const Argument& name = {}) {
        return [=, this](const Argument& drive) {
            // These commands take the drive as a pointer to a set. Other content, such as the null
            // of the tests without a drive, is passed on as it is.
            const Set* set = std::get_if<Set>(&drive.content);
            return rig.Send(command, {.param0 = set ? PointerTo(*set) : drive, .param2 = name});
        };
    }
    Command Replace(const Argument& source, const Argument& destination) {
        return [=, this](const Argument& drive) {
            return rig.Send(SetMemberReplace,
                            {.param0 = drive, .param1 = source, .param2 = destination});
        };
    }
    Command Replace(int source, int destination) {
        // Both disks are looked up when the command is built, not when it runs, so it carries
        // their state from that moment.
        return Replace(rig.Disk(1, source), rig.Disk(1, destination));
    }

    // The command ends with `status`, and the host is told so once.
    void Expect(u32 status, const Command& command, const Argument& drive) {
        rig.Forget();
        EXPECT_EQ(command(drive), status);
        std::vector<Notification> completions = rig.Notifications();
        // Alerts are taken out first, since a successful command may send them too. What is left
        // must be exactly one completion, so a missing or doubled one fails the test.
        std::erase_if(completions, [](const Notification& sent) { return sent.IsAlert(); });
        EXPECT_THAT(completions, ElementsAre(Completion(status)));
        EXPECT_EQ(rig.UnreturnedCommandSets(), 0u);
    }
    // Reads the drive before each run, so the command sees the state that the previous one left.
    void Expect(u32 status, const Command& command) { Expect(status, command, Stored()); }

    // Searches the log text, where the alert stands in decimal: 0x80A is looked for as 2058.
    bool Posted(u32 alert) { return rig.Logged("code = 0; alert= " + std::to_string(alert)); }
};

TEST_F(VirtualDiskCommands, LongOperationsShowAsRunningUntilTheyAreCancelled) {
    const auto expectState = [&](u32 alert, u64 state) {
        EXPECT_TRUE(Posted(alert)) << alert;
        EXPECT_EQ(Stored()[SSPROP_STATE_U64], state);
        // Progress belongs to a running operation, so the property has to vanish once the drive is
        // ready again.
        EXPECT_EQ(Stored().Has(SSPROP_PROGRESS_U32), state != SS_STATE_READY);
    };
    Expect(0, Plain(CheckConsistency));
    EXPECT_EQ(rig.Requests(SL_START_CHECK_CONSISTENCY).at(0).record.ldRef.seqNum, 9);
    expectState(0x80A, SS_STATE_CHECKING_CONSISTENCY);
    // While the check runs, an initialization is refused, and so is cancelling an initialization
    // that is not there. Neither disturbs the check, which is then cancelled in the regular way.
    Expect(2119, Init());
    Expect(2127, Plain(Cancel_Initialize, -13));
    Expect(0, Plain(Cancel_Consistency_Check, -19));
    expectState(0x813, SS_STATE_READY);

    Expect(0, Init());
    expectState(0x80D, SS_STATE_INITIALIZING);
    Expect(2121, Plain(CheckConsistency));
    Expect(0, Plain(Cancel_BGI, -13));  // only the sub-command counts
    expectState(0x816, SS_STATE_READY);

    // Background initialization is switched on in the controller itself, and sub-command 28
    // cancels it. Its alert, 0x850, differs from the 0x816 of an ordinary initialization.
    Change([](LogicalDrive& drive) { drive.progress.active.bgi = 1; });
    Expect(0, Plain(Cancel_BGI, 28));
    expectState(0x850, SS_STATE_READY);
}

TEST_F(VirtualDiskCommands, ABootDiskIsInitialisedOnlyByForce) {
    // The boot mark is put on the set that is handed over, not on the stored drive, so the command
    // must judge by what the host passes in.
    const Set boot = Stored().With({{SSPROP_BOOT_PARTITION_COUNT_U32, 1}});
    const auto force = [](u32 value) { return Set{{SSPROP_FORCE_U32, value}}; };
    // Missing options, a force of 0 and an unknown force of 3 all count as no force. The refusal
    // comes before anything is sent to the controller.
    for (const Argument& options : {Argument(), Argument(force(0)), Argument(force(3))}) {
        Expect(2057, Init(45, options), boot);
        EXPECT_THAT(rig.Requests(), IsEmpty());
        EXPECT_TRUE(rig.Logged("controller=1 vd=3 notenoughforce=1"));
    }
    // Either force, 1 or 2, is enough. The kind of initialization comes from the sub-command: 45
    // sets the first parameter byte to 1 for a full one, and 13 leaves it 0.
    const struct {
        s64 subCommand;
        u32 force;
        u8 full;
    } rows[] = {{45, 1, 1}, {13, 2, 0}};
    for (const auto& row : rows) {
        // The previous row left an initialization running, which would get this one refused.
        Change([](LogicalDrive& drive) { drive.progress = {}; });
        Expect(0, Init(row.subCommand, force(row.force)), boot);
        EXPECT_EQ(rig.Requests(SL_START_INITIALIZATION).at(0).record.cmdParam.bytes[0], row.full);
    }
}

TEST_F(VirtualDiskCommands, LocatingAndClearingBadBlocksGoByTheDeviceId) {
    // The drive number now says 0 while the device id still says 3. As controller 1 has a drive 0
    // as well, a command that went by the number would succeed on the wrong drive.
    const Set drive = Stored().With({{SSPROP_LOGICAL_DRIVE_NUMBER_U32, 0}});
    Expect(0, Plain(ClearVdBadBlocks), drive);
    // The upper half of the word is the drive's sequence number, 9, and the lower half its target
    // id, 3.
    EXPECT_EQ(rig.Requests(MR_DCMD_LD_BBM_LOG_CLEAR).at(0).mailbox.words[0], 0x0009'0003u);
    EXPECT_TRUE(Posted(0x955));
    EXPECT_FALSE(Actual().config.params.badBlocksExist);

    Expect(0, Simple(11), drive);
    EXPECT_THAT(rig.Alerts(), ElementsAre(0x8C4));
    EXPECT_TRUE(Actual().locating);
    Expect(0, Simple(-11), drive);
    EXPECT_THAT(rig.Alerts(), ElementsAre(0x8C5));
    EXPECT_FALSE(Actual().locating);
}

TEST_F(VirtualDiskCommands, EachCommandHasItsOwnStatusesForAFailedReadAndForRefusals) {
    const Set writeBack{{SSPROP_WRITE_POLICY_U32, 4}};
    const struct {
        Command command;
        RequestKind request;
        // The status when the drive's properties cannot be read, which happens before the actual
        // request. The locate rows have 4 here, the very code the read is refused with.
        u32 unread;
        // Maps the controller's refusal code to the status the host gets. For an initialization 23
        // becomes 2119 and 4 becomes 2182, while securing a drive turns 4 into its general
        // failure, 2270.
        std::map<u32, u32> statuses;
    } rows[] = {
        {Init(),
         SL_START_INITIALIZATION,
         2118,
         {{4, 2182}, {23, 2119}, {24, 2119}, {27, 2119}, {29, 2119}, {28, 2118}}},
        {Plain(CheckConsistency),
         SL_START_CHECK_CONSISTENCY,
         2139,
         {{4, 2182}, {23, 2121}, {24, 2121}, {27, 2121}, {29, 2121}, {28, 2139}}},
        {Plain(Cancel_Consistency_Check, -19),
         SL_CANCEL_CHECK_CONSISTENCY,
         2129,
         {{4, 2182}, {23, 2129}}},
        {Plain(Cancel_Initialize, -13), SL_CANCEL_INITIALIZATION, 2127, {{4, 2182}, {24, 2127}}},
        {Plain(Cancel_BGI, 28), SL_CANCEL_CHECK_CONSISTENCY, 2219, {{4, 2182}, {24, 2219}}},
        {Simple(11), SL_START_LOCATE_LD, 4, {{4, 2182}, {1, 2050}}},
        {Simple(-11), SL_STOP_LOCATE_LD, 4, {{4, 2182}, {1, 2050}}},
        {Policies(writeBack), SL_SET_LD_PROPERTIES, 2169, {{4, 2182}, {1, 2170}}},
        {InArray(Rename_VD, "new"), SL_SET_LD_PROPERTIES, 2186, {{4, 2182}, {1, 2186}}},
        {Plain(ClearVdBadBlocks), MR_DCMD_LD_BBM_LOG_CLEAR, 2139, {{4, 2182}, {1, 2139}}},
        {InArray(Secure_VD),
         MR_DCMD_LD_SECURE,
         2270,
         {{27, 2269}, {76, 2267}, {80, 2268}, {4, 2270}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(RequestName(row.request));
        // Refuses a single read, so the runs below get past this step and reach the actual
        // request.
        Refuse(SL_GET_LD_PROPERTIES, 4, 1);
        Expect(row.unread, row.command);
        EXPECT_THAT(rig.Requests(row.request), IsEmpty());
        for (const auto& [refusal, status] : row.statuses) {
            Refuse(row.request, refusal, 1);
            Expect(status, row.command);
            // Exactly one request for target 3 means that the command neither repeats a refused
            // request nor tries another drive.
            EXPECT_THAT(rig.controller(1).Requests(row.request),
                        ElementsAre(Request(row.request, 3)));
            EXPECT_THAT(rig.Alerts(), IsEmpty());
        }
    }
}

TEST_F(VirtualDiskCommands, ACommandThatNamesNoDriveSendsNothing) {
    // Some of these lack a key, some are other kinds of object and some have numbers out of range.
    // 256 and 0x100 would become 0 if cut to a byte, and 241 with a parent is a span rather than a
    // drive. The enclosure has the device id 3, just like the drive's target id.
    const Argument unnamed[] = {
        nullptr,
        Stored().Without({SSPROP_CONTROLLERNUM_U32}),
        Stored().Without({SSPROP_LOGICAL_DRIVE_NUMBER_U32, SSPROP_DEVICEID_U32}),
        Stored().With({{SSPROP_LOGICAL_DRIVE_NUMBER_U32, 256}, {SSPROP_DEVICEID_U32, 256}}),
        Stored().With(
            {{SSPROP_LOGICAL_DRIVE_NUMBER_U32, 241}, {SSPROP_PARENT_LOGICAL_DRIVE_NUMBER_U32, 3}}),
        rig.Disk(0, 0),  // its device id is also the target id of a drive
        rig.Objects(SS_OBJ_ENCLOSURE, rig.Controller(1)).at(0),
        rig.Objects(SS_OBJ_CHANNEL, rig.Controller(1)).at(0),
        rig.Controller(1),
        Stored().With({{SSPROP_OBJECT_TYPE_U32, SS_OBJ_BATTERY}}),
        Stored().With({{SSPROP_OBJECT_TYPE_U32, SS_OBJ_TAPE}}),
        Stored().With({{SSPROP_CONTROLLERNUM_U32, 0x100}}),
        Stored().With({{SSPROP_CONTROLLERNUM_U32, 0xFFFFFFFF}}),
    };
    // Each command keeps its own failure status here. It is mostly the one for a failed read in
    // the table above, but locating returns 2050 instead of 4.
    const std::pair<u32, Command> rows[] = {
        {2113, [&](const Argument& drive) { return rig.Send(Delete_VD, {.param0 = drive}); }},
        {2118, Init()},
        {2139, Plain(CheckConsistency)},
        {2129, Plain(Cancel_Consistency_Check, -19)},
        {2050, Simple(11)},
        {2169, Policies(Set{{SSPROP_READ_POLICY_U32, 8}})},
        {2186, InArray(Rename_VD, "new")},
        {2139, Plain(ClearVdBadBlocks)},
        {2270, InArray(Secure_VD)},
    };
    for (const auto& [status, command] : rows) {
        for (const Argument& drive : unnamed) {
            Expect(status, command, drive);
            EXPECT_THAT(rig.Requests(), IsEmpty());
        }
    }
}

// The store keeps the two as one object, which has the controller id that a child alone lacks.
TEST_F(VirtualDiskCommands, ASpanChildIsNotTakenForTheDriveThatHasItsNumber) {
    Boot(R"({"controllers": [{"drives": [{"count": 7}], "virtualDisks": [
        {"level": "RAID10", "drives": 4}, {"level": "RAID1", "drives": 2, "targetId": 241}]}]})");
    // The four drives of the RAID10 form two spans, numbered 241 and 242, and the RAID1 has 241 as
    // its target id. An initialization sent for the first span by its number would hit the RAID1.
    for (const u32 number : {241, 242}) {
        const Set child = rig.VirtualDisk(0, number);
        ASSERT_EQ(child[SSPROP_PARENT_LOGICAL_DRIVE_NUMBER_U32], 0);
        Expect(2118, Init(), child);
        EXPECT_THAT(rig.Requests(), IsEmpty());
    }
}

TEST_F(VirtualDiskCommands, APassThroughDiskGoesByItsTargetIdAndNotByThatOfItsDisk) {
    Boot(R"({"controllers": [{"drives": [{"count": 2}], "virtualDisks": [
        {"level": "RAID0", "members": [0], "targetId": 1},
        {"level": "passThrough", "members": [1], "targetId": 0}]}]})");
    // The ids are crossed: the pass-through disk has target id 0 and lies on disk 1, while target
    // id 1 is the RAID0 on disk 0. Going by the disk's id would locate the RAID0.
    Expect(0, Simple(11), rig.VirtualDisk(0, 0));
    EXPECT_THAT(rig.Requests(SL_START_LOCATE_LD), ElementsAre(Request(SL_START_LOCATE_LD, 0)));
    Expect(2118, Init(), rig.VirtualDisk(0, 0));
    EXPECT_EQ(rig.Send(Delete_VD, {.param0 = rig.VirtualDisk(0, 0)}), 0u);
    // Had the wrong drive been deleted, disk 0 would be the one set free.
    EXPECT_EQ(rig.Disk(0, 0)[SSPROP_STATE_U64], SS_STATE_ONLINE);
    EXPECT_EQ(rig.Disk(0, 1)[SSPROP_STATE_U64], SS_STATE_READY);
}

TEST_F(VirtualDiskCommands, ACommandThatDoesNotSayWhatToDoSendsNothing) {
    const Set member = rig.Disk(1, 0x101);
    const Set free = rig.Disk(1, 0x105);
    // Unknown sub-commands give 2052, and missing operands give the failure of the command in
    // question. The destination 0x10105 would pass for the free disk 0x105 if cut to 16 bits, and
    // the last row has its destination on another controller.
    const std::pair<u32, Command> rows[] = {
        {2052, Plain(Cancel_BGI, 5)},
        {2052, Plain(Cancel_Initialize, 0xFFFFFFF3)},  // -13, were it 32 bits wide
        {2052, Simple(12)},
        {2050, Simple(nullptr)},
        {2170, Policies(nullptr)},
        {2186, InArray(Rename_VD, nullptr)},
        {2050, Replace(nullptr, free)},
        {2050, Replace(member, free.Without({SSPROP_DEVICEID_U32}))},
        {2050, Replace(member, free.With({{SSPROP_DEVICEID_U32, 0x10105}}))},
        {2050, Replace(member, free.With({{SSPROP_CONTROLLERNUM_U32, 0}}))},
    };
    for (const auto& [status, command] : rows) {
        Expect(status, command);
        EXPECT_THAT(rig.Requests(), IsEmpty());
    }
    Expect(2050, Replace(member, free), Stored().Without({SSPROP_CONTROLLERNUM_U32}));
    EXPECT_THAT(rig.Requests(), IsEmpty());
}

TEST_F(VirtualDiskCommands, OnlyThePoliciesThatAreNamedChange) {
    constexpr PropertyId kRead = SSPROP_READ_POLICY_U32;
    constexpr PropertyId kWrite = SSPROP_WRITE_POLICY_U32;
    constexpr PropertyId kDisk = SSPROP_DISK_CACHE_POLICY_U32;
    const struct {
        Set policies;
        // The read policy moves bits within 0x0C and the write policy bits within 0x11. From 0x1F,
        // read policy 4 clears 0x08 and gives 0x17, while write policy 8 clears 0x10 and 0x01 and
        // gives 0x0E. The disk cache has a field of its own.
        u8 bits, diskCache;
    } rows[] = {
        {{{kRead, 4}}, 0x17, 1},
        {{{kRead, 0x10}}, 0x13, 1},
        {{{kRead, 0xC}}, 0x13, 1},
        {{{kWrite, 4}}, 0x0F, 1},
        {{{kWrite, 8}}, 0x0E, 1},
        {{{kWrite, 0}}, 0x0E, 1},
        {{{kDisk, 4}}, 0x1F, 2},
        {{{kDisk, 6}}, 0x1F, 0},
        {{{kRead, 8}, {kWrite, 0x20}, {kDisk, 2}}, 0x1F, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.policies);
        // Every row starts from the same values, so a policy that is not named can be seen to stay
        // as it was.
        Change([](LogicalDrive& drive) {
            drive.config.properties.defaultCachePolicy = 0x1F;
            drive.config.properties.diskCachePolicy = 1;
        });
        Expect(0, Policies(row.policies));
        EXPECT_EQ(Actual().config.properties.defaultCachePolicy, row.bits);
        EXPECT_EQ(Actual().config.properties.diskCachePolicy, row.diskCache);
    }

    Expect(0, Policies(Set{{kRead, 0x10}, {kWrite, 8}}));
    EXPECT_THAT(Stored(), HasProperties({{kRead, 0x10}, {kWrite, 8}}));
    // An empty set is a valid request to change nothing: it succeeds and is announced, but no
    // request is sent. A null in its place fails with 2170.
    Expect(0, Policies(Set()));
    EXPECT_TRUE(Posted(0x897));
    EXPECT_THAT(rig.Requests(SL_SET_LD_PROPERTIES), IsEmpty());
}

TEST_F(VirtualDiskCommands, ANewNameReplacesFifteenBytesOfTheOld) {
    // Takes all 16 bytes by length, since the name may fill the field without a terminating zero.
    // The old name has 16 letters, so its final ! shows whether the last byte was touched.
    const auto field = [&] { return std::string(Actual().config.properties.name, 16); };
    Expect(0, InArray(Rename_VD, "a-name-of-twenty-one"));
    EXPECT_EQ(field(), "a-name-of-twent!");

    Expect(0, InArray(Rename_VD, "logs"));
    // A shorter name is padded with zeros up to the fifteenth byte: 4 letters and 11 zeros.
    // Without the padding the rest of the old name would remain behind it.
    EXPECT_EQ(field(), "logs" + std::string(11, '\0') + "!");
    EXPECT_EQ(Stored()[SSPROP_NAME_STRING], "logs");
    const Set keys{{SSPROP_GLOBAL_CONTROLLERNUM_U32, 1}, {SSPROP_LOGICAL_DRIVE_NUMBER_U32, 3}};
    EXPECT_THAT(rig.Notifications(), ElementsAre(Alert(0x86F, keys), Completion(0)));

    rig.Forget();
    EXPECT_EQ(
        rig.Send(Rename_VD, {.param0 = PointerTo(Stored()), .param2 = "x", .param8 = nullptr}), 0u);
    // With param8 null there is no completion to send, but the alert still goes out.
    EXPECT_THAT(rig.Notifications(), ElementsAre(Alert(0x86F, keys)));
    EXPECT_THAT(rig.Requests(), SizeIs(2)) << "no method, so no rediscovery";

    // The fault is set when the write is about to go out, so it hits the first set allocated from
    // then on. By that time the name is on its way to the controller, and a lost alert must not
    // turn the rename into a failure.
    BeforeRequest(SL_SET_LD_PROPERTIES,
                  [](const RecordedRequest&) { FailCall(HostCall::SetAlloc, 1); });
    Expect(0, InArray(Rename_VD, "despite no alert"));
}

TEST_F(VirtualDiskCommands, SlicingIsThatOfAMemberAndNotOfASpareListedBeforeIt) {
    // The test depends on the spare being listed first; otherwise taking the first disk would give
    // the right answer by chance.
    ASSERT_EQ(rig.Objects(SS_OBJ_ARRAY_DISK, Stored()).at(0)[SSPROP_DEVICEID_U32], 0x100);
    EXPECT_EQ(Simple(102)(Stored()), 0u);
    const Set answer{{SSPROP_DG_SLICE_COUNT_U32, 1}, {SSPROP_DG_FREE_SPACE_U64, 88'000'000'000}};
    const auto bare =
        testing::Field(&Notification::whole, Set{{SSPROP_NOTIFICATION_TYPE_U32, 3071}});
    // The answer comes in the payload of the completion, beside a notification that holds nothing
    // but its type. Their order is left open.
    EXPECT_THAT(rig.Notifications(),
                UnorderedElementsAre(Completion(0, HasProperties(answer)), bare));
    EXPECT_THAT(rig.Requests(), IsEmpty());

    const Set formerSpare{{SSPROP_ATTRIBUTES_MASK_U32, 0x110}};
    rig.Plant(SS_OBJ_ARRAY_DISK, rig.Disk(1, 7).With(formerSpare));
    // Disk 7 is the sole member of this drive. If its old spare mark ruled it out, there would be
    // no member left to answer from.
    EXPECT_EQ(Simple(102)(rig.VirtualDisk(1, 0)), 0u) << "a spare that has become a member counts";

    Expect(2050, Simple(102), nullptr);
    // Drive 9 exists in the store but has no disks, so there is no member to take the slicing
    // from.
    Expect(2050, Simple(102),
           rig.Plant(SS_OBJ_VIRTUAL_DISK,
                     {{SSPROP_GLOBAL_CONTROLLERNUM_U32, 1}, {SSPROP_LOGICAL_DRIVE_NUMBER_U32, 9}}));
}

TEST_F(VirtualDiskCommands, SlicingAnswersOrFailsWhicheverAllocationIsRefused) {
    // Read before any fault is set, so that the allocations counted are those of the command.
    const Set drive = Stored();
    // Fails the first allocation, then the second and so on, and stops after a round in which no
    // fault was hit, meaning that the command makes fewer than nth allocations. The condition
    // looks at the previous round, so the faults may not be cleared until the loop body starts.
    for (u64 nth = 1; nth == 1 || FaultsInjected() != 0; ++nth) {
        ClearFaults();
        rig.Forget();
        FailAllocation(nth);
        const u32 status = Simple(102)(drive);
        for (const Notification& sent : rig.Notifications()) {
            // A failure is acceptable in any round. A notification of success, however, requires
            // that the command returned 0 and that the answer is really in the payload.
            if (sent.status != 0u) continue;
            EXPECT_EQ(status, 0u) << nth;
            EXPECT_EQ(sent.payload[SSPROP_DG_SLICE_COUNT_U32], 1) << nth;
        }
    }
    ClearFaults();
}

TEST_F(VirtualDiskCommands, AMemberIsCopiedOntoItsReplacement) {
    // Gives the destination a number that differs from the source's 20 and needs more than one
    // byte, so a mixed-up or shortened number would show.
    rig.controller(1).Change([](Controller& it) { FindDrive(it, 0x105)->seqNum = 0x1234; });
    Expect(0, Replace(0x102, 0x105));
    // Each word has the sequence number above the device id, destination first: 0x1234 with 0x105,
    // then 20, which is 0x14, with 0x102.
    EXPECT_THAT(rig.Requests(MR_DCMD_PD_COPYBACK_START).at(0).mailbox.words,
                ElementsAre(0x1234'0105, 0x0014'0102, 0));
    EXPECT_TRUE(Posted(0x80C));
    EXPECT_THAT(rig.Disk(1, 0x105),
                HasProperties({{SSPROP_STATE_U64, SS_STATE_COPYBACK}, {SSPROP_PROGRESS_U32, 0}}));
    // Progress is shown on the disk that is being written, not on the one it is copied from.
    EXPECT_THAT(rig.Disk(1, 0x102), Lacks({SSPROP_PROGRESS_U32}));

    // The members and the free disk are different ones this time, so it is the copy already
    // running in the drive that stands in the way.
    Expect(2050, Replace(0x101, 0x104));
    EXPECT_TRUE(rig.Logged(":  dcmd command failed due to already copyback is in progress"));
}

TEST_F(VirtualDiskCommands, AReplacementThatCannotStartIsAPlainFailure) {
    // The command reads both disks before it starts, and losing either answer is enough to stop
    // it.
    for (const u16 unreadable : {0x102, 0x105}) {
        Refuse(RequestMatch(SL_GET_PD_INFO).OnTarget(unreadable), 12, 1);
        Expect(2050, Replace(0x102, 0x105));
        EXPECT_THAT(rig.Requests(MR_DCMD_PD_COPYBACK_START), IsEmpty());
    }
    // Disk 6 has 300 GB, too little for a copy of the member. Disk 7 already belongs to drive 0,
    // so its state is wrong.
    Expect(2050, Replace(0x102, 6));
    EXPECT_TRUE(rig.Logged("due to Destination drive size too small"));
    Expect(2050, Replace(0x102, 7));
    EXPECT_TRUE(rig.Logged("due to wrong state"));

    // The drive fails after its sequence number has been read and just before the start request
    // arrives. The number in the request is then out of date, and the controller turns it down.
    BeforeRequest(MR_DCMD_PD_COPYBACK_START, [](const RecordedRequest&) { FailDrive(1, 0x105); });
    Expect(2050, Replace(0x102, 0x105));
    EXPECT_TRUE(rig.Logged("due to invalid sequence no"));
}

TEST_F(VirtualDiskCommands, ADriveIsSecuredOnlyWhileNoMemberIsBeingCopied) {
    // Disk 7 is not described as capable of encryption, hence 2268. Controller 0 has no security
    // set up, hence 2267.
    Expect(2268, InArray(Secure_VD), rig.VirtualDisk(1, 0));
    Expect(2267, InArray(Secure_VD), rig.VirtualDisk(0, 0));

    Expect(0, Replace(0x103, 0x105));
    Expect(2274, InArray(Secure_VD));
    EXPECT_THAT(rig.Requests(MR_DCMD_LD_SECURE), IsEmpty());

    // A partner that is no longer in copyback is no obstacle.
    AlterReply(RequestMatch(SL_GET_PD_INFO).OnTarget(0x105), [](Reply& reply) {
        reply.As<MR_PD_INFO>().fwState = MR_PD_STATE_UNCONFIGURED_GOOD;
    });
    // Nothing but the controller's answer about 0x105 has changed since the refusal. The command
    // therefore has to ask for the partner's state each time instead of relying on the copy having
    // been started.
    Expect(0, InArray(Secure_VD));
    EXPECT_EQ(rig.Requests(MR_DCMD_LD_SECURE).at(0).mailbox.words[0], 0x0009'0003u);
    EXPECT_TRUE(Posted(0x959));
    EXPECT_EQ(Actual().config.params.encryptionType, MR_LD_ENCRYPTION_FDE);
}

TEST_F(VirtualDiskCommands, ADescribedCopybackEndsWithItsDrive) {
    Boot(R"({"controllers": [{"drives": [{"count": 3}],
        "virtualDisks": [{"level": "RAID1", "drives": 2, "copyback": {"from": 1, "to": 2}}]}]})");
    // The copy comes from the description and was not started by a command, yet deleting the drive
    // must release its destination too.
    EXPECT_EQ(rig.Disk(0, 2)[SSPROP_STATE_U64], SS_STATE_COPYBACK);
    EXPECT_EQ(rig.Send(Delete_VD, {.param0 = rig.VirtualDisk(0, 0)}), 0u);
    EXPECT_EQ(rig.Disk(0, 2)[SSPROP_STATE_U64], SS_STATE_READY);
}

}  // namespace
}  // namespace standin
