/*
 * Drives the commands that create, change and delete a controller's security key, suggest a
 * passphrase, unlock foreign disks with an escrow passphrase and list the locked ones. Small
 * functions build the request sets, and the fixture sends them with the published set of
 * controller 1. Each step is then judged by the returned status, the outcome posted to the host,
 * the recorded firmware requests and the state of the modelled controller. Records pile up until
 * rig.Forget(), so tests with several steps call it between them.
 */
#include <cstring>

#include "tests/controller/posted.h"
#include "tests/support/plugin_test.h"

namespace standin {
namespace {

using enum mokcmds;
using testing::ElementsAre;
using testing::IsEmpty;

// The second controller is the one with self-encrypting drives: a command that fell back on
// controller 0 would change the wrong key.
constexpr char kMachine[] = R"({"controllers": [{}, {
    "drives": [{"security": {"fdeCapable": true}}, {"security": {"fdeCapable": true}}],
    "security": {"suggestedPassphrase": "Offered#Phrase9"}}]})";

constexpr char kPassphrase[] = "Local#Phrase1";
constexpr char kNewPassphrase[] = "Local#Phrase2";

// Flag 1 asks for a new key. The other request builders and many tests start from this set and
// replace or remove single properties.
Set Create(const std::string& keyId, const std::string& passphrase) {
    return {{SSPROP_CONTROLLER_SECURITY_REKEY_FLAG_U32, 1},
            {SSPROP_SECURITY_KEY_ID_STRING, keyId},
            {SSPROP_CONTROLLER_SECURITY_PASSPHRASE_STRING, passphrase}};
}

// The key id and passphrase are the new ones. With replaces the flag 1 from Create by 2 and adds
// the old passphrase, which the firmware checks.
Set Change(const std::string& keyId, const std::string& passphrase, const std::string& old) {
    return Create(keyId, passphrase)
        .With({{SSPROP_CONTROLLER_SECURITY_REKEY_FLAG_U32, 2},
               {SSPROP_CONTROLLER_SECURITY_OLD_PASSPHRASE_STRING, old}});
}

Set Delete() { return {{SSPROP_CONTROLLER_SECURITY_REKEY_FLAG_U32, 0}}; }

std::vector<u8> LockKeyRecord(const std::string& passphrase, const std::string& keyId) {
    // The braces zero the record, so the bytes after each string compare equal to those sent. Both
    // strings must fit their fields, as their whole length is copied.
    MR_CTRL_LOCK_KEY_PARAMS params{};
    std::memcpy(params.lockKeyPassPhrase, passphrase.data(), passphrase.size());
    std::memcpy(params.keyId, keyId.data(), keyId.size());
    const auto* bytes = reinterpret_cast<const u8*>(&params);
    // Pointers do not convert to u8, so the braces choose the vector's range constructor, and the
    // bytes are copied before params goes out of scope.
    return {bytes, bytes + sizeof params};
}

class SecurityCommands : public PluginTest {
  protected:
    // A derived fixture can pass another machine. Monitoring must run because some expected alerts
    // come from firmware events, and Forget comes last so that neither the boot nor the start of
    // monitoring is counted.
    explicit SecurityCommands(const std::string& machine = kMachine) {
        Boot(machine);
        rig.StartMonitoring();
        rig.Forget();
    }

    u32 Send(mokcmds command, const Set& request, const Set& controller) {
        return rig.Send(command, {.param0 = controller, .param1 = request});
    }
    // The controller's set is fetched anew for each call, so it shows what earlier commands of the
    // same test have changed.
    u32 Send(mokcmds command, const Set& request) {
        return Send(command, request, rig.Controller(1));
    }
    u32 ChangeKey(const Set& request) {
        return Send(SetChangeControllerSecurityProperties, request);
    }

    Controller Model() const { return rig.controller(1).Model(); }

    // The member hides the function of the same name in the namespace, so the call has to be
    // qualified to find the one that takes the rig.
    void ExpectOutcome(u32 alert, u32 status) { standin::ExpectOutcome(rig, alert, status); }

    // The requests that change a key or apply one, in their order.
    std::vector<RecordedRequest> LockKeyRequests() const {
        constexpr u32 kChanges[] = {MR_DCMD_CTRL_LOCK_KEY_CREATE, MR_DCMD_CTRL_LOCK_KEY_REKEY,
                                    MR_DCMD_CTRL_LOCK_KEY_DESTROY,
                                    MR_DCMD_CTRL_LOCK_KEY_FROM_ESCROW, MR_DCMD_PD_LOCK_KEY_APPLY};
        std::vector<RecordedRequest> sent = rig.Requests();
        // Requests of another command are dropped before their opcode is looked at, since the
        // listed opcodes belong to the passthrough command alone.
        std::erase_if(sent, [&](const RecordedRequest& request) {
            return request.kind.command != SL_DCMD_PASSTHRU ||
                   std::ranges::find(kChanges, request.kind.opcode) == std::end(kChanges);
        });
        return sent;
    }
};

TEST_F(SecurityCommands, ALocalKeyIsCreatedChangedAndDeleted) {
    EXPECT_EQ(ChangeKey(Create("KeyOne", kPassphrase)), 0u);
    ExpectOutcome(SS_ALERT_LOCAL_SECURITY_KEY_CREATED, 0);
    const std::vector<RecordedRequest> created = rig.Requests(MR_DCMD_CTRL_LOCK_KEY_CREATE);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].ctrlId, Model().id);
    // Zero marks a first key. The change further down sends the same opcode with
    // MR_CTRL_LOCK_KEY_CREATE_REKEY in this byte.
    EXPECT_EQ(created[0].mailbox.bytes[0], 0);
    EXPECT_EQ(created[0].sent, LockKeyRecord(kPassphrase, "KeyOne"));
    EXPECT_EQ(Model().info.lockKeyBinding, MR_CTRL_LOCK_KEY_BINDING_LOCAL);
    EXPECT_EQ(Model().lockKey.keyId, "KeyOne");
    // The firmware's event confirms the key, and the controller is read afresh.
    EXPECT_THAT(rig.Alerts(), ElementsAre(SS_ALERT_LOCAL_SECURITY_KEY_CREATED));
    // If the mask were missing, value_or(0) would make the comparison fail instead of reading an
    // empty optional.
    EXPECT_EQ(rig.Controller(1).U32(SSPROP_ATTRIBUTES_MASK_U32).value_or(0) & 0x1000000,
              0x1000000u);

    rig.Forget();
    EXPECT_EQ(ChangeKey(Change("KeyTwo", kNewPassphrase, kPassphrase)), 0u);
    ExpectOutcome(SS_ALERT_LOCAL_SECURITY_KEY_CHANGED, 0);
    const std::vector<RecordedRequest> sent = LockKeyRequests();
    // A change takes two requests in this order: the new key goes out first, marked as a rekey,
    // and the old passphrase follows in a record of its own.
    ASSERT_THAT(sent, ElementsAre(Request(MR_DCMD_CTRL_LOCK_KEY_CREATE),
                                  Request(MR_DCMD_CTRL_LOCK_KEY_REKEY)));
    EXPECT_EQ(sent[0].mailbox.bytes[0], MR_CTRL_LOCK_KEY_CREATE_REKEY);
    EXPECT_EQ(sent[0].sent, LockKeyRecord(kNewPassphrase, "KeyTwo"));
    std::vector<u8> old(sizeof(MR_CTRL_LOCK_KEY_REKEY_PARAMS));
    // sizeof counts the terminator, so 14 bytes are copied for 13 characters. The vector is
    // already zero there, so the expected record is the same either way.
    std::memcpy(old.data(), kPassphrase, sizeof kPassphrase);
    EXPECT_EQ(sent[1].sent, old);
    EXPECT_EQ(Model().lockKey.passphrase, kNewPassphrase);
    EXPECT_EQ(Model().lockKey.keyId, "KeyTwo");

    rig.Forget();
    EXPECT_EQ(ChangeKey(Delete()), 0u);
    ExpectOutcome(SS_ALERT_SECURITY_KEY_DELETED, 0);
    EXPECT_THAT(LockKeyRequests(), ElementsAre(Request(MR_DCMD_CTRL_LOCK_KEY_DESTROY)));
    EXPECT_FALSE(Model().info.adapterStatus.lockKeyAssigned);
}

TEST_F(SecurityCommands, AWrongOldPassphraseKeepsTheKey) {
    ASSERT_EQ(ChangeKey(Create("KeyOne", kPassphrase)), 0u);
    // Work set off by the creation has to end before Forget, or its late alerts and requests would
    // be counted with those of the change.
    rig.WaitUntilIdle();
    rig.Forget();
    EXPECT_EQ(ChangeKey(Change("KeyTwo", kNewPassphrase, "Not#ThePhrase")), 2260u);
    ExpectOutcome(3058, 2260);
    // The new key is sent ahead of the old passphrase, so a refusal has to leave both the
    // passphrase and the id of the first key in place.
    EXPECT_EQ(Model().lockKey.passphrase, kPassphrase);
    EXPECT_EQ(Model().lockKey.keyId, "KeyOne");
}

// Firmware statuses have host statuses of their own; others pass unchanged.
TEST_F(SecurityCommands, FirmwareRefusalsAreReportedInTheHostsTerms) {
    const std::pair<u32, u32> kRefusals[] = {
        {MFI_STAT_INVALID_CMD, 2266},
        {MFI_STAT_FEATURE_SECURITY_NOT_ENABLED, 2264},
        {MFI_STAT_LOCK_KEY_ALREADY_EXISTS, 2259},
        {MFI_STAT_LOCK_KEY_REKEY_NOT_ALLOWED, 2263},
        {MFI_STAT_LOCK_KEY_INVALID, 2260},
        {MFI_STAT_SECURE_LD_EXISTS, 2261},
        {MFI_STAT_REPROVISION_NOT_ALLOWED, 2265},
        {MFI_STAT_LOCK_KEY_EKM_NO_BOOT_AGENT, 2275},
        {MFI_STAT_WRONG_STATE, MFI_STAT_WRONG_STATE},
    };
    for (const auto& [firmware, host] : kRefusals) {
        // The 1 limits the refusal to one request, which the next line uses up. No key comes into
        // being in this loop, and the deletion after it relies on that.
        rig.controller(1).Refuse(MR_DCMD_CTRL_LOCK_KEY_CREATE, firmware, 1);
        EXPECT_EQ(ChangeKey(Create("KeyOne", kPassphrase)), host) << firmware;
        ExpectOutcome(3058, host);
        rig.Forget();
    }
    // Without a key there is nothing to delete.
    EXPECT_EQ(ChangeKey(Delete()), 2264u);
    ExpectOutcome(3058, 2264);
}

// What the host cannot ask for reaches no firmware.
TEST_F(SecurityCommands, UnknownOperationsAndModesSendNothing) {
    // Only the set that goes with the request is altered. The machine keeps the security mode and
    // attributes it was booted with.
    const Set keyServerCapable = rig.Controller(1).With(
        {{SSPROP_ATTRIBUTES_MASK_U32, 0x20800000}, {SSPROP_CONTROLLER_SECURITY_MODE_U32, 0}});
    // The first two requests carry flags 3 and 7, which this controller does not accept. The other
    // two have the known flags 1 and 2 but name a security mode, 0 or 3, that is refused.
    const std::pair<Set, Set> kRequests[] = {
        {Create("KeyOne", kPassphrase).With({{SSPROP_CONTROLLER_SECURITY_REKEY_FLAG_U32, 3}}),
         rig.Controller(1)},
        {Create("KeyOne", kPassphrase).With({{SSPROP_CONTROLLER_SECURITY_REKEY_FLAG_U32, 7}}),
         rig.Controller(1)},
        {Create("KeyOne", kPassphrase).With({{SSPROP_CONTROLLER_SECURITY_MODE_U32, 0}}),
         keyServerCapable},
        {Change("KeyOne", kPassphrase, "x").With({{SSPROP_CONTROLLER_SECURITY_MODE_U32, 3}}),
         keyServerCapable},
    };
    for (const auto& [request, controller] : kRequests) {
        EXPECT_EQ(Send(SetChangeControllerSecurityProperties, request, controller), 2266u);
        ExpectOutcome(3058, 2266);
        // This looks at every recorded request and not just those that touch a key: the command is
        // refused before it even reads from the controller.
        EXPECT_THAT(rig.Requests(), IsEmpty());
        rig.Forget();
    }
}

TEST_F(SecurityCommands, AControllerOrRequestThatLacksWhatNamesItSendsNothing) {
    const Set controller = rig.Controller(1);
    // Each pair lacks one property. In the second it is the key id of the controller's set, and
    // the id in the request does not make up for it.
    const std::pair<Set, Set> kIncomplete[] = {
        {Create("KeyOne", kPassphrase), controller.Without({SSPROP_CONTROLLERNUM_U32})},
        {Create("KeyOne", kPassphrase), controller.Without({SSPROP_SECURITY_KEY_ID_STRING})},
        {Create("KeyOne", kPassphrase).Without({SSPROP_CONTROLLER_SECURITY_REKEY_FLAG_U32}),
         controller},
        {Create("KeyOne", kPassphrase).Without({SSPROP_CONTROLLER_SECURITY_PASSPHRASE_STRING}),
         controller},
    };
    for (const auto& [request, target] : kIncomplete) {
        EXPECT_EQ(Send(SetChangeControllerSecurityProperties, request, target), 256u);
        ExpectOutcome(3058, 256);
        // Only requests that change or apply a key are ruled out here; the check does not cover
        // others.
        EXPECT_THAT(LockKeyRequests(), IsEmpty());
        rig.Forget();
    }
    EXPECT_FALSE(Model().info.adapterStatus.lockKeyAssigned);
}

TEST_F(SecurityCommands, AnExchangeWithoutTheKeyServerSendsNothing) {
    ASSERT_EQ(ChangeKey(Create("KeyOne", kPassphrase)), 0u);
    rig.WaitUntilIdle();
    rig.Forget();
    // Flag 4 comes without key id or passphrase. The host gets success and the alert for a changed
    // key, although no key request was sent.
    EXPECT_EQ(ChangeKey({{SSPROP_CONTROLLER_SECURITY_REKEY_FLAG_U32, 4}}), 0u);
    ExpectOutcome(SS_ALERT_LOCAL_SECURITY_KEY_CHANGED, 0);
    EXPECT_THAT(LockKeyRequests(), IsEmpty());
}

// ---- Suggested passphrase

TEST_F(SecurityCommands, TheSuggestedPassphraseIsAddedToTheCallersSet) {
    // The passphrase is taken out first, so the one found after the call must have been put there
    // by the command.
    Set controller = rig.Controller(1).Without({SSPROP_CONTROLLER_SECURITY_PASSPHRASE_STRING});
    const Set request{{SSPROP_CONTROLLER_SECURITY_REKEY_FLAG_U32, 0}};
    EXPECT_EQ(rig.Send(GetControllerSecurityParameters,
                       {.param0 = std::ref(controller), .param1 = request}),
              0u);
    // Alert 3058 also accompanies failures in these tests, so here only the status 0 tells that
    // the command succeeded.
    ExpectOutcome(3058, 0);
    EXPECT_EQ(controller.String(SSPROP_CONTROLLER_SECURITY_PASSPHRASE_STRING), "Offered#Phrase9");
    // The text has 15 characters, but the property is 33 bytes long: its size does not follow the
    // length of the passphrase.
    EXPECT_EQ(controller.Size(SSPROP_CONTROLLER_SECURITY_PASSPHRASE_STRING), 33u);
    EXPECT_THAT(rig.Requests(MR_DCMD_CTRL_LOCK_KEY_SUGGEST_PASSPHRASE),
                ElementsAre(Request(MR_DCMD_CTRL_LOCK_KEY_SUGGEST_PASSPHRASE)));

    rig.Forget();
    EXPECT_EQ(
        Send(GetControllerSecurityParameters, {{SSPROP_CONTROLLER_SECURITY_REKEY_FLAG_U32, 1}}),
        2266u);
    ExpectOutcome(3058, 2266);
    EXPECT_THAT(rig.Requests(), IsEmpty());

    rig.Forget();
    rig.controller(1).Refuse(MR_DCMD_CTRL_LOCK_KEY_SUGGEST_PASSPHRASE, MFI_STAT_INVALID_DCMD);
    // This firmware status has no host status of its own and is passed on as it is.
    EXPECT_EQ(Send(GetControllerSecurityParameters, request), u32{MFI_STAT_INVALID_DCMD});
    ExpectOutcome(3058, MFI_STAT_INVALID_DCMD);
}

// ---- Escrow

constexpr char kLockedForeign[] = R"({"controllers": [{}, {
    "security": {"binding": "local", "keyId": "Own", "passphrase": "Own#Phrase1"},
    "drives": [
        {"foreign": true, "security": {"fdeCapable": true, "secured": true, "foreign": true,
                                       "locked": true, "keyId": "Moved", "passphrase": "Escrow#Phrase"}},
        {"foreign": true, "security": {"fdeCapable": true, "secured": true, "foreign": true,
                                       "locked": true, "needsEKM": true, "keyId": "Served",
                                       "key": "00112233445566778899AABBCCDDEEFF"}},
        {"security": {"fdeCapable": true}}]}]})";

// "Moved" is the key id of the first disk in kLockedForeign, so only the passphrase decides
// whether that disk opens.
Set Escrow(const std::string& passphrase) {
    return {{SSPROP_SECURITY_KEY_ID_STRING, "Moved"},
            {SSPROP_CONTROLLER_SECURITY_PASSPHRASE_STRING, passphrase}};
}

// On controller 1, disk 0 is locked under the passphrase "Escrow#Phrase", disk 1 is locked with a
// key marked needsEKM, and disk 2 is not locked. The controller has a local key of its own,
// without which the unlock command is refused with 2287.
class EscrowUnlock : public SecurityCommands {
  protected:
    EscrowUnlock() : SecurityCommands(kLockedForeign) {}

    u32 Unlock(const Set& request) { return Send(SetUnlockForeignDrives, request); }

    // The command's own requests end with the unlock, or with a rescan after it; then comes the
    // refresh that the posted method asks for.
    std::optional<RequestKind> AfterEscrow() const {
        const std::vector<RecordedRequest> sent = rig.Requests();
        const auto escrow = std::ranges::find_if(sent, [](const RecordedRequest& request) {
            return request.kind == RequestKind(MR_DCMD_CTRL_LOCK_KEY_FROM_ESCROW);
        });
        // No unlock at all and an unlock that came last both give nullopt. The test for the last
        // element must stand before escrow + 1 is read.
        if (escrow == sent.end() || escrow + 1 == sent.end()) return std::nullopt;
        return (escrow + 1)->kind;
    }
};

TEST_F(EscrowUnlock, TheEscrowPassphraseUnlocksItsDisksAndTheControllerRescans) {
    EXPECT_EQ(Unlock(Escrow("Escrow#Phrase")), 0u);
    ExpectOutcome(SS_ALERT_FOREIGN_DISKS_UNLOCKED, 0);
    EXPECT_FALSE(Model().drives[0].security.locked);
    // A passphrase does not open the disk that needs the key server, so it stays locked although
    // the command succeeds.
    EXPECT_TRUE(Model().drives[1].security.locked);
    const std::vector<RecordedRequest> escrow = rig.Requests(MR_DCMD_CTRL_LOCK_KEY_FROM_ESCROW);
    ASSERT_EQ(escrow.size(), 1u);
    std::vector<u8> record(sizeof(MR_CTRL_LOCK_KEY_PASSPHRASE));
    // The passphrase has 13 characters and the rest of the record is zero. The key id is not sent,
    // though the command insists on having it.
    std::memcpy(record.data(), "Escrow#Phrase", 13);
    EXPECT_EQ(escrow[0].sent, record);
    EXPECT_EQ(AfterEscrow(), RequestKind(SL_SCAN_FOR_FOREIGN_CONFIG));

    // Nothing is left to unlock: the firmware's "invalid parameter" counts as done, unscanned.
    rig.Forget();
    EXPECT_EQ(Unlock(Escrow("Escrow#Phrase")), 0u);
    ExpectOutcome(SS_ALERT_FOREIGN_DISKS_UNLOCKED, 0);
    // A refresh or no further request may follow the unlock here, so the test only rules out the
    // rescan.
    EXPECT_NE(AfterEscrow(), RequestKind(SL_SCAN_FOR_FOREIGN_CONFIG));
}

TEST_F(EscrowUnlock, EachFirmwareAnswerHasItsOutcome) {
    // The order of these steps matters: the wrong passphrase and the refused unlock leave disk 0
    // locked, so that the third step still has a disk to open.
    EXPECT_EQ(Unlock(Escrow("Wrong#Phrase")), 2272u);
    ExpectOutcome(3058, 2272);
    EXPECT_TRUE(Model().drives[0].security.locked);

    rig.Forget();
    // Key creation passes this same firmware status on unchanged, but the unlock command turns it
    // into 2050.
    rig.controller(1).Refuse(MR_DCMD_CTRL_LOCK_KEY_FROM_ESCROW, MFI_STAT_WRONG_STATE, 1);
    EXPECT_EQ(Unlock(Escrow("Escrow#Phrase")), 2050u);
    ExpectOutcome(3058, 2050);

    rig.Forget();
    // Now the unlock succeeds and the rescan after it is refused. The command fails, yet disk 0
    // stays open, as nothing is undone.
    rig.controller(1).Refuse(SL_SCAN_FOR_FOREIGN_CONFIG, MFI_STAT_WRONG_STATE, 1);
    EXPECT_EQ(Unlock(Escrow("Escrow#Phrase")), 2050u);
    ExpectOutcome(3058, 2050);
    EXPECT_FALSE(Model().drives[0].security.locked);

    rig.Forget();
    EXPECT_EQ(Unlock(Escrow("x").Without({SSPROP_SECURITY_KEY_ID_STRING})), 256u);
    ExpectOutcome(3058, 256);
    EXPECT_THAT(rig.Requests(MR_DCMD_CTRL_LOCK_KEY_FROM_ESCROW), IsEmpty());
}

TEST_F(SecurityCommands, AControllerWithoutAKeyUnlocksNothing) {
    // The machine of this fixture gives controller 1 no key, which is found out before the escrow
    // request would be sent.
    EXPECT_EQ(Send(SetUnlockForeignDrives, Escrow("Escrow#Phrase")), 2287u);
    ExpectOutcome(3058, 2287);
    EXPECT_THAT(rig.Requests(MR_DCMD_CTRL_LOCK_KEY_FROM_ESCROW), IsEmpty());

    rig.Forget();
    EXPECT_EQ(Send(SetUnlockForeignDrives, Escrow("Escrow#Phrase"),
                   rig.Controller(1).Without({SSPROP_CONTROLLERNUM_U32})),
              256u);
    EXPECT_THAT(rig.Requests(), IsEmpty());
}

// ---- Locked foreign disks that the escrow opens

TEST_F(EscrowUnlock, TheListNamesTheDisksThatTheEscrowCanOpen) {
    const std::vector<Set> disks{rig.Disk(1, 0), rig.Disk(1, 1), rig.Disk(1, 2)};
    // The second parameter is the number of disks in the list. The command set in the last one has
    // to be handed back, which the count of unreturned sets confirms below.
    EXPECT_EQ(rig.Send(GetForeignLockedDrives, {.param0 = disks,
                                                .param1 = 3u,
                                                .param3 = rig.Controller(1),
                                                .param8 = CommandSet(SS_CMD_BLINK)}),
              0u);
    const std::vector<Notification> sent = rig.Notifications();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_THAT(sent[0], Completion(0));
    const std::vector<Set> results = sent[0].Results();
    ASSERT_EQ(results.size(), 1u);
    const std::vector<Set> listed = results[0].Sets(SSPROP_DISK_LIST);
    ASSERT_EQ(listed.size(), 1u);
    // Of the three disks only disk 0 is listed: disk 1 is locked but needs the key server, and
    // disk 2 is not locked.
    EXPECT_EQ(listed[0].U32(SSPROP_DEVICEID_U32), 0u);
    EXPECT_EQ(rig.UnreturnedCommandSets(), 0u);
}

// With nothing to list, the command set that comes back only names the command. A device id too
// large for any disk names none, not the locked disk 0 that its low bits would.
TEST_F(EscrowUnlock, WithoutLockedDisksTheAnswerIsEmpty) {
    const Set outOfRange = rig.Disk(1, 0).With({{SSPROP_DEVICEID_U32, u32{0x10000}}});
    // The three lists are one without disks, one with a disk that is not locked, and one whose
    // device id is out of range.
    for (const std::vector<Set>& disks :
         {std::vector<Set>{}, std::vector<Set>{rig.Disk(1, 2)}, std::vector<Set>{outOfRange}}) {
        rig.Forget();
        EXPECT_EQ(rig.Send(GetForeignLockedDrives, {.param0 = disks,
                                                    .param1 = static_cast<u32>(disks.size()),
                                                    .param3 = rig.Controller(1),
                                                    .param8 = CommandSet(SS_CMD_BLINK)}),
                  0u);
        const std::vector<Notification> sent = rig.Notifications();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_THAT(sent[0], Completion(0));
        EXPECT_FALSE(sent[0].payload);
        EXPECT_THAT(sent[0].command, HasProperties({{SSPROP_COMMAND_TAG, COMMAND_TAG}}));
        // The request went out with SS_CMD_BLINK as its sub-command, so its absence shows that the
        // set was not simply returned as it came.
        EXPECT_THAT(sent[0].command, Lacks({SSPROP_SUB_COMMAND_U64}));
    }
}

}  // namespace
}  // namespace standin
