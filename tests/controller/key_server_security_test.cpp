/*
 * Checks the security of a controller whose key comes from a key server: creating, exchanging and
 * replacing the key, the key-getter that fetches keys in the background, the unlocking of foreign
 * disks, the limits of the apply record, and the absence of secrets from the log. A test describes
 * a machine in JSON, sends commands through the rig, and compares the recorded firmware requests,
 * the controller's model, completions, alerts and log lines. Start forgets what happened during
 * the boot, so the key-getter tests, whose requests arise in that phase, boot the machine
 * themselves.
 */
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>

#include "platform/host/support.h"
#include "sasmok/controller/lock_key_requests.h"
#include "standin/hardware/control.h"
#include "standin/host/census.h"
#include "tests/support/internals_test.h"

namespace standin {
namespace {

using enum mokcmds;
using testing::ElementsAre;
using testing::IsEmpty;

// 64 hex digits, hence 32 bytes. The JSON descriptions take the digits, whereas requests to the
// firmware carry the raw bytes that Bytes makes of them.
constexpr char kVaultKey[] = "00112233445566778899AABBCCDDEEFF00112233445566778899AABBCCDDEEFF";

// Turns each pair of digits into a byte, so "5A" becomes 0x5A. The text needs an even number of
// digits, as a single last one would become a byte by itself; a pair such as "zz" makes stoul
// throw.
std::vector<u8> Bytes(const std::string& hex) {
    std::vector<u8> bytes;
    for (size_t i = 0; i < hex.size(); i += 2) {
        bytes.push_back(static_cast<u8>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// Built from the whole range, so zero bytes survive. The vault key begins with one, and a
// conversion through a C string would leave nothing of it.
std::string Text(const std::vector<u8>& bytes) { return {bytes.begin(), bytes.end()}; }

std::string Hex(const std::string& bytes, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string hex;
    for (const char byte : bytes) {
        // The cast matters where char is signed: a byte from 0x80 up would be negative and index
        // before the digits. 0xAB gives digit 10, then digit 11.
        hex += digits[static_cast<u8>(byte) >> 4];
        hex += digits[static_cast<u8>(byte) & 0xF];
    }
    return hex;
}

// The head of an apply record and then its values.
std::vector<u8> ApplyRecord(const std::vector<std::string>& values) {
    // The head is four lengths of one byte each, 0 for a value that is not there, and the values
    // follow without separators: {"abc", "de"} gives 3, 2, 0, 0 and then "abcde". At most four
    // values of up to 255 bytes can be described this way.
    std::vector<u8> record(4);
    for (size_t i = 0; i < values.size(); ++i) record[i] = static_cast<u8>(values[i].size());
    for (const std::string& value : values) record.insert(record.end(), value.begin(), value.end());
    return record;
}

// A locked disk of a foreign mirror that the key of "vault-7" opens.
std::string LockedMirrorDisk() {
    return R"({"foreign": true, "security": {"fdeCapable": true, "secured": true, "foreign": true,
               "locked": true, "needsEKM": true, "keyId": "vault-7", "key": ")" +
           std::string(kVaultKey) + R"("}})";
}

// `security` lands inside the security object right after the key, so it must be empty or begin
// with a comma. Drive 0 is an unlocked disk; drives 1 and 2 are the two locked halves of the
// foreign mirror, which names them by slot.
std::string KeyServerController(const std::string& security) {
    return R"({"flags": {"supportEKM": true}, "security": {"binding": "keyServer",
               "keyId": "vault-7", "key": ")" +
           std::string(kVaultKey) + "\"" + security + R"(},
        "drives": [{"security": {"fdeCapable": true}}, )" +
           LockedMirrorDisk() + ", " + LockedMirrorDisk() + R"(],
        "foreign": [{"virtualDisks": [{"name": "vault", "level": "RAID1", "slots": [1, 2]}]}]})";
}

// `server` holds more fields of the key server, each followed by a comma.
std::string Machine(const std::string& controllers, const std::string& server = "") {
    // `controllers` is a comma-separated list without brackets. The server knows the key of
    // "vault-7" alone, so ids such as "lost-1" and "lost-9" stand for keys that it cannot deliver.
    return R"({"platform": {"keyServer": {)" + server + R"("keys": {"vault-7": ")" +
           std::string(kVaultKey) + R"("}}}, "controllers": [)" + controllers + "]}";
}

// As the tests use them, operation 1 creates a key, 2 changes it and 4 exchanges it with the key
// server, while 0 deletes it. Mode 1 is a local key, mode 2 one from the key server.
Set Request(u32 operation, u32 mode) {
    return {{SSPROP_CONTROLLER_SECURITY_REKEY_FLAG_U32, operation},
            {SSPROP_CONTROLLER_SECURITY_MODE_U32, mode}};
}

class KeyServerSecurity : public PluginTest {
  protected:
    // Controller 0 is a plain one and the controller under test comes second. Controller, Model
    // and Applied all rely on its index being 1.
    void Start(const std::string& second) {
        Boot(Machine("{}, " + second));
        rig.StartMonitoring();
        rig.Forget();
    }

    // The host tells the plug-in that the controller can use the key server, and which key it has.
    Set Controller(u32 mode, const std::string& keyId = "") const {
        // Changes a copy of what the plug-in published. The bit is added to the existing mask, so
        // the other attributes stay, and a mask that was not published counts as 0.
        const Set published = rig.Controller(1);
        return published.With({{SSPROP_ATTRIBUTES_MASK_U32,
                                published.U32(SSPROP_ATTRIBUTES_MASK_U32).value_or(0) | 0x20000000},
                               {SSPROP_CONTROLLER_SECURITY_MODE_U32, mode},
                               {SSPROP_SECURITY_KEY_ID_STRING, keyId}});
    }

    // Here the return value is the outcome itself: a failure such as 2277 comes back from the call
    // and again in the completion that ExpectOutcome checks.
    u32 ChangeKey(const Set& request, const Set& controller) {
        return rig.Send(SetChangeControllerSecurityProperties,
                        {.param0 = controller, .param1 = request});
    }

    ::standin::Controller Model() const { return rig.controller(1).Model(); }

    // Sees controller 1 only; a test with several controllers that lack a key has to ask the rig
    // for all requests.
    std::vector<RecordedRequest> Applied() const {
        return rig.controller(1).Requests(MR_DCMD_PD_LOCK_KEY_APPLY);
    }

    // Demands a log line that pairs the status with the alert, and one completion with that status
    // and no other. Completions add up, so a test that changes the key twice has to call Forget in
    // between.
    void ExpectOutcome(u32 alert, u32 status) {
        EXPECT_TRUE(
            rig.Logged("code = " + std::to_string(status) + "; alert= " + std::to_string(alert)))
            << alert << " " << status;
        std::vector<Notification> completions = rig.Notifications();
        std::erase_if(completions, [](const Notification& sent) { return !sent.IsCompletion(); });
        EXPECT_THAT(completions, ElementsAre(Completion(status)));
    }
};

TEST_F(KeyServerSecurity, AKeyServerKeyIsCreatedAndAppliedToAllDisks) {
    Start(R"({"flags": {"supportEKM": true}, "drives": [{"security": {"fdeCapable": true}}]})");
    EXPECT_EQ(ChangeKey(Request(1, 2), Controller(0)), 0u);
    ExpectOutcome(SS_ALERT_KEY_SERVER_SECURITY_ENABLED, 0);

    const std::vector<RecordedRequest> created = rig.Requests(MR_DCMD_CTRL_LOCK_KEY_CREATE);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].mailbox.bytes[0], MR_CTRL_LOCK_KEY_CREATE_EKMS);
    // The parameters go out as zeros: for a key-server key, the key itself travels in the apply
    // request below and not in this one.
    EXPECT_EQ(created[0].sent, std::vector<u8>(sizeof(MR_CTRL_LOCK_KEY_PARAMS)));
    const ::standin::Controller model = Model();
    EXPECT_EQ(model.info.lockKeyBinding, MR_CTRL_LOCK_KEY_BINDING_EKMS);
    EXPECT_EQ(model.lockKey.keyId, "key-1");
    ASSERT_EQ(model.lockKey.key.size(), 32u);
    const std::vector<RecordedRequest> applied = Applied();
    ASSERT_EQ(applied.size(), 1u);
    // 0xFFFF takes the place of a device id and addresses all disks at once. The unlocking of
    // single foreign disks puts the disk's own id here.
    EXPECT_EQ(applied[0].mailbox.halves[0], 0xFFFF);
    EXPECT_EQ(applied[0].sent, ApplyRecord({model.lockKey.key, "key-1"}));
    EXPECT_THAT(rig.Alerts(), ElementsAre(SS_ALERT_KEY_SERVER_SECURITY_ENABLED));
}

TEST_F(KeyServerSecurity, AControllerThatMustRebootFirstGetsNoKey) {
    Start(R"({"flags": {"supportEKM": true}, "security": {"lockKeyRebootRequired": true}})");
    // The refusal comes back as the command's status, and no apply request follows it.
    EXPECT_EQ(ChangeKey(Request(1, 2), Controller(0)), 2277u);
    ExpectOutcome(3058, 2277);
    EXPECT_THAT(Applied(), IsEmpty());
}

TEST_F(KeyServerSecurity, AnAnswerWithoutAKeySendsNothingMore) {
    Start(R"({"flags": {"supportEKM": true}})");
    AlterHardwareReply("ZQHIPMeKMSGetLockingKey",
                       [](const HardwareCall& call, HardwareReply& reply) {
                           // A well-formed answer that names a key id but ends where the key
                           // should begin.
                           const std::string answer = "keyid=key-9 key=";
                           // Requests that carry data and replies that already failed pass
                           // unchanged; only the fetching of the answer is replaced.
                           if (!call.data.empty() || reply.status != 0) return;
                           // A request for 0 bytes asks for the length, given in two bytes with
                           // the low one first: the 16 characters make {16, 0}.
                           if (call.wanted == 0) {
                               reply.bytes = {static_cast<u8>(answer.size()), 0};
                               return;
                           }
                           reply.bytes = std::vector<u8>(answer.begin(), answer.end());
                           // The offset tells where the next piece would start. Being equal to the
                           // full length, it marks the text as complete.
                           reply.offset = static_cast<u16>(answer.size());
                       });
    EXPECT_EQ(ChangeKey(Request(1, 2), Controller(0)), 2281u);
    ExpectOutcome(3058, 2281);
    // The empty key is noticed before the firmware hears of it, so neither a create nor an apply
    // request is sent.
    EXPECT_THAT(rig.Requests(MR_DCMD_CTRL_LOCK_KEY_CREATE), IsEmpty());
    EXPECT_THAT(Applied(), IsEmpty());
}

// The exchange applies the key that the controller already has, whatever mode the host asks for,
// and imports the foreign mirror that it opens.
TEST_F(KeyServerSecurity, AKeyExchangeAppliesTheCurrentKeyAndImportsWhatItOpens) {
    for (const u32 requested : {2u, 1u}) {
        Start(KeyServerController(""));
        EXPECT_EQ(ChangeKey(Request(4, requested), Controller(2, "vault-7")), 0u) << requested;
        // The requested mode decides only which alert is raised; the requests checked below are
        // the same for both.
        ExpectOutcome(requested == 2 ? SS_ALERT_KEY_SERVER_KEY_CHANGED
                                     : SS_ALERT_SECURITY_MODE_KEY_SERVER_TO_LOCAL,
                      0);
        const std::vector<RecordedRequest> applied = Applied();
        ASSERT_EQ(applied.size(), 1u);
        // An exchange sends the key alone, without its id, so three of the four lengths are 0. A
        // newly created key is sent together with its id.
        EXPECT_EQ(applied[0].sent, ApplyRecord({Text(Bytes(kVaultKey))}));
        EXPECT_THAT(rig.Requests(MR_DCMD_CTRL_LOCK_KEY_CREATE), IsEmpty());
        EXPECT_FALSE(Model().drives[1].security.locked);
        // The mirror counts as a logical drive only after its import, which shows that the import
        // followed the unlocking.
        EXPECT_EQ(Model().configuration.logicalDrives.size(), 1u);
    }
}

TEST_F(KeyServerSecurity, AKeyServerKeyIsReplacedWithTheOldAndTheNewKeyTogether) {
    Start(KeyServerController(""));
    EXPECT_EQ(ChangeKey(Request(2, 2), Controller(2, "vault-7")), 0u);
    ExpectOutcome(SS_ALERT_KEY_SERVER_KEY_CHANGED, 0);
    const ::standin::Controller model = Model();
    EXPECT_EQ(model.lockKey.keyId, "key-1");
    const std::vector<RecordedRequest> applied = Applied();
    ASSERT_EQ(applied.size(), 1u);
    // The old key and its id come first, the new pair second, all in one record. Swapping the
    // pairs would present the new key as the current one.
    EXPECT_EQ(applied[0].sent,
              ApplyRecord({Text(Bytes(kVaultKey)), "vault-7", model.lockKey.key, "key-1"}));
    // The create request has to carry both flags: one says that a key is being replaced, the other
    // that the key server provides the new one.
    EXPECT_EQ(rig.Requests(MR_DCMD_CTRL_LOCK_KEY_CREATE).at(0).mailbox.bytes[0],
              MR_CTRL_LOCK_KEY_CREATE_REKEY | MR_CTRL_LOCK_KEY_CREATE_EKMS);
    EXPECT_EQ(rig.Requests(MR_DCMD_CTRL_LOCK_KEY_REKEY).at(0).sent,
              std::vector<u8>(sizeof(MR_CTRL_LOCK_KEY_REKEY_PARAMS)));
    EXPECT_THAT(rig.Alerts(), ElementsAre(SS_ALERT_KEY_SERVER_KEY_CHANGED));
}

TEST_F(KeyServerSecurity, ALocalKeyGivesWayToTheKeyServerAndBack) {
    Start(R"({"flags": {"supportEKM": true}, "security": {"binding": "local", "keyId": "Own",
              "passphrase": "Own#Phrase1"}})");
    // The controller still has a local key at this point, so the change has to prove the old
    // passphrase.
    const Set toKeyServer =
        Request(2, 2).With({{SSPROP_CONTROLLER_SECURITY_OLD_PASSPHRASE_STRING, "Own#Phrase1"}});
    EXPECT_EQ(ChangeKey(toKeyServer, Controller(1, "Own")), 0u);
    ExpectOutcome(SS_ALERT_SECURITY_MODE_LOCAL_TO_KEY_SERVER, 0);
    EXPECT_EQ(Model().info.lockKeyBinding, MR_CTRL_LOCK_KEY_BINDING_EKMS);
    // Just the new key and its id. The old security rested on a passphrase, so there is no old
    // key-server key to send along, unlike in the replacement above.
    EXPECT_EQ(Applied().at(0).sent, ApplyRecord({Model().lockKey.key, "key-1"}));
    EXPECT_THAT(rig.Alerts(), ElementsAre(SS_ALERT_SECURITY_MODE_LOCAL_TO_KEY_SERVER));

    // ExpectOutcome accepts a single completion and Applied would still list the first change, so
    // both records are cleared before the way back.
    rig.Forget();
    const Set toLocal =
        Request(2, 1).With({{SSPROP_SECURITY_KEY_ID_STRING, "Back"},
                            {SSPROP_CONTROLLER_SECURITY_PASSPHRASE_STRING, "Back#Phrase2"}});
    EXPECT_EQ(ChangeKey(toLocal, Controller(2, "key-1")), 0u);
    ExpectOutcome(SS_ALERT_SECURITY_MODE_KEY_SERVER_TO_LOCAL, 0);
    EXPECT_EQ(Model().info.lockKeyBinding, MR_CTRL_LOCK_KEY_BINDING_LOCAL);
    EXPECT_EQ(Model().lockKey.passphrase, "Back#Phrase2");
    // Going back to a local key involves the passphrase only; no key is applied to the disks.
    EXPECT_THAT(Applied(), IsEmpty());
    EXPECT_THAT(rig.Alerts(), ElementsAre(SS_ALERT_SECURITY_MODE_KEY_SERVER_TO_LOCAL));
}

// ---- The key-getter

TEST_F(KeyServerSecurity, ControllersThatLackTheirKeyAreServedByOneKeyGetterInTurn) {
    // The first controller's key id is unknown to the server: its request is dropped.
    const std::string lost = R"({"flags": {"supportEKM": true}, "security": {"binding": "keyServer",
        "keyId": "lost-1", "lockKeyFailed": true}})";
    Boot(Machine(lost + ", " + KeyServerController(R"(, "lockKeyFailed": true)")));
    // The key-getter works in the background, so the results may be looked at only after it has
    // finished both requests.
    rig.WaitUntilIdle();
    // Two controllers lack their key, yet the key-getter starts once and serves both from its
    // queue.
    EXPECT_EQ(rig.LogLines("SASMOK:QKMKeyGetter: started").size(), 1u);
    EXPECT_TRUE(rig.Logged("SASMOK:QueueKeyRequest: controller 0 handed over"));
    EXPECT_THAT(rig.controller(0).Requests(MR_DCMD_PD_LOCK_KEY_APPLY), IsEmpty());
    // A key that cannot be found leaves the controller marked, and the request behind it is served
    // all the same.
    EXPECT_TRUE(rig.controller(0).Model().info.adapterStatus.lockKeyFailed);

    ASSERT_EQ(Applied().size(), 1u);
    EXPECT_EQ(Applied()[0].sent, ApplyRecord({Text(Bytes(kVaultKey))}));
    EXPECT_FALSE(Model().info.adapterStatus.lockKeyFailed);
    EXPECT_FALSE(Model().drives[2].security.locked);
    EXPECT_EQ(Model().configuration.logicalDrives.size(), 1u);
}

TEST_F(KeyServerSecurity, TheKeyGetterEndsWithTerminateAndStartsAgainAfterInitialize) {
    Boot(Machine("{}, " + KeyServerController(R"(, "lockKeyFailed": true)")));
    rig.WaitUntilIdle();
    ASSERT_EQ(Applied().size(), 1u);
    EXPECT_EQ(rig.Terminate(), 0u);
    EXPECT_TRUE(rig.Logged("SASMOK:QKMKeyGetter: ended"));

    // The first run supplied the key and cleared this flag. Setting it again while the plug-in is
    // down makes the next start find a controller that lacks its key.
    rig.controller(1).Change(
        [](::standin::Controller& controller) { controller.info.adapterStatus.lockKeyFailed = 1; });
    rig.Forget();
    ASSERT_EQ(rig.Start(), 0u);
    rig.WaitUntilIdle();
    // Counts since the Forget above, so the one start and the one apply request belong to the
    // second run.
    EXPECT_EQ(rig.LogLines("SASMOK:QKMKeyGetter: started").size(), 1u);
    EXPECT_EQ(Applied().size(), 1u);
    EXPECT_FALSE(Model().info.adapterStatus.lockKeyFailed);
}

// The key server answers a fetch after this many polls, 300 ms apart: long after a stop has done
// what comes before the key-getter.
constexpr u32 kSlowServerPolls = 60;
// 60 polls of 300 ms make 18 seconds for one fetch.
constexpr Duration kSlowFetch = kSlowServerPolls * std::chrono::milliseconds(300);

// Lets the first poll of a key fetch wait until it is released, at the latest when this goes. The
// poll waits on a host event, so that the clock goes on for everyone else meanwhile. The alteration
// outlives this, so it shares what it waits on.
class HeldFetch {
  public:
    HeldFetch() {
        AlterHardwareReply("ZQHIPMGetCmdStatus",
                           [hold = hold_](const HardwareCall&, HardwareReply&) {
                               // The exchange hands true to a single caller, so one poll waits and
                               // all later ones pass straight through.
                               if (hold->first.exchange(false)) hold->Wait();
                           });
    }
    // The event is the host's, so it goes before the rig counts what is left.
    ~HeldFetch() {
        // If no poll has come yet, the exchange returns true and also disarms the hold, so a later
        // poll cannot wait on the event destroyed below. Otherwise a poll has taken the hold and
        // must be let go first.
        if (!hold_->first.exchange(false)) {
            Release();
            std::unique_lock lock(hold_->mutex);
            // Waits until the poll has returned from its wait on the event; destroying the event
            // earlier would pull it away from under that thread.
            hold_->changed.wait(lock, [this] { return hold_->left; });
        }
        SMEventDestroy(hold_->released);
    }

    // Returns false if no poll arrives within 30 seconds of real time. A poll that was held before
    // this call is noticed too, since the condition is checked before waiting.
    bool WaitUntilHeld() {
        std::unique_lock lock(hold_->mutex);
        return hold_->changed.wait_for(lock, std::chrono::seconds(30),
                                       [this] { return hold_->held; });
    }
    void Release() { SMEventSet(hold_->released); }

  private:
    struct Hold {
        void Wait() {
            {
                // The mutex is held just for setting the flag. Keeping it during the wait on the
                // event would block WaitUntilHeld and the destructor, which need it to see the
                // flags.
                const std::lock_guard lock(mutex);
                held = true;
            }
            changed.notify_all();
            SMEventWait(released, SM_WAIT_FOREVER);
            {
                const std::lock_guard lock(mutex);
                left = true;
            }
            changed.notify_all();
        }

        std::atomic<bool> first = true;
        // Created with the Hold but destroyed by the destructor of HeldFetch, because the Hold
        // itself lives on for as long as the alteration refers to it.
        SMEvent* released = SMEventCreate();
        std::mutex mutex;
        std::condition_variable changed;
        bool held = false;
        bool left = false;
    };
    std::shared_ptr<Hold> hold_ = std::make_shared<Hold>();
};

// True once the host's queues are `lengths`, within a minute.
bool QueuesBecome(const std::vector<u32>& lengths) {
    // Measured on the real clock and not the host's, so a stop that hangs ends in a failed check
    // after a minute. Lengths are compared exactly, which works because the held fetch keeps the
    // queue from moving.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (QueueLengths() != lengths) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The stop waits for the fetch in service, but not one key-server time-out for each request
// behind it.
TEST_F(KeyServerSecurity, AStopDropsTheQueuedKeyRequestsAndWaitsOnlyForTheOneInService) {
    const std::string lacking = KeyServerController(R"(, "lockKeyFailed": true)");
    // Initialize does not discover the controllers here; the test sends the discoveries itself to
    // decide how many key requests pile up.
    Initialize(Machine(lacking + ", " + lacking + ", " + lacking,
                       R"("pending": )" + std::to_string(kSlowServerPolls) + ","));
    // The first numbers and walks all three; a later one walks the controller of its number.
    const auto discover = [this](u32 number) {
        u32 count = 0;
        rig.SendWithoutWaiting(mokcmds::Discover, number,
                               Block{.param0 = &count, .param8 = nullptr});
    };
    // Declared before the held fetch so that it is destroyed after it. The destructor of a future
    // from std::async waits for its thread, and that thread waits for the fetch: in the opposite
    // order, a failed assertion would hang the test.
    std::future<Duration> terminated;
    HeldFetch fetch;
    discover(0);
    ASSERT_TRUE(fetch.WaitUntilHeld());
    // The first discovery handed over three requests, one of which is now held in service. These
    // three add one each, which makes six in total and leaves five waiting.
    for (const u32 number : {0u, 1u, 2u}) discover(number);
    ASSERT_EQ(rig.LogLines("handed over").size(), 6u);

    // The stop blocks until the fetch in service ends, so it runs on its own thread. The time it
    // takes is measured on the host's clock.
    terminated = std::async(std::launch::async, [this] {
        const Duration start = Uptime();
        rig.Terminate();
        return Uptime() - start;
    });
    // The stop has reached the key-getter when the event thread's queue is gone and the stop waits
    // behind the five requests; only then may the fetch in service end.
    const bool reached = QueuesBecome({6});
    // Released before the result is asserted, so the stop can finish in either case.
    fetch.Release();
    ASSERT_TRUE(reached) << testing::PrintToString(QueueLengths());
    ASSERT_EQ(terminated.wait_for(std::chrono::seconds(60)), std::future_status::ready);

    const std::vector<std::string> lines = rig.LogLines("SASMOK:");
    const auto stopping = std::ranges::find(lines, "SASMOK:StopKeyGetter: stopping");
    const auto applied = std::ranges::find_if(lines, [](const std::string& line) {
        return line.starts_with("SASMOK:QKMKeyGetter: key applied");
    });
    ASSERT_NE(stopping, lines.end());
    // Compares positions in the log: the stop has to be announced before the held fetch delivers
    // its key. If no key were applied, this would pass with the end position, but the count of
    // apply requests below would then fail.
    EXPECT_LT(stopping, applied) << "the stop came after the fetch";
    // The limit is 36 seconds. Serving all six requests one after another at 18 seconds each would
    // take 108.
    EXPECT_LT(terminated.get(), 2 * kSlowFetch);
    // The request in service is answered; the five behind it are dropped unserved.
    EXPECT_EQ(rig.Requests(MR_DCMD_PD_LOCK_KEY_APPLY).size(), 1u);
    EXPECT_EQ(rig.LogLines("dropped, the key-getter stops").size(), 5u);
    EXPECT_TRUE(rig.Logged("SASMOK:QKMKeyGetter: ended"));
}

// ---- Locked foreign disks

class LockedDrives : public KeyServerSecurity {
  protected:
    // The unlock travels as GetForeignLockedDrives, with the unlock code in the command set of
    // param8. The call returns 0 even when no disk opens, so the tests read the result from
    // Answers.
    u32 Unlock() {
        return rig.Send(GetForeignLockedDrives,
                        {.param0 = std::vector<Set>{},
                         .param1 = 0u,
                         .param3 = rig.Controller(1),
                         .param8 = CommandSet(SS_CMD_UNLOCK_FOREIGN_DRIVES_WITH_KEY_SERVER)});
    }

    std::vector<Notification> Answers() {
        std::vector<Notification> answers = rig.Notifications();
        std::erase_if(answers, [](const Notification& sent) { return !sent.IsCompletion(); });
        return answers;
    }
};

TEST_F(LockedDrives, TheKeyServerUnlocksEachDiskWithItsOwnKeyAndTheControllerIsReadAgain) {
    Start(KeyServerController(""));
    EXPECT_EQ(Unlock(), 0u);
    EXPECT_THAT(Answers(), ElementsAre(Completion(0)));
    const std::vector<RecordedRequest> applied = Applied();
    ASSERT_EQ(applied.size(), 2u);
    // One request for each disk, addressed by its device id, in the order of the slots.
    EXPECT_EQ(applied[0].mailbox.halves[0], Model().drives[1].deviceId);
    EXPECT_EQ(applied[1].mailbox.halves[0], Model().drives[2].deviceId);
    EXPECT_EQ(applied[0].sent, ApplyRecord({Text(Bytes(kVaultKey))}));
    EXPECT_FALSE(Model().drives[1].security.locked);
    EXPECT_FALSE(Model().drives[2].security.locked);
    EXPECT_TRUE(rig.Logged("SASMOK:sasGetForeignLockedDrives: rediscovery returns 0"));
}

// A disk that fails stays marked, even when a later one opens; the answer tells only when none did.
TEST_F(LockedDrives, AFailedDiskIsNotForgotten) {
    Start(KeyServerController(""));
    // The final 1 limits the refusal to one request, so the first disk fails and the second opens.
    // The log gives the result as 4294967295, which is -1 in 32 bits, while the completion still
    // says 0.
    rig.controller(1).Refuse(RequestMatch(MR_DCMD_PD_LOCK_KEY_APPLY), MFI_STAT_LOCK_KEY_INVALID, 1);
    EXPECT_EQ(Unlock(), 0u);
    EXPECT_THAT(Answers(), ElementsAre(Completion(0)));
    EXPECT_TRUE(rig.Logged("SASMOK:sasGetForeignLockedDrives: 1 of 2 unlocked, result 4294967295"));
    EXPECT_TRUE(rig.Logged("SASMOK:sasGetForeignLockedDrives: rediscovery returns 0"));

    rig.Forget();
    // Without a count the refusal holds for every request. No disk opens, so the answer becomes
    // 2050 and the controller is not read again.
    rig.controller(1).Refuse(RequestMatch(MR_DCMD_PD_LOCK_KEY_APPLY), MFI_STAT_LOCK_KEY_INVALID);
    EXPECT_EQ(Unlock(), 0u);
    EXPECT_THAT(Answers(), ElementsAre(Completion(2050)));
    EXPECT_FALSE(rig.Logged("rediscovery"));
}

// The key of a disk whose key id the server does not know is not taken from another disk.
TEST_F(LockedDrives, EachDiskIsUnlockedOnlyWithTheKeyOfItsOwnKeyId) {
    std::string controller = KeyServerController("");
    // The controller's own key id comes first, then its disks'.
    const std::string pattern = R"("keyId": "vault-7", "key")";
    // The search resumes one character after the first match, so it finds the second one, which
    // belongs to drive 1. Drive 2 keeps "vault-7".
    const size_t first = controller.find(pattern, controller.find(pattern) + 1);
    controller.replace(first, std::strlen(R"("keyId": "vault-7")"), R"("keyId": "lost-9")");
    Start(controller);
    EXPECT_EQ(Unlock(), 0u);
    EXPECT_THAT(Answers(), ElementsAre(Completion(0)));
    const std::vector<RecordedRequest> applied = Applied();
    // A single request, for drive 2. For the disk with the unknown id nothing is sent, not even
    // the key that the controller and the other disk share.
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].mailbox.halves[0], Model().drives[2].deviceId);
    EXPECT_TRUE(Model().drives[1].security.locked);
    EXPECT_FALSE(Model().drives[2].security.locked);
    EXPECT_TRUE(rig.Logged("SASMOK:sasGetForeignLockedDrives: 1 of 2 unlocked, result 4294967295"));
}

// Until the controller has its own key, no disk's key is asked for.
TEST_F(LockedDrives, AControllerThatLacksItsOwnKeyUnlocksNothing) {
    Start(KeyServerController(""));
    // Set after Start, so the boot still found a controller that has its key and only the unlock
    // command meets the flag.
    rig.controller(1).Change(
        [](::standin::Controller& controller) { controller.info.adapterStatus.lockKeyFailed = 1; });
    EXPECT_EQ(Unlock(), 0u);
    EXPECT_THAT(Answers(), ElementsAre(Completion(0)));
    EXPECT_THAT(Applied(), IsEmpty());
    EXPECT_TRUE(Model().drives[1].security.locked);
}

TEST_F(LockedDrives, AControllerWithoutSecurityOrWithoutItsIdUnlocksNothing) {
    // This controller has neither a key of its own nor the flag for key-server support, although
    // its disk is locked with a key that the server knows.
    Start(R"({"drives": [)" + LockedMirrorDisk() + "]}");
    EXPECT_EQ(Unlock(), 0u);
    EXPECT_THAT(Answers(), ElementsAre(Completion(0)));
    EXPECT_THAT(Applied(), IsEmpty());

    Start(KeyServerController(""));
    EXPECT_EQ(rig.Send(GetForeignLockedDrives,
                       {.param0 = std::vector<Set>{},
                        .param1 = 0u,
                        .param3 = rig.Controller(1).Without({SSPROP_CONTROLLERNUM_U32}),
                        .param8 = CommandSet(SS_CMD_UNLOCK_FOREIGN_DRIVES_WITH_KEY_SERVER)}),
              0u);
    // The published controller comes without its number. The command completes with 0, and the
    // firmware gets no request of any kind.
    EXPECT_THAT(Answers(), ElementsAre(Completion(0)));
    EXPECT_THAT(rig.Requests(), IsEmpty());
}

// ---- The apply record

class ApplyRecords : public InternalsTest {};

TEST_F(ApplyRecords, KeysThatDoNotFitTheRecordAreNotSent) {
    Boot(OneController());
    rig.Forget();
    const std::vector<u8> key(32, 0x5A);
    const std::string longId(255, 'k');
    // With all four values, the record would need 4 + 32 + 255 + 32 + 255 = 578 bytes.
    const sasmok::LockKeys keys{.key = key, .keyId = longId, .oldKey = key, .currentKeyId = longId};
    const u32 ctrlId = rig.controller(0).Model().id;
    // The full form is turned down with 2050 before anything is sent. The call after it passes no
    // keys at all and gets 2281.
    EXPECT_EQ(sasmok::sasSetControllerApplyLockKeys(ctrlId, 2, 2, keys), 2050u);
    EXPECT_EQ(sasmok::sasSetControllerApplyLockKeys(ctrlId, 0, 2, {}), 2281u);
    EXPECT_THAT(rig.Requests(), IsEmpty());
    // The simple form of the same values fits.
    EXPECT_EQ(sasmok::sasSetControllerApplyLockKeys(ctrlId, 1, 2, keys),
              u32{MFI_STAT_INVALID_PARAMETER});
    ASSERT_EQ(rig.Requests().size(), 1u);
    // The simple form holds the key and its id after the four lengths, 291 bytes in all; the old
    // key is left out.
    EXPECT_EQ(rig.Requests()[0].dataSize, 4u + 32 + 255);
}

// ---- Secrets

class SecretsInTheLog : public KeyServerSecurity {
  protected:
    // Every line that the plug-in logged so far, since the last Forget.
    void Collect() {
        // Has to run before the next Start, whose Forget would drop the lines logged so far. Its
        // own Forget keeps a line from being collected twice.
        for (std::string& line : rig.LogLines()) lines.push_back(std::move(line));
        rig.Forget();
    }

    std::vector<std::string> lines;
};

TEST_F(SecretsInTheLog, WithDebuggingOnNoPassphraseKeyOrKeyIdIsLogged) {
    // Without debugging, the plug-in could pass by logging little, so the search below would prove
    // nothing.
    ASSERT_TRUE(::GetDebugState());
    std::vector<std::string> secrets{"Local#Phrase1",
                                     "Local#Phrase2",
                                     "Offered#Phrase9",
                                     "Escrow#Phrase",
                                     "KeyOne",
                                     "KeyTwo",
                                     "vault-7",
                                     "key-1",
                                     kVaultKey,
                                     Hex(Text(Bytes(kVaultKey)), false),
                                     Text(Bytes(kVaultKey))};

    // A local key: suggested, created, changed and deleted.
    Start(R"({"security": {"suggestedPassphrase": "Offered#Phrase9"}})");
    // Not const, because the command gets it by reference and may write to it.
    Set controller = rig.Controller(1);
    ASSERT_EQ(rig.Send(GetControllerSecurityParameters,
                       {.param0 = std::ref(controller),
                        .param1 = Set{{SSPROP_CONTROLLER_SECURITY_REKEY_FLAG_U32, 0}}}),
              0u);
    const Set create{{SSPROP_CONTROLLER_SECURITY_REKEY_FLAG_U32, 1},
                     {SSPROP_SECURITY_KEY_ID_STRING, "KeyOne"},
                     {SSPROP_CONTROLLER_SECURITY_PASSPHRASE_STRING, "Local#Phrase1"}};
    ASSERT_EQ(ChangeKey(create, rig.Controller(1)), 0u);
    // Work that a change sets off may still be logging in the background, so each step waits
    // before going on or collecting lines.
    rig.WaitUntilIdle();
    const Set change =
        create.With({{SSPROP_CONTROLLER_SECURITY_REKEY_FLAG_U32, 2},
                     {SSPROP_SECURITY_KEY_ID_STRING, "KeyTwo"},
                     {SSPROP_CONTROLLER_SECURITY_PASSPHRASE_STRING, "Local#Phrase2"},
                     {SSPROP_CONTROLLER_SECURITY_OLD_PASSPHRASE_STRING, "Local#Phrase1"}});
    ASSERT_EQ(ChangeKey(change, rig.Controller(1)), 0u);
    rig.WaitUntilIdle();
    // Operation 0 deletes the key. The request carries no other property.
    ASSERT_EQ(ChangeKey({{SSPROP_CONTROLLER_SECURITY_REKEY_FLAG_U32, 0}}, rig.Controller(1)), 0u);
    rig.WaitUntilIdle();
    Collect();

    // A key-server key: created, then exchanged.
    Start(R"({"flags": {"supportEKM": true}})");
    ASSERT_EQ(ChangeKey(Request(1, 2), Controller(0)), 0u);
    rig.WaitUntilIdle();
    // This key is made during the test, so it joins the list only now: as raw bytes and as hex
    // digits in both cases, since a log line might print it in any of these forms.
    const std::string made = Model().lockKey.key;
    secrets.insert(secrets.end(), {made, Hex(made, true), Hex(made, false)});
    ASSERT_EQ(ChangeKey(Request(4, 2), Controller(2, "key-1")), 0u);
    rig.WaitUntilIdle();
    Collect();

    // The key-getter, and the unlock of locked foreign disks with the key server and by escrow.
    Boot(Machine("{}, " + KeyServerController(R"(, "lockKeyFailed": true)")));
    // The key-getter serves its request during the boot, so its lines are collected before the
    // next Start forgets them.
    rig.WaitUntilIdle();
    Collect();
    Start(KeyServerController(""));
    ASSERT_EQ(rig.Send(GetForeignLockedDrives,
                       {.param0 = std::vector<Set>{},
                        .param1 = 0u,
                        .param3 = rig.Controller(1),
                        .param8 = CommandSet(SS_CMD_UNLOCK_FOREIGN_DRIVES_WITH_KEY_SERVER)}),
              0u);
    rig.WaitUntilIdle();
    Collect();
    Start(R"({"security": {"binding": "local", "keyId": "KeyOne", "passphrase": "Local#Phrase1"},
              "drives": [{"foreign": true, "security": {"fdeCapable": true, "secured": true,
                          "foreign": true, "locked": true, "keyId": "KeyTwo",
                          "passphrase": "Escrow#Phrase"}}]})");
    ASSERT_EQ(
        rig.Send(SetUnlockForeignDrives,
                 {.param0 = rig.Controller(1),
                  .param1 = Set{{SSPROP_SECURITY_KEY_ID_STRING, "KeyTwo"},
                                {SSPROP_CONTROLLER_SECURITY_PASSPHRASE_STRING, "Escrow#Phrase"}}}),
        0u);
    rig.WaitUntilIdle();
    // Shows that the passphrase really opened the disk. Had the command done nothing, its secrets
    // could not have reached the log in the first place.
    EXPECT_FALSE(Model().drives[0].security.locked);
    Collect();

    // Guards against an empty search: with few or no lines collected, the loops below would
    // succeed without having checked much.
    ASSERT_GT(lines.size(), 100u);
    for (const std::string& secret : secrets) {
        for (const std::string& line : lines) {
            // Looks for the secret anywhere in the line, so one embedded in a longer text or dump
            // is found as well.
            EXPECT_EQ(line.find(secret), std::string::npos) << secret << " in: " << line;
        }
    }
}

}  // namespace
}  // namespace standin
