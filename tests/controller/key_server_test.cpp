#include "sasmok/controller/key_server.h"

#include "platform/hardware/key_server.h"
#include "standin/hardware/control.h"
#include "tests/support/internals_test.h"

namespace standin {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

constexpr char kKeyHex[] = "00112233445566778899AABBCCDDEEFF0123456789ABCDEF0F1E2D3C4B5A6978";

constexpr char kMachine[] = R"({"controllers": [{}], "platform": {"keyServer": {
    "profiles": [{"timeOut": 2}],
    "keys": {"vault-7": "00112233445566778899AABBCCDDEEFF0123456789ABCDEF0F1E2D3C4B5A6978",
             "short": "A1B2"}}}})";

const std::vector<u8> kKey = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA,
                              0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB,
                              0xCD, 0xEF, 0x0F, 0x1E, 0x2D, 0x3C, 0x4B, 0x5A, 0x69, 0x78};

// A machine whose key server knows the key of "vault-7", with `fields` of its own.
std::string Server(const std::string& fields) {
    return R"({"controllers": [{}], "platform": {"keyServer": {"keys": {"vault-7": ")" +
           std::string(kKeyHex) + R"("}, )" + fields + "}}}";
}

std::vector<u8> Text(const std::string& text) { return {text.begin(), text.end()}; }

class KeyFetch : public InternalsTest {
  protected:
    void Start(const std::string& machine = kMachine) {
        Initialize(machine);
        ResetHardware();
    }

    u32 Fetch(const char* keyId) {
        result = std::make_unique<sasmok::LockingKey>();
        return sasmok::GetLockingKey(keyId, result.get());
    }

    std::vector<u8> Key() const { return {result->key.text, result->key.text + result->keyLength}; }

    // The entries called, in order.
    static std::vector<std::string> Calls() {
        std::vector<std::string> names;
        for (const HardwareCall& call : HardwareCalls()) names.push_back(call.entry);
        return names;
    }

    static std::vector<HardwareCall> CallsOf(const std::string& entry) {
        std::vector<HardwareCall> calls = HardwareCalls();
        std::erase_if(calls, [&](const HardwareCall& call) { return call.entry != entry; });
        return calls;
    }

    // The answer to the key request, in place of the server's.
    static void AnswerWith(const std::string& answer) {
        AlterHardwareReply("ZQHIPMeKMSGetLockingKey", [answer](const HardwareCall& call,
                                                               HardwareReply& reply) {
            if (!call.data.empty() || reply.status != 0) return;
            if (call.wanted == 0) {
                reply.bytes = {static_cast<u8>(answer.size()), static_cast<u8>(answer.size() >> 8)};
                return;
            }
            const std::string piece = answer.substr(call.offset, std::min<size_t>(call.wanted, 16));
            reply.bytes = Text(piece);
            reply.offset = static_cast<u16>(call.offset + piece.size());
        });
    }

    std::unique_ptr<sasmok::LockingKey> result;
};

constexpr char kFetch[] = "ZQHIPMeKMSGetLockingKey";
constexpr char kPoll[] = "ZQHIPMGetCmdStatus";
constexpr char kRead[] = "ZQHIPMeKMSGetConfiguration";

TEST_F(KeyFetch, AKnownKeyIdGivesItsKeyAfterThePendingRequestEnds) {
    Start();
    EXPECT_EQ(Fetch("vault-7"), 0u);
    EXPECT_EQ(Key(), kKey);
    EXPECT_STREQ(result->keyId.text, "vault-7");
    EXPECT_EQ(result->keyIdLength, 7);

    // Both time-outs, the request, one poll, the answer's length and its pieces.
    // "keyid=vault-7 key=" and 64 digits: 82 bytes.
    EXPECT_THAT(Calls(), ElementsAre(kRead, kRead, kFetch, kPoll, kFetch, kFetch, kFetch, kFetch,
                                     kFetch, kFetch, kFetch));
    const std::vector<HardwareCall> reads = CallsOf(kRead);
    EXPECT_EQ(reads[0].profile, 1);
    EXPECT_EQ(reads[1].profile, 2);
    EXPECT_EQ(reads[0].item, KMS_ITEM_TIMEOUT);

    const std::vector<HardwareCall> fetches = CallsOf(kFetch);
    EXPECT_EQ(fetches[0].data, Text("\x01keyid=vault-7\r\naliasid=FFFF\r\n"));
    EXPECT_EQ(fetches[0].wanted, fetches[0].data.size());
    EXPECT_EQ(fetches[0].exchange, 0);
    EXPECT_EQ(fetches[1].wanted, 0);
    EXPECT_TRUE(fetches[1].data.empty());
    std::vector<std::pair<u16, u16>> pieces;
    for (size_t i = 2; i < fetches.size(); ++i) {
        pieces.emplace_back(fetches[i].offset, fetches[i].wanted);
        EXPECT_NE(fetches[i].exchange, 0);
        EXPECT_EQ(fetches[i].exchange, CallsOf(kPoll).at(0).exchange);
    }
    EXPECT_THAT(pieces, ElementsAre(std::pair<u16, u16>{0, 16}, std::pair<u16, u16>{16, 16},
                                    std::pair<u16, u16>{32, 16}, std::pair<u16, u16>{48, 16},
                                    std::pair<u16, u16>{64, 16}, std::pair<u16, u16>{80, 2}));
    for (const HardwareCall& call : HardwareCalls()) {
        EXPECT_EQ(call.channel, 0);
        EXPECT_EQ(call.timeout, 320);
    }
}

TEST_F(KeyFetch, WithoutAKeyIdTheServerMakesANewKeyAndNamesIt) {
    Start();
    EXPECT_EQ(Fetch(nullptr), 0u);
    EXPECT_STREQ(result->keyId.text, "key-1");
    EXPECT_EQ(result->keyIdLength, 5);
    EXPECT_EQ(CallsOf(kFetch).at(0).data, Text("\x01keyid=\r\naliasid=FFFF\r\n"));
    std::vector<u8> kept;
    WithMachine([&](Machine& machine) { kept = machine.platform.keyServer.keys.at("key-1"); });
    EXPECT_EQ(Key(), kept);
    EXPECT_EQ(result->keyLength, 32);

    EXPECT_EQ(Fetch(""), 0u);
    EXPECT_STREQ(result->keyId.text, "key-2");
    EXPECT_EQ(Fetch("short"), 0u);
    EXPECT_EQ(Key(), (std::vector<u8>{0xA1, 0xB2}));
}

TEST_F(KeyFetch, TheServersRefusalsBecomeHostStatuses) {
    const struct {
        s32 code;
        u32 status;
    } rows[] = {{13, 2278}, {26, 2279}, {27, 2280}, {28, 2280}, {29, 2281},
                {41, 2282}, {43, 2281}, {68, 2281}, {71, 2283}, {99, 2281}};
    for (const auto& row : rows) {
        Start(Server(R"("profiles": [{"timeOut": 2}], "refusal": )" + std::to_string(row.code)));
        EXPECT_EQ(Fetch("vault-7"), row.status) << row.code;
        EXPECT_EQ(result->keyLength, 0);
    }
    // An unknown key id, and a first profile without a server.
    Start();
    EXPECT_EQ(Fetch("vault-8"), 2281u);
    Start(Server(R"("profiles": [{"timeOut": 2, "address": ""}])"));
    EXPECT_EQ(Fetch("vault-7"), 2280u);
}

TEST_F(KeyFetch, APendingRequestIsAskedAfterUntilTheFirstProfilesTimeOut) {
    // 2 seconds at 300 ms a poll.
    Start(Server(R"("profiles": [{"timeOut": 2}], "pending": 100)"));
    EXPECT_EQ(Fetch("vault-7"), 2281u);
    EXPECT_EQ(CallsOf(kPoll).size(), 7u);
    EXPECT_EQ(CallsOf(kFetch).size(), 1u);

    Start(Server(R"("profiles": [{"timeOut": 0}])"));
    EXPECT_EQ(Fetch("vault-7"), 2281u);
    EXPECT_THAT(CallsOf(kPoll), IsEmpty());

    // Profile 2's time-out does not count.
    Start(Server(R"("profiles": [{"timeOut": 0}, {"timeOut": 30}])"));
    EXPECT_EQ(Fetch("vault-7"), 2281u);
    EXPECT_THAT(CallsOf(kPoll), IsEmpty());

    Start(Server(R"("profiles": [{"timeOut": 2}], "pending": 5)"));
    EXPECT_EQ(Fetch("vault-7"), 0u);
    EXPECT_EQ(Key(), kKey);
}

TEST_F(KeyFetch, AnAnswerWithoutAUsableKeyFailsAndNothingMoreIsSent) {
    const struct {
        const char* answer;
        const char* keyId;
    } rows[] = {
        {"keyid=vault-7 key=", "vault-7"},
        {"keyid=vault-7 key=0 11", "vault-7"},
        {"keyid=vault-7", "vault-7"},
        {"keyid=vault-7 key=A1B", "vault-7"},
        {"keyid=vault-7 key=A1G2", "vault-7"},
        {"keyid=vault-7 key=00112233445566778899AABBCCDDEEFF0123456789ABCDEF0F1E2D3C4B5A697800",
         "vault-7"},
        {"key=A1B2", nullptr},
        {"keyid= key=A1B2", nullptr},
    };
    for (const auto& row : rows) {
        Start();
        AnswerWith(row.answer);
        EXPECT_EQ(Fetch(row.keyId), 2281u) << row.answer;
        EXPECT_EQ(result->keyLength, 0) << row.answer;
        EXPECT_THAT(Key(), IsEmpty());
    }
    // The key id's field is the one that begins so, wherever the text "key=" is.
    Start();
    AnswerWith("keyid=key=77 key=A1B2");
    EXPECT_EQ(Fetch(nullptr), 0u);
    EXPECT_STREQ(result->keyId.text, "key=77");
    EXPECT_EQ(Key(), (std::vector<u8>{0xA1, 0xB2}));
}

TEST_F(KeyFetch, AnAnswerThatDoesNotAddUpEndsTheExchange) {
    // Longer than the 263 bytes kept: not a piece is read.
    Start();
    AnswerWith("keyid=vault-7 key=A1B2" + std::string(250, ' '));
    EXPECT_EQ(Fetch("vault-7"), 2281u);
    EXPECT_EQ(CallsOf(kFetch).size(), 2u);

    // A piece that does not move on, one longer than asked for, one that is empty.
    const std::vector<HardwareAlteration> faults = {
        [](const HardwareCall& call, HardwareReply& reply) { reply.offset = call.offset; },
        [](const HardwareCall&, HardwareReply& reply) { reply.bytes->resize(17, 'A'); },
        [](const HardwareCall& call, HardwareReply& reply) {
            reply.bytes->clear();
            reply.offset = call.offset;
        },
    };
    for (const HardwareAlteration& fault : faults) {
        Start();
        AlterHardwareReply(kFetch, [fault](const HardwareCall& call, HardwareReply& reply) {
            if (call.data.empty() && call.wanted > 0 && call.offset == 16) fault(call, reply);
        });
        EXPECT_EQ(Fetch("vault-7"), 2281u);
        EXPECT_EQ(CallsOf(kFetch).size(), 4u);
    }

    // A length without its bytes.
    Start();
    AlterHardwareReply(kFetch, [](const HardwareCall& call, HardwareReply& reply) {
        if (call.data.empty() && call.wanted == 0) reply.bytes = std::vector<u8>{3};
    });
    EXPECT_EQ(Fetch("vault-7"), 2281u);
    EXPECT_EQ(CallsOf(kFetch).size(), 2u);
}

TEST_F(KeyFetch, ARequestThatEndsAtOnceBringsNoKey) {
    // With nothing pending, the exchange is over before it began.
    Start(Server(R"("profiles": [{"timeOut": 2}], "pending": 0)"));
    EXPECT_EQ(Fetch("vault-7"), 2281u);
    EXPECT_THAT(Calls(), ElementsAre(kRead, kRead, kFetch));
    EXPECT_EQ(result->keyLength, 0);

    // A key id that would not fit the request is not cut to another.
    Start();
    EXPECT_EQ(Fetch(std::string(68, 'k').c_str()), 2281u);
    EXPECT_THAT(CallsOf(kFetch), IsEmpty());
    WithMachine([](Machine& machine) {
        machine.platform.keyServer.keys[std::string(67, 'k')] = {1, 2};
    });
    EXPECT_EQ(Fetch(std::string(67, 'k').c_str()), 0u);
    EXPECT_EQ(CallsOf(kFetch).at(0).data.size(), 90u);
}

TEST_F(KeyFetch, KeyRequestsNeverRunOutOfExchanges) {
    // Each exchange has a u8 id. Answers that are read, and those nobody waits for, free theirs.
    Start();
    for (int i = 0; i < 300; ++i) ASSERT_EQ(Fetch("vault-7"), 0u) << i;
    Start(Server(R"("profiles": [{"timeOut": 0}])"));
    for (int i = 0; i < 300; ++i) ASSERT_EQ(Fetch("vault-7"), 2281u) << i;
    WithMachine([](Machine& machine) { machine.platform.keyServer.profiles[0].timeOut = 2; });
    EXPECT_EQ(Fetch("vault-7"), 0u);
    EXPECT_EQ(Key(), kKey);
}

TEST_F(KeyFetch, AFailingRequestOrAnErrorAnswerGivesItsMappedStatus) {
    Start();
    FailHardwareEntry(kPoll, QKM_SERVER_CERT_NOT_TRUST);
    EXPECT_EQ(Fetch("vault-7"), 2282u);
    EXPECT_EQ(CallsOf(kFetch).size(), 1u);

    // The error answer cannot be read: the failing request's status counts.
    Start(Server(R"("profiles": [{"timeOut": 2}], "refusal": 41)"));
    AlterHardwareReply(kFetch, [](const HardwareCall& call, HardwareReply& reply) {
        if (call.data.empty() && call.wanted > 0) reply = {.status = QKM_INVALID_KEY_GROUP};
    });
    EXPECT_EQ(Fetch("vault-7"), 2278u);

    // An error answer without a usable status.
    for (const char* answer : {"keyid=vault-7", "status=", "status=4x", "status=0"}) {
        Start(Server(R"("profiles": [{"timeOut": 2}], "refusal": 41)"));
        AnswerWith(answer);
        EXPECT_EQ(Fetch("vault-7"), 2281u) << answer;
    }
}

TEST_F(KeyFetch, WithoutTheLibraryOrAnyOfItsEntriesThereIsNoKey) {
    for (const char* entry : {kFetch, kPoll, "ZQHIPMIFreeGeneric"}) {
        Start(R"({"controllers": [{}], "platform": {"absentEntries": [")" + std::string(entry) +
              R"("]}})");
        EXPECT_EQ(Fetch("vault-7"), 2281u) << entry;
        EXPECT_THAT(HardwareCalls(), IsEmpty());
    }
    Start(R"({"controllers": [{}], "platform": {"absentLibraries": ["libzqhipm.so.10"]}})");
    EXPECT_EQ(Fetch("vault-7"), 2281u);
    EXPECT_EQ(result->keyLength, 0);
}

TEST_F(KeyFetch, NeitherKeyNorKeyIdReachesTheLog) {
    Start();
    ASSERT_EQ(Fetch("vault-7"), 0u);
    ASSERT_EQ(Fetch(nullptr), 0u);
    const std::vector<std::string> lines = rig.LogLines();
    ASSERT_THAT(lines, Not(IsEmpty()));
    for (const std::string& line : lines) {
        EXPECT_THAT(line, Not(HasSubstr("vault-7")));
        EXPECT_THAT(line, Not(HasSubstr("key-1")));
        EXPECT_THAT(line, Not(HasSubstr("A1B2")));
        EXPECT_THAT(line, Not(HasSubstr(std::string(kKeyHex).substr(0, 8))));
    }
}

TEST(KeyServerErrorCode, EachCodeHasItsStatus) {
    const struct {
        s32 code;
        u32 status;
    } rows[] = {{13, 2278}, {26, 2279}, {27, 2280}, {28, 2280},   {29, 2281},
                {41, 2282}, {42, 2281}, {43, 2281}, {44, 2281},   {45, 2281},
                {68, 2281}, {71, 2283}, {1, 2281},  {4222, 2281}, {-5, 2281}};
    for (const auto& row : rows) EXPECT_EQ(sasmok::sasGetQKMErrorCode(row.code), row.status);
}

}  // namespace
}  // namespace standin
