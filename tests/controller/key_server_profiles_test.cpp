/*
 * Checks how the plug-in reads, writes and tests the two profiles of a key server. A test boots a
 * machine described in JSON, sends a command, and then looks at two sides: the entries of the
 * answer and the calls that reached the hardware library. Entry 0 of an answer holds the overall
 * status and a device group; entries 1 and 2, when listed, hold the profiles. The tests that alter
 * a hardware reply do so after Start, and a second command in the same test needs a Forget or a
 * Start first, because Answer expects exactly one completion.
 */
#include "platform/hardware/key_server.h"
#include "standin/hardware/control.h"
#include "tests/support/plugin_test.h"

namespace standin {
namespace {

using enum mokcmds;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

// These strings select calls in CallsOf, choose the replies that AlterHardwareReply changes and
// name the absent entries in a machine's JSON. A misspelt one would let an IsEmpty check pass
// without proving anything.
constexpr char kGet[] = "ZQHIPMeKMSGetConfiguration";
constexpr char kSet[] = "ZQHIPMeKMSSetConfiguration";
constexpr char kTest[] = "ZQHIPMGetKMSConnStatus";

// The second profile's address is one piece long.
constexpr char kMachine[] = R"({"controllers": [{}], "platform": {"keyServer": {"profiles": [
    {"timeOut": 45, "address": "192.0.2.10", "port": 5696, "deviceGroup": "storage"},
    {"timeOut": 20, "address": "kms2.example.org", "port": 9000, "deviceGroup": "backup"}]}}})";

// The argument goes into the text unchanged, so it has to be a whole JSON object, braces included.
std::string With(const std::string& keyServer) {
    return R"({"controllers": [{}], "platform": {"keyServer": )" + keyServer + "}}";
}

class KeyServerProfiles : public PluginTest {
  protected:
    // Booting causes traffic of its own. The rig's record and the hardware are reset afterwards,
    // so that exact counts, such as the 16 reads of two profiles, cover the tested command alone.
    void Start(const std::string& machine = kMachine) {
        Boot(machine);
        rig.Forget();
        ResetHardware();
    }

    // The return value tells only that the command was taken: the tests expect 0 even where the
    // work fails. The outcome is in the status property of the answer's first entry.
    u32 Send(mokcmds command, const Set& request = {}) {
        return rig.Send(command, {.param1 = request, .param8 = CommandSet()});
    }

    // The entries of the one answer, which ends the command.
    std::vector<Set> Answer() {
        std::vector<Notification> completions = rig.Notifications();
        std::erase_if(completions, [](const Notification& sent) { return !sent.IsCompletion(); });
        EXPECT_THAT(completions, SizeIs(1));
        // The size check above records a failure but does not leave the function, so this return
        // protects the index below. Callers then get an empty list, which their own size assertion
        // or at() catches.
        if (completions.empty()) return {};
        EXPECT_EQ(completions[0].status, 0u);
        return completions[0].payload.Sets(SSPROP_KEY_SERVER_PROFILE_LIST_SDO);
    }

    static std::vector<HardwareCall> CallsOf(const std::string& entry) {
        // Filtering keeps the order of the calls, which the ElementsAre checks depend on.
        std::vector<HardwareCall> calls = HardwareCalls();
        std::erase_if(calls, [&](const HardwareCall& call) { return call.entry != entry; });
        return calls;
    }

    static KeyServerProfile Profile(u8 profile) {
        KeyServerProfile kept;
        // Profiles count from 1, as in the commands, so profile 2 is element 1 of the vector; 0
        // would make at() throw. The profile is copied inside the callback, so the result does not
        // refer to the machine after the access ends.
        WithMachine(
            [&](Machine& machine) { kept = machine.platform.keyServer.profiles.at(profile - 1); });
        return kept;
    }
};

// Has no device group, because the answer gives one only in entry 0. A test that writes a group
// therefore looks it up in the machine with Profile.
Set ProfileEntry(const std::string& address, u32 port, u32 timeOut, u32 index) {
    return {{SSPROP_KEY_SERVER_ADDRESS_STRING, address},
            {SSPROP_KEY_SERVER_PORT_U32, port},
            {SSPROP_KEY_SERVER_TIMEOUT_U32, timeOut},
            {SSPROP_KEY_SERVER_PROFILE_INDEX_U32, index}};
}

TEST_F(KeyServerProfiles, BothProfilesAreReadItemByItem) {
    Start();
    EXPECT_EQ(Send(GetKMSConfiguration), 0u);
    const std::vector<Set> entries = Answer();
    ASSERT_THAT(entries, SizeIs(3));
    // The group is the first profile's. The second one's, "backup", is read from the library as
    // well but does not show up in the answer.
    EXPECT_EQ(entries[0], (Set{{SSPROP_KEY_SERVER_DEVICE_GROUP_STRING, "storage"},
                               {SSPROP_KEY_SERVER_CONFIG_STATUS_U32, 0}}));
    // The property's size does not follow the text: "storage" has 7 characters, yet the size is
    // 33, one more than the 32 characters that a long text keeps.
    EXPECT_EQ(entries[0].Size(SSPROP_KEY_SERVER_DEVICE_GROUP_STRING), 33u);
    EXPECT_EQ(entries[1], ProfileEntry("192.0.2.10", 5696, 45, 1));
    EXPECT_EQ(entries[1].Size(SSPROP_KEY_SERVER_ADDRESS_STRING), 33u);
    EXPECT_EQ(entries[2], ProfileEntry("kms2.example.org", 9000, 20, 2));

    // A number is one request; a text two length requests and then its pieces. The second
    // profile's 16 characters take one piece.
    std::vector<std::tuple<u8, u8, u16, u16>> reads;
    for (const HardwareCall& call : CallsOf(kGet)) {
        reads.emplace_back(call.profile, call.item, call.offset, call.wanted);
        EXPECT_EQ(call.channel, 0);
        EXPECT_EQ(call.timeout, 320);
    }
    using Read = std::tuple<u8, u8, u16, u16>;
    EXPECT_THAT(
        reads, ElementsAre(Read{1, 1, 0, 2}, Read{1, 2, 0, 0}, Read{1, 2, 0, 0}, Read{1, 2, 0, 10},
                           Read{1, 3, 0, 2}, Read{1, 4, 0, 0}, Read{1, 4, 0, 0}, Read{1, 4, 0, 7},
                           Read{2, 1, 0, 2}, Read{2, 2, 0, 0}, Read{2, 2, 0, 0}, Read{2, 2, 0, 16},
                           Read{2, 3, 0, 2}, Read{2, 4, 0, 0}, Read{2, 4, 0, 0}, Read{2, 4, 0, 6}));
    // Send passes a command set in param8; none may be outstanding once the command has been
    // answered.
    EXPECT_EQ(rig.UnreturnedCommandSets(), 0u);
}

TEST_F(KeyServerProfiles, ALongTextIsReadWholeAndKeepsItsFirst32Characters) {
    const std::string address = "a-rather-long-name.key-servers.example.org";  // 42
    Start(With(R"({"profiles": [{"address": ")" + address + R"("}]})"));
    EXPECT_EQ(Send(GetKMSConfiguration), 0u);
    EXPECT_EQ(Answer().at(1)[SSPROP_KEY_SERVER_ADDRESS_STRING], address.substr(0, 32));
    std::vector<std::pair<u16, u16>> pieces;
    for (const HardwareCall& call : CallsOf(kGet)) {
        // Requests that want 0 bytes only ask for the length, so they are left out here.
        if (call.profile == 1 && call.item == KMS_ITEM_ADDRESS && call.wanted > 0) {
            pieces.emplace_back(call.offset, call.wanted);
        }
    }
    // The 42 characters arrive as 16 + 16 + 10, each piece starting where the last one ended. The
    // third piece is fetched although the answer cuts the text at 32.
    EXPECT_THAT(pieces, ElementsAre(std::pair<u16, u16>{0, 16}, std::pair<u16, u16>{16, 16},
                                    std::pair<u16, u16>{32, 10}));
}

TEST_F(KeyServerProfiles, OnlyTheSecondProfilesLastItemDecidesWhetherProfilesAreListed) {
    // Its time-out fails, its device group does not.
    Start();
    AlterHardwareReply(kGet, [](const HardwareCall& call, HardwareReply& reply) {
        // Assigning a whole new reply also clears its bytes and offset. The failed time-out then
        // shows as 0, while the profile stays listed and the command reports no error for it.
        if (call.profile == 2 && call.item == KMS_ITEM_TIMEOUT) reply = {.status = 0xC3};
    });
    EXPECT_EQ(Send(GetKMSConfiguration), 0u);
    std::vector<Set> entries = Answer();
    ASSERT_THAT(entries, SizeIs(3));
    EXPECT_EQ(entries[2][SSPROP_KEY_SERVER_TIMEOUT_U32], 0u);

    Start();
    AlterHardwareReply(kGet, [](const HardwareCall& call, HardwareReply& reply) {
        // Both length requests still succeed; the failure hits the piece of text itself, which is
        // the very last request of the read.
        if (call.profile == 2 && call.item == KMS_ITEM_DEVICE_GROUP && call.wanted > 0) {
            reply = {.status = 0xC3};
        }
    });
    EXPECT_EQ(Send(GetKMSConfiguration), 0u);
    entries = Answer();
    ASSERT_THAT(entries, SizeIs(1));
    EXPECT_EQ(entries[0][SSPROP_KEY_SERVER_CONFIG_STATUS_U32], 0xC3u);
    EXPECT_EQ(entries[0][SSPROP_KEY_SERVER_DEVICE_GROUP_STRING], "storage");
}

TEST_F(KeyServerProfiles, ATextThatDoesNotAddUpFailsWithoutEndlessRequests) {
    // The first fault gives back the offset that was asked for, so the reading makes no progress.
    // The second returns 20 bytes where the 6 of "backup" were wanted.
    for (const auto& fault : std::vector<HardwareAlteration>{
             [](const HardwareCall&call, HardwareReply&reply) { reply.offset = call.offset; },
             [](const HardwareCall&, HardwareReply&reply) { reply.bytes->resize(20, 'x'); },
         }) {
        Start();
        // The alteration keeps its own copy of the fault, since the hardware holds on to it after
        // this lambda expression has been evaluated.
        AlterHardwareReply(kGet, [fault](const HardwareCall& call, HardwareReply& reply) {
            if (call.profile == 2 && call.item == KMS_ITEM_DEVICE_GROUP && call.wanted > 0) {
                fault(call, reply);
            }
        });
        EXPECT_EQ(Send(GetKMSConfiguration), 0u);
        const std::vector<Set> entries = Answer();
        ASSERT_THAT(entries, SizeIs(1));
        // The altered replies carry no error status, so this value comes from the plug-in's own
        // check of the text.
        EXPECT_EQ(entries[0][SSPROP_KEY_SERVER_CONFIG_STATUS_U32], 2281u);
        // As many requests as a good read of both profiles takes: the bad piece is the sixteenth,
        // and it is not asked for again.
        EXPECT_THAT(CallsOf(kGet), SizeIs(16));
    }
}

TEST_F(KeyServerProfiles, AWriteSendsEachItemAsItsLengthAndThenItsRecord) {
    Start();
    const Set request{{SSPROP_KEY_SERVER_ADDRESS_STRING, "198.51.100.7"},
                      {SSPROP_KEY_SERVER_DEVICE_GROUP_STRING, "vault"},
                      {SSPROP_KEY_SERVER_PORT_U32, 5697},
                      {SSPROP_KEY_SERVER_TIMEOUT_U32, 60},
                      {SSPROP_KEY_SERVER_PROFILE_INDEX_U32, 2}};
    EXPECT_EQ(Send(SetKMSConfiguration, request), 0u);
    const std::vector<Set> entries = Answer();
    // A write is answered with the same list as a read, so the entries already show the new values
    // of profile 2 and the untouched ones of profile 1.
    ASSERT_THAT(entries, SizeIs(3));
    EXPECT_EQ(entries[0][SSPROP_KEY_SERVER_CONFIG_STATUS_U32], 0u);
    EXPECT_EQ(entries[1], ProfileEntry("192.0.2.10", 5696, 45, 1));
    EXPECT_EQ(entries[2], ProfileEntry("198.51.100.7", 5697, 60, 2));
    EXPECT_EQ(Profile(2).deviceGroup, "vault");

    std::vector<std::pair<u16, std::vector<u8>>> writes;
    for (const HardwareCall& call : CallsOf(kSet)) {
        EXPECT_EQ(call.profile, 2);
        writes.emplace_back(call.wanted, call.data);
    }
    // A record is the item number, the length of the value in two bytes with the low one first,
    // and the value. Here that is item 2, length 12 and twelve characters.
    const std::vector<u8> address{2,   12,  0,   '1', '9', '8', '.', '5',
                                  '1', '.', '1', '0', '0', '.', '7'};
    using Write = std::pair<u16, std::vector<u8>>;
    // The first request of each pair announces the value's length and carries just the item
    // number; the second sends the record, which is 3 bytes longer. For the address that gives 12
    // and then 15. The port 5697 is 0x1641, hence the bytes 0x41, 0x16.
    EXPECT_THAT(writes,
                ElementsAre(Write{2, {1}}, Write{5, {1, 2, 0, 60, 0}}, Write{12, {2}},
                            Write{15, address}, Write{2, {3}}, Write{5, {3, 2, 0, 0x41, 0x16}},
                            Write{5, {4}}, Write{8, {4, 5, 0, 'v', 'a', 'u', 'l', 't'}}));
}

TEST_F(KeyServerProfiles, AWriteReportsItsFirstFailedItemAndAnUnnamedProfileNone) {
    Start();
    // The address's record is refused; the items after it are still written.
    AlterHardwareReply(kSet, [](const HardwareCall& call, HardwareReply& reply) {
        // A length request carries one byte of data, so a size above 1 picks out the record and
        // lets the announcement through.
        if (call.data.size() > 1 && call.data[0] == KMS_ITEM_ADDRESS) reply.status = 0xCC;
    });
    const Set request{{SSPROP_KEY_SERVER_ADDRESS_STRING, "198.51.100.7"},
                      {SSPROP_KEY_SERVER_PORT_U32, 5697},
                      {SSPROP_KEY_SERVER_TIMEOUT_U32, 60},
                      {SSPROP_KEY_SERVER_PROFILE_INDEX_U32, 1}};
    EXPECT_EQ(Send(SetKMSConfiguration, request), 0u);
    EXPECT_EQ(Answer().at(0)[SSPROP_KEY_SERVER_CONFIG_STATUS_U32], 0xCCu);
    // The port is item 3 and comes after the refused address, item 2, so its new value proves that
    // the write went on.
    EXPECT_EQ(Profile(1).port, 5697);

    Start();
    // Without an index there is no profile to write to. The answer still lists both profiles, with
    // all bits set as its status, and no write reaches the library.
    EXPECT_EQ(Send(SetKMSConfiguration, request.Without({SSPROP_KEY_SERVER_PROFILE_INDEX_U32})),
              0u);
    const std::vector<Set> entries = Answer();
    ASSERT_THAT(entries, SizeIs(3));
    EXPECT_EQ(entries[0][SSPROP_KEY_SERVER_CONFIG_STATUS_U32], 0xFFFFFFFFu);
    EXPECT_THAT(CallsOf(kSet), IsEmpty());
    EXPECT_EQ(Profile(1).address, "192.0.2.10");
}

TEST_F(KeyServerProfiles, ATestWaitsWhileItIsPendingAndGivesTheServersVerdict) {
    // Each row gives the key server's JSON, the profile to test, the status expected both overall
    // and in that profile's entry, and the number of test requests that the library sees.
    const struct {
        std::string server;
        u32 profile;
        u32 status;
        // One request starts the test and each further one renews it, so "pending": 3 takes 4. The
        // limit is 1000 renewals: with 1000 pending the 1001st request brings the verdict, with
        // 1001 the same number of requests ends in 2281.
        size_t requests;
    } rows[] = {
        {R"({"pending": 3})", 1, 0, 4},
        {R"({"profiles": [{}, {"address": "192.0.2.11", "port": 0}]})", 2, 2279, 2},
        {R"({})", 2, 2280, 2},
        {R"({"refusal": 41})", 1, 2282, 2},
        {R"({"profiles": [{"connection": 13}]})", 1, 2278, 2},
        {R"({"profiles": [{"connection": 71}]})", 1, 2283, 2},
        // A test pending for longer than 1000 renewed requests.
        {R"({"pending": 1001})", 1, 2281, 1001},
        {R"({"pending": 1000})", 1, 0, 1001},
    };
    for (const auto& row : rows) {
        Start(With(row.server));
        EXPECT_EQ(Send(TestKMSConfiguration, {{SSPROP_KEY_SERVER_PROFILE_INDEX_U32, row.profile}}),
                  0u);
        const std::vector<Set> entries = Answer();
        ASSERT_THAT(entries, SizeIs(3)) << row.server;
        EXPECT_EQ(entries[0][SSPROP_KEY_SERVER_CONFIG_STATUS_U32], row.status) << row.server;
        EXPECT_EQ(entries[row.profile][SSPROP_KEY_SERVER_TEST_STATUS_U32], row.status);
        // 3 minus the index is the other profile, 2 for 1 and 1 for 2. It was not tested, so it
        // must not carry a test status.
        EXPECT_FALSE(entries[3 - row.profile].Has(SSPROP_KEY_SERVER_TEST_STATUS_U32));
        EXPECT_THAT(CallsOf(kTest), SizeIs(row.requests)) << row.server;
    }
}

TEST_F(KeyServerProfiles, WithoutTheLibraryWritesAndTestsFailAndReadsFindNothing) {
    // The first machine lacks the library altogether; the second has it, but without the entries
    // for writing and testing. Both have to fail in the same way.
    for (const std::string& platform :
         {std::string(R"({"absentLibraries": ["libzqhipm.so.10"]})"),
          std::string(R"({"absentEntries": [")") + kSet + R"(", ")" + kTest + R"("]})"}) {
        Start(R"({"controllers": [{}], "platform": )" + platform + "}");
        EXPECT_EQ(Send(SetKMSConfiguration, {{SSPROP_KEY_SERVER_PROFILE_INDEX_U32, 1}}), 0u);
        EXPECT_EQ(Answer().at(0)[SSPROP_KEY_SERVER_CONFIG_STATUS_U32], 2281u);
        // Drops the completion of the write, since Answer accepts exactly one.
        rig.Forget();
        EXPECT_EQ(Send(TestKMSConfiguration, {{SSPROP_KEY_SERVER_PROFILE_INDEX_U32, 1}}), 0u);
        EXPECT_EQ(Answer().at(0)[SSPROP_KEY_SERVER_CONFIG_STATUS_U32], 2281u);
        EXPECT_THAT(CallsOf(kSet), IsEmpty());
    }
    // Without the library, the profiles are empty.
    Start(R"({"controllers": [{}], "platform": {"absentLibraries": ["libzqhipm.so.10"]}})");
    // Unlike a write or a test, which report 2281 here, a read without the library counts as a
    // success with empty texts and zeros.
    EXPECT_EQ(Send(GetKMSConfiguration), 0u);
    EXPECT_EQ(Answer(), (std::vector<Set>{{{SSPROP_KEY_SERVER_DEVICE_GROUP_STRING, ""},
                                           {SSPROP_KEY_SERVER_CONFIG_STATUS_U32, 0}},
                                          ProfileEntry("", 0, 0, 1),
                                          ProfileEntry("", 0, 0, 2)}));
}

}  // namespace
}  // namespace standin
