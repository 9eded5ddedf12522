/*
 * Sends ControllerSimpleOperation with different sub-command numbers and checks the returned
 * status, the posted outcome, the requests that reach the firmware and the state of the modelled
 * controller. Most tests aim at controller 1, and monitoring runs because firmware events complete
 * some of the operations. The log tests add text to the controller and read the exported file back
 * from the logging directory. The test of the enclosure callback uses another fixture, since it
 * looks directly into sasmok::cache.
 */
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/storelib/diagnostics.h"
#include "sasmok/sasmok.h"
#include "tests/controller/posted.h"
#include "tests/support/internals_test.h"

namespace standin {
namespace {

using enum mokcmds;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

// The published value is 1 while unconfigured disks are being turned into RAID 0 drives, and 0
// once that has ended or failed.
constexpr PropertyId kProgress = SSPROP_AUTOCONFIG_PROGRESS_STATE_U32;

// The operations act on the second controller: one that fell back on controller 0 would find a
// controller without alarm, personality or automatic configuration there. Only the second takes
// the short patrol-read record.
constexpr char kMachine[] = R"({"controllers": [
    {"drives": [{"count": 2}], "virtualDisks": [{"level": "RAID1", "drives": 2}]},
    {"flags": {"alarm": true, "supportMaxExtLDs": true},
     "patrolRead": {"mode": "auto"},
     "personality": {"current": "raid", "supported": ["raid", "hba", "enhancedHba"],
                     "supportPersonalityChange": true},
     "autoConfig": {"allowedCfgOptions": 69, "autoCfgOption": 0, "autoSecureSED": true},
     "drives": [{"count": 4}],
     "virtualDisks": [{"level": "RAID1", "drives": 2, "name": "mirror"}]}]})";

class SimpleOperations : public PluginTest {
  protected:
    SimpleOperations() {
        Boot(kMachine);
        // The firmware's events end some of these operations.
        EXPECT_EQ(rig.StartMonitoring(), 0u);
        rig.Forget();
    }

    // The number is 64 bits wide and signed because the tests send -20 and a value that does not
    // fit into 32 bits.
    u32 Operate(s64 subCommand, const Set& controller) {
        return rig.Send(ControllerSimpleOperation,
                        {.param0 = controller, .param8 = CommandSet(subCommand)});
    }
    u32 Operate(s64 subCommand, u32 number = 1) {
        return Operate(subCommand, rig.Controller(number));
    }

    Controller Model(u32 index = 1) const { return rig.controller(index).Model(); }

    void ExpectOutcome(u32 alert, u32 status) { standin::ExpectOutcome(rig, alert, status); }

    std::vector<RecordedRequest> Sent(const RequestMatch& match) { return rig.Requests(match); }
};

TEST_F(SimpleOperations, EachAlarmOperationSendsItsCommandToItsController) {
    struct Case {
        s64 subCommand;
        u32 opcode;
        u32 alert;
        bool enabledAfter;
    };
    // The order matters: the alarm starts disabled and cannot be tested in that state, so enabling
    // comes first. Disabling comes last and prepares the refused test after the loop.
    for (const Case& c : {Case{20, MR_DCMD_CTRL_ALARM_ENABLE, 0x85F, true},
                          Case{34, MR_DCMD_CTRL_ALARM_TEST, 0x86C, true},
                          Case{21, MR_DCMD_CTRL_ALARM_SILENCE, 0x8B8, true},
                          Case{-20, MR_DCMD_CTRL_ALARM_DISABLE, 0x860, false}}) {
        rig.Forget();
        EXPECT_EQ(Operate(c.subCommand), 0u) << c.subCommand;
        ExpectOutcome(c.alert, 0);
        const auto sent = Sent(c.opcode);
        ASSERT_THAT(sent, SizeIs(1)) << c.subCommand;
        EXPECT_EQ(sent[0].ctrlId, rig.controller(1).id());
        // The opcode alone says what to do, so the request carries no data.
        EXPECT_EQ(sent[0].dataSize, 0u);
        EXPECT_EQ(Model().alarmEnabled, c.enabledAfter);
    }
    // A disabled alarm cannot be tested; the firmware's reason is not the host's.
    rig.Forget();
    EXPECT_EQ(Operate(SS_CMD_TEST_ALARM), 2050u);
    ExpectOutcome(3058, 2050);
}

TEST_F(SimpleOperations, ASubCommandThatIsNotKnownFailsWithoutARequest) {
    // The low 32 bits of 0x100000014 are 0x14, which is 20: if the number were cut, it would
    // enable the alarm. 22 and 114 lie next to numbers that are known.
    for (const s64 unknown : {0LL, 22LL, 0x100000014LL, 114LL}) {
        rig.Forget();
        EXPECT_EQ(Operate(unknown), 2050u) << unknown;
        ExpectOutcome(3058, 2050);
        EXPECT_THAT(rig.Requests(), IsEmpty());
    }
}

TEST_F(SimpleOperations, AControllerSetWithoutItsIdReachesNoController) {
    const Set nameless = rig.Controller(1).Without({SSPROP_CONTROLLERNUM_U32});
    // Among these, 20 would enable the alarm, 38 would change the patrol-read mode and 113 would
    // set a personality, so a command that guessed its controller would leave traces.
    for (const s64 subCommand : {20, 38, 41, 42, 27, 113, 117, 124}) {
        rig.Forget();
        EXPECT_EQ(Operate(subCommand, nameless), 2050u) << subCommand;
        ExpectOutcome(3058, 2050);
        EXPECT_THAT(rig.Requests(), IsEmpty()) << subCommand;
    }
    EXPECT_FALSE(Model().alarmEnabled);
    EXPECT_FALSE(Model().nextPersonality);
}

TEST_F(SimpleOperations, PatrolReadModeIsWrittenBackInTheRecordThatTheControllerTakes) {
    struct Case {
        u32 number;
        s64 subCommand;
        u8 mode;
        u32 size;
    };
    // Controller 1 takes a record of 120 bytes and controller 0 one of 208. The size that was read
    // must also be the size that is written.
    for (const Case& c :
         {Case{1, 38, MR_PR_OPMODE_MANUAL, 120}, Case{1, 40, MR_PR_OPMODE_DISABLED, 120},
          Case{0, 38, MR_PR_OPMODE_MANUAL, 208}, Case{0, 39, MR_PR_OPMODE_AUTO, 208}}) {
        rig.Forget();
        EXPECT_EQ(Operate(c.subCommand, c.number), 0u);
        ExpectOutcome(0x8C1, 0);
        const auto read = Sent(MR_DCMD_CTRL_PR_GET_PROPERTIES);
        const auto written = Sent(MR_DCMD_CTRL_PR_SET_PROPERTIES);
        // One read comes with one write, because the mode is changed inside the record that the
        // controller returned. The mode is its first byte.
        ASSERT_THAT(read, SizeIs(1));
        ASSERT_THAT(written, SizeIs(1));
        EXPECT_EQ(read[0].dataSize, c.size);
        EXPECT_EQ(written[0].dataSize, c.size);
        ASSERT_THAT(written[0].sent, SizeIs(c.size));
        EXPECT_EQ(written[0].sent[0], c.mode);
        EXPECT_EQ(Model(c.number).patrolRead.mode, c.mode);
        // The line is logged for the short record only. The cases with the short record run first,
        // so the later ones also depend on Forget dropping the log.
        EXPECT_EQ(rig.Logged("GetPatrolReadProperties: response in EXT structure"), c.size == 120);
    }
}

TEST_F(SimpleOperations, PropertiesThatCannotBeReadAreNotWritten) {
    rig.controller(1).Refuse(MR_DCMD_CTRL_PR_GET_PROPERTIES, MFI_STAT_INVALID_PARAMETER);
    EXPECT_EQ(Operate(SS_CMD_DISABLE_PATROL_READ), 2050u);
    ExpectOutcome(3058, 2050);
    // The write would send back the record that was read, so without that record there is nothing
    // to write.
    EXPECT_THAT(Sent(MR_DCMD_CTRL_PR_SET_PROPERTIES), IsEmpty());
    EXPECT_EQ(Model().patrolRead.mode, MR_PR_OPMODE_AUTO);
}

// The disks' abort events tell the host that the host stopped the read, once.
TEST_F(SimpleOperations, AStopThatTheHostAskedForIsReportedAsTheUsers) {
    EXPECT_EQ(Operate(SS_CMD_START_PATROL_READ), 0u);
    ExpectOutcome(0x8C2, 0);
    EXPECT_EQ(Model().patrolRead.status.state, MR_PR_STATE_ACTIVE);

    rig.Forget();
    EXPECT_EQ(Operate(SS_CMD_STOP_PATROL_READ), 0u);
    ExpectOutcome(0x8C3, 0);
    EXPECT_EQ(Model().patrolRead.status.state, MR_PR_STATE_STOPPED);
    const std::vector<u32> alerts = rig.Alerts();
    // More than one disk can report the abort, so the alerts are counted instead of merely
    // searched.
    EXPECT_EQ(std::ranges::count(alerts, SS_ALERT_PATROL_READ_STOPPED_BY_USER), 1);
}

TEST_F(SimpleOperations, AStopThatFailsStillMarksTheNextAbortAsTheUsers) {
    EXPECT_EQ(Operate(SS_CMD_STOP_PATROL_READ), 2050u);  // no patrol read is running
    ExpectOutcome(3058, 2050);
    // The failure comes from the firmware: the stop was sent, and the note that the user asked for
    // it outlives the refusal.
    ASSERT_THAT(Sent(MR_DCMD_CTRL_PR_STOP), SizeIs(1));

    rig.Forget();
    // No patrol read runs in this test, so the abort event of a disk is made by hand and sent
    // through the controller.
    MR_EVT_DETAIL abort =
        MakeEvent(MR_EVT_PD_PR_ABORTED, MR_EVT_LOCALE_PD, MR_EVT_CLASS_INFO, "Patrol Read aborted");
    abort.argType = MR_EVT_ARGS_PD;
    abort.args.pd.deviceId = Model().drives.front().deviceId;
    abort.args.pd.enclIndex = 0xFF;
    rig.controller(1).Emit(abort);
    EXPECT_EQ(std::ranges::count(rig.Alerts(), SS_ALERT_PATROL_READ_STOPPED_BY_USER), 1);
}

TEST_F(SimpleOperations, APersonalityIsSetForTheNextBootAndTheHostHearsOnlyOfTheEnd) {
    struct Case {
        s64 subCommand;
        u32 personality;
    };
    // Sub-commands 113, 115 and 116 ask for personalities 8, 2 and 1. The value goes into the
    // first mailbox word, and the second stays zero.
    for (const Case& c : {Case{113, 8}, Case{115, 2}, Case{116, 1}}) {
        rig.Forget();
        EXPECT_EQ(Operate(c.subCommand), 0u) << c.subCommand;
        ExpectOutcome(0, 0);
        const auto sent = Sent(MR_DCMD_CTRL_PERSONALITY_SET);
        ASSERT_THAT(sent, SizeIs(1));
        EXPECT_EQ(sent[0].mailbox.words[0], c.personality);
        EXPECT_EQ(sent[0].mailbox.words[1], 0u);
        EXPECT_EQ(Model().nextPersonality, c.personality);
    }
    // After three successful commands the current personality is still RAID; only the one for the
    // next boot has changed.
    EXPECT_EQ(Model().personality->personalityBitmap, MR_CTRL_PERSONALITY_RAID);

    rig.Forget();
    rig.controller(1).Refuse(MR_DCMD_CTRL_PERSONALITY_SET, MFI_STAT_INVALID_PARAMETER);
    EXPECT_EQ(Operate(115), 2050u);
    ExpectOutcome(3058, 2050);
}

// Read the current record, the supported one and the defaults of the option, then write the
// defaults with what may be kept of the current settings.
TEST_F(SimpleOperations, AnAutomaticConfigurationOptionTakesItsDefaultsAndKeepsWhatMayBeKept) {
    // This makes the two settings differ: disableSESManagement is on but may not be kept, so it
    // must fall back to the default 0. autoSecureSED is on in the machine and may be kept.
    rig.controller(1).Change([](Controller& controller) {
        controller.autoConfig->disableSESManagement = 1;
        controller.keptAutoConfigSettings.disableSESManagement = 0;
    });
    EXPECT_EQ(Operate(SS_CMD_SET_AUTO_CONFIG_NON_RAID), 0u);
    ExpectOutcome(0, 0);
    // The controller's walk that follows reads the record again.
    const auto sent = Sent(MR_DCMD_CFG_AUTOCFG);
    // The loop below reads the first four entries, so the test has to stop here if there are
    // fewer.
    ASSERT_GE(sent.size(), 4u);
    // In order these read the current record, the supported one and the defaults, then write. The
    // first and third both begin with 0 and differ only in the last two bytes, which are 6 and 1
    // when the defaults are asked for.
    const std::vector<std::vector<u8>> mailboxes = {
        {0, 0, 0, 0, 0, 0}, {3, 0, 0, 0, 6, 1}, {0, 0, 0, 0, 6, 1}, {1, 0, 0, 0, 0, 0}};
    for (size_t i = 0; i < mailboxes.size(); ++i) {
        EXPECT_EQ(sent[i].dataSize, 16u);
        EXPECT_EQ(std::vector<u8>(sent[i].mailbox.bytes, sent[i].mailbox.bytes + 6), mailboxes[i])
            << i;
        EXPECT_EQ(sent[i].mailbox.words[2], 0u);
    }
    const MR_AUTO_CFG_PARAMETER now = *Model().autoConfig;
    EXPECT_EQ(now.autoCfgOption, MR_CFG_EPD_PASSTHROUGH);
    EXPECT_EQ(now.autoSecureSED, 1);         // kept
    EXPECT_EQ(now.disableSESManagement, 0);  // the option's default
}

TEST_F(SimpleOperations, AnAutomaticConfigurationStopsAtTheFirstFailure) {
    // The last two arguments let one request pass and refuse the one after it. The current record
    // is read, the next read fails, and neither the defaults nor the write is sent.
    rig.controller(1).Refuse(MR_DCMD_CFG_AUTOCFG, MFI_STAT_INVALID_PARAMETER, 1, 1);
    EXPECT_EQ(Operate(SS_CMD_SET_AUTO_CONFIG_RAID0), 2050u);
    ExpectOutcome(3058, 2050);
    EXPECT_THAT(Sent(MR_DCMD_CFG_AUTOCFG), SizeIs(2));
    EXPECT_EQ(Model().autoConfig->autoCfgOption, MR_CFG_USER_CONFIGURABLE);
}

TEST_F(SimpleOperations, UnconfiguredDisksBecomeRaid0sOnceAndTheProgressIsShownMeanwhile) {
    std::optional<u32> during;
    // The hook looks at the published property when the request arrives. Only the first value is
    // kept, because later requests with this opcode come when the progress may already have ended.
    rig.controller(1).Before(MR_DCMD_CFG_AUTOCFG, [&](const RecordedRequest&) {
        if (!during) during = rig.Controller(1).U32(kProgress);
    });
    EXPECT_EQ(Operate(SS_CMD_AUTO_CONFIGURE_RAID0), 0u);
    ExpectOutcome(0, 0);
    EXPECT_EQ(during, 1u);
    const auto sent = Sent(MR_DCMD_CFG_AUTOCFG);
    ASSERT_FALSE(sent.empty());
    // A 2 in this word starts the configuration; the option test above uses 0 and 3 for its reads
    // and 1 for its write.
    EXPECT_EQ(sent[0].mailbox.words[0], 2u);
    EXPECT_EQ(sent[0].dataSize, 16u);

    // The firmware's event ends the progress, and the new drives are published.
    EXPECT_EQ(rig.Controller(1).U32(kProgress), 0u);
    // The mirror uses two of the four disks. Each of the other two becomes a RAID 0 drive, which
    // makes three with the mirror.
    EXPECT_THAT(Model().configuration.logicalDrives, SizeIs(3));
    EXPECT_THAT(rig.Objects(SS_OBJ_VIRTUAL_DISK, rig.Controller(1)), SizeIs(3));

    // Nothing is left to configure.
    rig.Forget();
    EXPECT_EQ(Operate(SS_CMD_AUTO_CONFIGURE_RAID0), 2338u);
    ExpectOutcome(3058, 2338);
    EXPECT_EQ(rig.Controller(1).U32(kProgress), 0u);
}

TEST_F(SimpleOperations, AFailedAutomaticConfigurationUndoesItsProgress) {
    rig.controller(1).Refuse(MR_DCMD_CFG_AUTOCFG, SL_ERR_INVALID_CTRL);
    // This error is returned as it is, unlike the firmware's MFI_STAT_INVALID_PARAMETER, which
    // reaches the host as 2050 in the tests above.
    EXPECT_EQ(Operate(SS_CMD_AUTO_CONFIGURE_RAID0), SL_ERR_INVALID_CTRL);
    ExpectOutcome(3058, SL_ERR_INVALID_CTRL);
    EXPECT_EQ(rig.Controller(1).U32(kProgress), 0u);
}

// Only the address of this function matters; the test stores it and compares it.
void HearEnclosureEvent(SL_EVENT_DETAIL_T*) {}

using EnclosureEventCallback = InternalsTest;

// The enclosure provider's function is kept for the event thread; nothing is sent or posted.
TEST_F(EnclosureEventCallback, IsStoredWithoutAnOutcome) {
    Boot(kMachine);
    rig.Forget();
    const auto address = static_cast<u64>(reinterpret_cast<uintptr_t>(&HearEnclosureEvent));
    const auto operate = [&](const Set& controller) {
        return rig.Send(ControllerSimpleOperation,
                        {.param0 = controller, .param8 = CommandSet(58)});
    };
    EXPECT_EQ(operate(rig.Controller(1).With(Set{{SSPROP_AEN_CALLBACK_ADDRESS_U64, address}})), 0u);
    EXPECT_EQ(sasmok::cache->seAenCallback.load(), &HearEnclosureEvent);
    // Without an address in the set the command fails, and the function stored before stays in
    // place.
    EXPECT_EQ(operate(rig.Controller(1)), 2050u);
    EXPECT_EQ(sasmok::cache->seAenCallback.load(), &HearEnclosureEvent);
    EXPECT_THAT(rig.Notifications(), IsEmpty());
    EXPECT_THAT(rig.Requests(), IsEmpty());
}

class LogExport : public SimpleOperations {
  protected:
    // A file that cannot be opened gives an empty string, so a missing export shows up as a failed
    // comparison.
    std::string Exported(const std::string& name) {
        std::ifstream file(LogDirectory() + "/" + name);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    void SetLog(const std::string& log) {
        rig.controller(1).Change([&](Controller& controller) { controller.ttyLog = log; });
    }
};

TEST_F(LogExport, TheWholeLogIsAppendedAfterTheControllersName) {
    // With the hypervisor setting the export has the fixed name lsiexport.log. Without it, as in
    // the next test, the name contains digits that vary.
    SetHypervisor(true);
    // The log has 1504 characters: the first piece brings 1024 and the second 480. A piece that is
    // not full ends the log, so no third read follows.
    SetLog(std::string(1500, 'a') + "end\n");
    EXPECT_EQ(Operate(SS_CMD_EXPORT_CONTROLLER_LOG), 0u);
    ExpectOutcome(0x8BE, 0);
    const std::string name = *rig.Controller(1).String(SSPROP_NAME_STRING);
    EXPECT_EQ(Exported("lsiexport.log"), name + " 1:\n" + std::string(1500, 'a') + "end\n");
    const auto pieces = Sent(MR_DCMD_CTRL_TTY_READ);
    ASSERT_THAT(pieces, SizeIs(2));
    EXPECT_EQ(pieces[0].mailbox.words[0], 0u);
    EXPECT_EQ(pieces[1].mailbox.words[0], 1024u);
    // A piece holds 1024 bytes of text, and the other 12 bytes belong to the rest of the record.
    EXPECT_EQ(pieces[0].dataSize, 1036u);
}

// A log that fills its last piece exactly is followed by an empty read.
TEST_F(LogExport, ALogOfWholePiecesEndsWithAnEmptyOne) {
    SetLog(std::string(2048, 'b'));
    EXPECT_EQ(Operate(SS_CMD_EXPORT_CONTROLLER_LOG), 0u);
    ExpectOutcome(0x8BE, 0);
    EXPECT_THAT(Sent(MR_DCMD_CTRL_TTY_READ), SizeIs(3));
    std::vector<std::string> files;
    // The digits in the file name are not fixed, so the file is found by its prefix and its name
    // is then checked against a pattern.
    for (const auto& entry : std::filesystem::directory_iterator(LogDirectory())) {
        const std::string name = entry.path().filename();
        if (name.starts_with("lsi_")) files.push_back(name);
    }
    ASSERT_THAT(files, SizeIs(1));
    EXPECT_THAT(files[0], testing::MatchesRegex("lsi_[01][0-9][0-3][0-9]\\.log"));
    EXPECT_THAT(Exported(files[0]), testing::EndsWith(":\n" + std::string(2048, 'b')));
}

TEST_F(LogExport, AFailedReadEndsTheExport) {
    SetHypervisor(true);
    SetLog(std::string(3000, 'c'));
    // The first piece is read and the second refused. The log would fill three pieces, so two
    // requests show that the export stopped there.
    rig.controller(1).Refuse(MR_DCMD_CTRL_TTY_READ, MFI_STAT_INVALID_PARAMETER, 1, 1);
    EXPECT_EQ(Operate(SS_CMD_EXPORT_CONTROLLER_LOG), 2050u);
    ExpectOutcome(3058, 2050);
    EXPECT_THAT(Sent(MR_DCMD_CTRL_TTY_READ), SizeIs(2));
}

// The count of such a piece would move the next read past text that was never read.
TEST_F(LogExport, APieceThatClaimsMoreThanItHoldsEndsTheExport) {
    SetHypervisor(true);
    SetLog(std::string(3000, 'd'));
    rig.controller(1).Alter(MR_DCMD_CTRL_TTY_READ, [](Reply& reply) {
        // This is twice the 1024 bytes that a piece can hold.
        reply.As<u32>(offsetof(MR_TTY_DATA, actualByteCount)) = 2048;
    });
    EXPECT_EQ(Operate(SS_CMD_EXPORT_CONTROLLER_LOG), 2050u);
    ExpectOutcome(3058, 2050);
    EXPECT_THAT(Sent(MR_DCMD_CTRL_TTY_READ), SizeIs(1));
}

// Firmware that never says where its log ends: every piece comes back full. A real log is far
// shorter than 16 MiB, where the export gives up and keeps what it has read.
TEST_F(LogExport, ALogWhosePiecesAreAllFullEndsAfter16MiB) {
    constexpr u32 kMostRead = 16 * 1024 * 1024;
    SetHypervisor(true);
    rig.controller(1).Alter(MR_DCMD_CTRL_TTY_READ, [](Reply& reply) {
        // The span runs from the text field to the end of the reply, so its size is that of a full
        // piece, and the count below reports exactly that.
        const std::span<u8> text = reply.data.subspan(offsetof(MR_TTY_DATA, data));
        std::memset(text.data(), 'f', text.size());
        reply.As<u32>(offsetof(MR_TTY_DATA, actualByteCount)) = static_cast<u32>(text.size());
    });
    EXPECT_EQ(Operate(SS_CMD_EXPORT_CONTROLLER_LOG), 2050u);
    ExpectOutcome(3058, 2050);
    const auto pieces = Sent(MR_DCMD_CTRL_TTY_READ);
    // 16 MiB in pieces of 1024 bytes make 16384 reads, and the last one starts 1024 bytes before
    // the limit.
    ASSERT_THAT(pieces, SizeIs(kMostRead / 1024));
    EXPECT_EQ(pieces.back().mailbox.words[0], kMostRead - 1024);
    const std::string name = *rig.Controller(1).String(SSPROP_NAME_STRING);
    const std::string exported = Exported("lsiexport.log");
    // The 4 stands for the characters " 1:" and the line break, which follow the controller's name
    // at the top of the file.
    EXPECT_EQ(exported.size(), name.size() + 4 + kMostRead);
    // Only the result of compare goes into the expectation, so a failure does not print 16 MiB of
    // text.
    EXPECT_EQ(exported.compare(name.size() + 4, kMostRead, std::string(kMostRead, 'f')), 0);
}

TEST_F(LogExport, WithoutALoggingDirectoryNothingIsRead) {
    // The directory is looked up before the first piece is read, so this failure leaves the
    // controller without a request for its log.
    FailCall(HostCall::Path);
    EXPECT_EQ(Operate(SS_CMD_EXPORT_CONTROLLER_LOG), 2050u);
    ClearFaults();
    ExpectOutcome(3058, 2050);
    EXPECT_THAT(Sent(MR_DCMD_CTRL_TTY_READ), IsEmpty());
}

}  // namespace
}  // namespace standin
