// The runner's table of records, and the step that alters a controller's replies by it, played on
// the rig.
#include <chrono>
#include <deque>
#include <map>

#include <nlohmann/json.hpp>

#include "platform/drives/scsi.h"
#include "platform/storelib/configuration.h"
#include "platform/storelib/passthrough.h"
#include "platform/storelib/physical_disk.h"
#include "standin/controllers/firmware/requests.h"
#include "standin/hardware/control.h"
#include "standin/host/calls.h"
#include "standin/runner/records.h"
#include "standin/runner/steps.h"
#include "tests/support/plugin_test.h"

namespace standin {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::Pair;

// A head whose counts and sizes place the entries after it.
template <typename Head>
std::vector<u8> HeadOf(const Head& head, std::size_t size) {
    std::vector<u8> data(size);
    std::memcpy(data.data(), &head, sizeof head);
    return data;
}

TEST(RecordTable, PathsLandWhereTheDeclarationsPutTheFields) {
    const std::vector<u8> disks = HeadOf(MR_PD_LIST{.size = 80, .count = 3}, 80);
    // Two arrays of a size that is not the record's, a drive and a spare.
    const std::vector<u8> configuration = HeadOf(MR_CONFIG_DATA{.arrayCount = 2,
                                                                .arraySize = 300,
                                                                .logDrvCount = 1,
                                                                .logDrvSize = 256,
                                                                .sparesCount = 1,
                                                                .sparesSize = 40},
                                                 2000);
    const struct {
        RequestKind kind;
        const char* path;
        std::span<const u8> data;
        std::size_t offset;
        u32 width;
    } cases[] = {
        {SL_GET_PD_INFO, "ref.seqNum", {}, offsetof(MR_PD_INFO, ref.seqNum), 2},
        {SL_GET_PD_INFO, "pathInfo.count", {}, offsetof(MR_PD_INFO, pathInfo.count), 1},
        {SL_GET_PD_INFO, "pathInfo.sasAddr[1]", {}, offsetof(MR_PD_INFO, pathInfo.sasAddr[1]), 8},
        {SL_GET_PD_INFO, "inquiryData.serial", {}, offsetof(MR_PD_INFO, inquiryData.serial), 20},
        {SL_GET_PD_INFO, "widths", {}, offsetof(MR_PD_INFO, satBridgeExists) - 1, 1},
        {SL_GET_PD_LIST, "entries[2].slotNumber", disks,
         sizeof(MR_PD_LIST) + 2 * sizeof(MR_PD_ADDRESS) + offsetof(MR_PD_ADDRESS, slotNumber), 1},
        {SL_READ_CONFIG, "arrays[1].pd[3].ref.deviceId", configuration,
         sizeof(MR_CONFIG_DATA) + 300 + offsetof(MR_ARRAY, pd[3].ref.deviceId), 2},
        {SL_READ_CONFIG, "spares[0].arrayRef[5]", configuration,
         sizeof(MR_CONFIG_DATA) + 2 * 300 + 256 + offsetof(MR_SPARE, arrayRef[5]), 2},
        {SL_SCSI_PASSTHRU, "dataSize", {}, offsetof(SL_SCSI_PASSTHRU_T, dataSize), 4},
        {SL_NVME_ENCAP_PASSTHRU,
         "encapsulatedNVMeCmd.cdw10",
         {},
         offsetof(SL_NVME_ENCAPSULATION_T, encapsulatedNVMeCmd) + offsetof(NVME_COMMAND, cdw10),
         4},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.path);
        std::string complaint;
        const auto place = FindField(*ReplyRecord(each.kind), each.path, each.data, complaint);
        ASSERT_TRUE(place) << complaint;
        EXPECT_EQ(place->offset, each.offset);
        EXPECT_EQ(place->width, each.width);
    }
}

#define COMMAND(name, type, number) RequestKind(name),
#define OPCODE(name, value) RequestKind(name),
constexpr RequestKind kEveryKind[] = {
#include "platform/storelib/commands.def"
#include "platform/storelib/opcodes.def"
};
#undef COMMAND
#undef OPCODE

// Whatever a controller takes data from, the table can show field by field.
TEST(RecordTable, DescribesTheDataOfEveryRequestThatSendsAny) {
    for (const RequestKind kind : kEveryKind) {
        const RequestRow* row = FindRequestRow(kind);
        const bool head =
            kind.command.cmdType == SL_PASSTHRU_CMD_TYPE && kind.command != SL_DCMD_PASSTHRU;
        if (head || (row && (row->direction & SL_DIR_WRITE) != 0)) {
            EXPECT_NE(SentRecord(kind), nullptr) << RequestName(kind);
        }
    }
    EXPECT_NE(SentRecord(SL_SET_LIB_PARAMETERS), nullptr);
}

TEST(RecordTable, APathThatNamesNoValueSaysWhy) {
    const std::pair<const char*, const char*> cases[] = {
        {"size", "MR_PD_INFO has no field \"size\""},
        {"ref", "ref is a record: name one of its fields"},
        {"pathInfo.sasAddr", "pathInfo.sasAddr is a list: name an entry"},
        {"pathInfo.sasAddr[2]", "pathInfo.sasAddr has 2 entries"},
        {"fwState[0]", "fwState is not a list"},
        {"fwState.low", "fwState has no fields"},
        {"ref.deviceId.", "MR_PD_REF has no field \"deviceId.\""},
    };
    for (const auto& [path, message] : cases) {
        std::string complaint;
        EXPECT_FALSE(FindField(*ReplyRecord(SL_GET_PD_INFO), path, {}, complaint)) << path;
        EXPECT_THAT(complaint, testing::StartsWith(message));
    }
}

// An entry that would lie past 4 GiB is no entry of any reply: its offset is not wrapped round
// to one that is, whether by the index or by the sizes that the reply's head gives.
TEST(RecordTable, AnEntryPastAnyReplyIsNoPlaceInIt) {
    const std::vector<u8> configuration =
        HeadOf(MR_CONFIG_DATA{.arrayCount = 1, .arraySize = 0x8000}, 2000);
    std::string complaint;
    EXPECT_FALSE(
        FindField(*ReplyRecord(SL_READ_CONFIG), "arrays[131072].size", configuration, complaint));
    EXPECT_EQ(complaint, "arrays[131072] lies past any reply");
}

// A SCSI command's lengths are big-endian; the records' numbers are not.
TEST(RecordTable, TheContentsShowEachFieldAsItsDeclarationReadsIt) {
    RecordedRequest request{.library = Library::Storelib, .kind = SL_SCSI_PASSTHRU};
    request.record = {.cmdType = SL_PASSTHRU_CMD_TYPE, .ctrlId = 3};
    SL_SCSI_PASSTHRU_T head{.targetId = 9, .cdbLength = 10, .dataSize = 0x200};
    // The allocation length's bytes are 01 02, which a drive reads as 258.
    const SCSI_SENSE_CDB cdb{.opcode = SCSI_LOG_SENSE, .page = 0x6F, .allocationLength = 0x0201};
    std::memcpy(head.cdb, &cdb, sizeof cdb);
    request.sent = HeadOf(head, sizeof head + 4);
    request.sent.back() = 0xEE;

    const nlohmann::ordered_json contents = RequestContents(request);
    EXPECT_EQ(contents["SL_LIB_CMD_PARAM_T"]["ctrlId"], 3);
    const nlohmann::ordered_json& shown = contents["SL_SCSI_PASSTHRU_T"];
    EXPECT_EQ(shown["targetId"], 9);
    EXPECT_EQ(shown["dataSize"], 0x200);
    EXPECT_EQ(shown["cdb"], nlohmann::ordered_json::parse(R"({"opcode": 77, "flags": 0, "page": 111,
                                "allocationLength": 258, "control": 0})"));
    EXPECT_EQ(shown["rest"], "00 00 00 EE");
}

// The controllers of a registration are as many as its count says, as far as its array holds.
TEST(RecordTable, ACountedArrayShowsTheEntriesThatItsCountSays) {
    const std::pair<u32, std::size_t> cases[] = {
        {0, 0}, {2, 2}, {SL_MAX_CONTROLLERS, SL_MAX_CONTROLLERS}, {0xFFFFFFFF, SL_MAX_CONTROLLERS}};
    for (const auto& [count, shown] : cases) {
        SCOPED_TRACE(count);
        RecordedRequest request{.library = Library::Storelib, .kind = SL_REGISTER_AEN};
        request.pointed = HeadOf(SL_REG_AEN_INPUT_T{.count = count}, sizeof(SL_REG_AEN_INPUT_T));
        const nlohmann::ordered_json contents = RequestContents(request)["SL_REG_AEN_INPUT_T"];
        EXPECT_EQ(contents["count"], count);
        EXPECT_EQ(contents["regAenInfo"].size(), shown);
    }
}

class RecordTableOnTheRig : public PluginTest {};

// The registration's parameter is the address of the plug-in's record, which is gone by the time
// the request is shown: the record shows as it was sent, and no address shows at all.
TEST_F(RecordTableOnTheRig, ARegistrationShowsTheRecordThatItsParameterPointsTo) {
    ASSERT_EQ(Boot(R"({"controllers": [{"log": {"startAfter": 40}}, {"log": {"startAfter": 7}}]})"),
              0u);
    ASSERT_EQ(rig.StartMonitoring(), 0u);
    const std::vector<RecordedRequest> registrations = rig.Requests(SL_REGISTER_AEN);
    ASSERT_THAT(registrations, testing::SizeIs(1));
    nlohmann::ordered_json contents = RequestContents(registrations[0]);
    EXPECT_EQ(contents["SL_LIB_CMD_PARAM_T"]["cmdParam"], "(pointer)");
    EXPECT_EQ(contents["SL_REG_AEN_INPUT_T"],
              nlohmann::ordered_json::parse(R"j({"count": 2, "regAenInfo": [
        {"ctrlId": 0, "eventMask": {"locale": 65535, "eventClass": -2}, "evtSeqNum": 41},
        {"ctrlId": 1, "eventMask": {"locale": 65535, "eventClass": -2}, "evtSeqNum": 8}],
        "pFunc": "(function)"})j"));
}

// A registration without its record or its callback is refused, and shows which it lacked.
TEST_F(RecordTableOnTheRig, ANullParameterOrCallbackShowsAsNull) {
    ASSERT_EQ(Boot(R"({"controllers": [{}]})"), 0u);
    rig.Forget();
    SL_REG_AEN_INPUT_T input{.count = 1};
    SL_REG_AEN_OUTPUT_T output{};
    for (void* pointer : {static_cast<void*>(&input), static_cast<void*>(nullptr)}) {
        SL_LIB_CMD_PARAM_T request{.cmdType = SL_REGISTER_AEN.cmdType,
                                   .cmd = SL_REGISTER_AEN.cmd,
                                   .dataSize = sizeof output,
                                   .pData = &output};
        request.cmdParam.pointer = pointer;
        EXPECT_EQ(ProcessRequest(Library::Storelib, &request), MFI_STAT_INVALID_PARAMETER);
    }
    const std::vector<RecordedRequest> sent = rig.Requests(SL_REGISTER_AEN);
    ASSERT_THAT(sent, testing::SizeIs(2));
    const nlohmann::ordered_json withoutCallback = RequestContents(sent[0]);
    EXPECT_EQ(withoutCallback["SL_LIB_CMD_PARAM_T"]["cmdParam"], "(pointer)");
    EXPECT_EQ(withoutCallback["SL_REG_AEN_INPUT_T"]["pFunc"], "(null)");
    const nlohmann::ordered_json withoutRecord = RequestContents(sent[1]);
    EXPECT_EQ(withoutRecord["SL_LIB_CMD_PARAM_T"]["cmdParam"], "(null)");
    EXPECT_FALSE(withoutRecord.contains("SL_REG_AEN_INPUT_T"));
}

// Plays steps as the runner reads them from a file.
class StepTest : public PluginTest {
  protected:
    void Play(const std::string& step) {
        const nlohmann::json& document = documents.emplace_back(nlohmann::json::parse(step));
        ReadStep(JsonValue(document, "step"), rehearsal)(stage, SILENT_REPORT);
    }

    Machine rehearsal;
    std::deque<nlohmann::json> documents;
    Stage stage{rig, {}};
};

class AlterStep : public StepTest {
  protected:
    void SetUp() override { Initialize(R"({"controllers": [{"drives": [{"count": 3}]}]})"); }

    // Slot and size in blocks of each disk that the last walk found.
    std::map<u32, u64> DiskSizes() {
        EXPECT_EQ(rig.Discover().status, 0u);
        std::map<u32, u64> sizes;
        for (const Set& disk : rig.Objects(SS_OBJ_ARRAY_DISK)) {
            sizes[*disk.U32(SSPROP_SLOT_U32)] = *disk.U64(SSPROP_SIZE_U64) / 512;
        }
        return sizes;
    }
};

constexpr u64 kBlocks = 1'171'875'000;  // a disk's coerced size, as the firmware gives it

TEST_F(AlterStep, ChangesTheRepliesToItsTargetThatAreDue) {
    Play(R"({"alter": "SL_GET_PD_INFO", "target": 1, "times": 1, "set": {"coercedSize": 2048}})");
    const std::string size = std::to_string(offsetof(MR_PD_INFO, coercedSize));
    Play(R"({"alter": "SL_GET_PD_INFO", "target": 2, "skip": 1,
             "bytes": {")" +
         size + R"(": "00 10 00 00 00 00 00 00"}})");
    Play(
        R"({"alter": "SL_GET_PD_INFO", "target": 0, "times": 1, "status": "MFI_STAT_DEVICE_NOT_FOUND"})");

    EXPECT_THAT(DiskSizes(), ElementsAre(Pair(1, 2048), Pair(2, kBlocks)));
    EXPECT_THAT(DiskSizes(), ElementsAre(Pair(0, kBlocks), Pair(1, kBlocks), Pair(2, 0x1000)));
}

TEST_F(AlterStep, ADelayPassesOnTheRigsClockAlone) {
    Play(R"({"alter": "SL_GET_CTRL_LIST", "delay": 600})");
    const Duration before = Uptime();
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(rig.Discover().status, 0u);
    EXPECT_GE(Uptime() - before, std::chrono::seconds(600));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
}

// Each path would otherwise wrap round to the first disk of the list.
TEST_F(AlterStep, AnEntryPastAnyReplyIsAFaultOfTheFile) {
    // 2^29 entries of 24 bytes are three times 4 GiB.
    static_assert(sizeof(MR_PD_ADDRESS) == 24);
    const std::string wrapped = std::to_string(u64{1} << 29);
    for (const std::string& entry : {std::string("4294967296"), wrapped}) {
        SCOPED_TRACE(entry);
        EXPECT_THROW(Play(R"({"alter": "SL_GET_PD_LIST", "set": {"entries[)" + entry +
                          R"(].slotNumber": 7}})"),
                     JsonError);
    }
    EXPECT_THAT(DiskSizes(), ElementsAre(Pair(0, kBlocks), Pair(1, kBlocks), Pair(2, kBlocks)));
}

// The management controller's entries, by the names of their calls.
class HardwareAlterStep : public StepTest {
  protected:
    // The second profile's device group, "backup", is read as its length and then one piece.
    void Start(const std::string& machine = R"({"controllers": [{}], "platform": {"keyServer": {
            "profiles": [{"address": "192.0.2.10", "deviceGroup": "storage"},
                         {"address": "kms2.example.org", "deviceGroup": "backup"}]}}})") {
        Initialize(machine);
        rig.Forget();
        TakeHardwareCalls();
    }

    // The first entry of the one answer.
    Set FirstEntry() {
        for (const Notification& sent : rig.Notifications()) {
            if (!sent.IsCompletion()) continue;
            const std::vector<Set> entries = sent.payload.Sets(SSPROP_KEY_SERVER_PROFILE_LIST_SDO);
            if (!entries.empty()) return entries[0];
        }
        return {};
    }

    static size_t CallsOf(const std::string& entry) {
        return std::ranges::count(HardwareCalls(), entry, &HardwareCall::entry);
    }
};

constexpr char kGetConfiguration[] = "ZQHIPMeKMSGetConfiguration";
// Reading both profiles asks 16 times: a number once, a text for its length twice and then for a
// piece. A text that fails ends the reads of its profile; the second profile's device group is
// its last item.
constexpr size_t kProfileReads = 16;

TEST_F(HardwareAlterStep, ALyingKeyServerProfileReachesThePluginAndEndsItsRead) {
    constexpr char kGroupLength[] =
        R"("when": {"profile": 2, "item": 4, "length": 0}, "reply": "FF FF")";
    constexpr char kGroupPiece[] = R"("when": {"profile": 2, "item": 4, "length": 6, "offset": 0})";
    const struct {
        const char* about;
        std::vector<std::string> alterations;
        u32 status;  // of the first entry
        size_t reads;
    } cases[] = {
        {"a length of 0xFFFF and a piece that does not move on",
         {kGroupLength,
          R"("when": {"profile": 2, "item": 4, "length": 16}, "times": 1, "offset": 0)"},
         2281,
         kProfileReads},
        // The plug-in asks for the second piece, past the value's end, which is refused.
        {"a length of 0xFFFF alone", {kGroupLength}, 0xCC, kProfileReads + 1},
        {"a piece that claims more than was asked",
         {std::string(kGroupPiece) + R"(, "reply": "41414141414141414141", "offset": 10)"},
         2281,
         kProfileReads},
        {"a NULL piece that claims success",
         {std::string(kGroupPiece) + R"(, "reply": null)"},
         2281,
         kProfileReads},
        {"a piece that fails",
         {std::string(kGroupPiece) + R"(, "status": "0xC3")"},
         0xC3,
         kProfileReads},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.about);
        Start();
        for (const std::string& alteration : each.alterations) {
            Play(R"({"alter": ")" + std::string(kGetConfiguration) + R"(", )" + alteration + "}");
        }
        Play(R"({"send": "GetKMSConfiguration", "expect": "SS_STATUS_SUCCESS"})");
        EXPECT_EQ(FirstEntry()[SSPROP_KEY_SERVER_CONFIG_STATUS_U32], each.status);
        EXPECT_EQ(CallsOf(kGetConfiguration), each.reads);
    }
}

// The caller of the lockdown reads as many bytes as it asked for, six, whatever the reply says;
// the fourth is the lockdown.
TEST_F(HardwareAlterStep, AReplyWithoutALengthIsFittedToWhatTheCallerReads) {
    Start();
    Play(R"({"alter": "ZQHIPMOEMGetSystemLockDown", "reply": "00 00 00 01"})");
    Play(R"({"alter": "ZQHBASHostInfoEx", "reply": "0A"})");
    EXPECT_EQ(rig.Discover().status, 0u);
    std::map<std::string, std::string> replies;
    for (const LoggedCall& call : LoggedCalls()) {
        for (const CallValue& value : call.answer) {
            if (value.name == "reply") replies[call.entry] = std::get<std::string>(value.value);
        }
    }
    EXPECT_EQ(replies["ZQHIPMOEMGetSystemLockDown"], "000000010000");
    EXPECT_EQ(replies["ZQHBASHostInfoEx"], "0A00");
    EXPECT_EQ(rig.Objects(SS_OBJ_CONTROLLER).at(0)[SSPROP_CONFIG_LOCKDOWN_U32], 1u);
}

// Each is refused before any step is played, with its place in the file.
TEST_F(HardwareAlterStep, WhatNoEntryTakesOrGivesIsAFaultOfTheFile) {
    Start();
    const std::pair<std::string, std::string> cases[] = {
        {R"({"alter": "ZQHIPMeKMSGetConfig", "status": 1})",
         "step: alter: unknown request or management-controller entry \"ZQHIPMeKMSGetConfig\""},
        {R"({"alter": "ZQHIPMGetCmdStatus", "when": {"profile": 1}, "status": 1})",
         "step: when.profile: ZQHIPMGetCmdStatus takes no argument \"profile\"; it takes channel, "
         "command, timeout"},
        {R"({"alter": "ZQHIPMOEMGetSystemLockDown", "when": {"offset": 256}, "status": 1})",
         "step: when.offset: expected a number from 0 to 255"},
        {R"({"alter": "ZQHBASHostInfoEx", "when": {"channel": 0}, "status": 1})",
         "step: when.channel: ZQHBASHostInfoEx takes no argument \"channel\"; it takes none"},
        {R"({"alter": "ZQHIPMeKMSSetConfiguration", "reply": "00"})",
         "step: reply: ZQHIPMeKMSSetConfiguration gives back no reply"},
        {R"({"alter": "ZQHIPMSetQOBExtendedConfigParameter", "bytes": {"0": "00"}})",
         "step: bytes: ZQHIPMSetQOBExtendedConfigParameter gives back no bytes"},
        {R"({"alter": "ZQHIPMOEMSepGetHostBpTopology", "offset": 1})",
         "step: offset: ZQHIPMOEMSepGetHostBpTopology gives back no offset"},
        {R"({"alter": "ZQHIPMeKMSGetConfiguration", "command": 1})",
         "step: command: ZQHIPMeKMSGetConfiguration gives back no command"},
        // Only whether it wrote its outputs, which a NULL reply makes false.
        {R"({"alter": "ZQHBASHostInfoEx", "status": 1})",
         "step: status: ZQHBASHostInfoEx gives back no status"},
        {R"({"alter": "ZQHIPMGetKMSConnStatus", "controller": 0, "status": 1})",
         "step: controller: the management controller's replies take no \"controller\""},
        {R"({"alter": "ZQHIPMeKMSGetConfiguration", "target": 1, "status": 1})",
         "step: target: the management controller's replies take no \"target\""},
        {R"({"alter": "ZQHIPMeKMSGetConfiguration", "set": {"length": 1}})",
         "step: set: the management controller's replies take no \"set\""},
        {R"({"alter": "ZQHIPMeKMSGetConfiguration", "when": {"profile": 1}, "times": 1})",
         "step: nothing to alter: give reply, bytes, status, offset, command or delay"},
        {R"({"alter": "ZQHIPMeKMSGetLockingKey", "reply": null, "bytes": {"0": "00"}})",
         "step: bytes: a NULL reply has no bytes to change"},
        {R"({"alter": "ZQHIPMOEMGetPCIeSSDFRU", "reply": ")" + std::string(512, '0') + R"("})",
         "step: reply: longer than the 255 bytes that ZQHIPMOEMGetPCIeSSDFRU can give back"},
        {R"({"alter": "ZQHIPMeKMSGetLockingKey", "status": 2147483648})",
         "step: status: expected a number from -2147483648 to 2147483647"},
        {R"({"alter": "ZQHIPMeKMSGetLockingKey", "command": 256})",
         "step: command: expected a number from 0 to 255"},
    };
    for (const auto& [step, message] : cases) {
        SCOPED_TRACE(step);
        try {
            Play(step);
            ADD_FAILURE() << "accepted";
        } catch (const JsonError& fault) {
            EXPECT_EQ(std::string(fault.what()), message);
        }
    }
}

// Two locked disks of another controller, whose key the key server keeps.
constexpr char kLockedDisks[] = R"({"platform": {"keyServer": {"keys": {"vault-7": "0011"}}},
    "controllers": [{"enclosures": [{"drives": [{"count": 2, "foreign": true,
        "security": {"fdeCapable": true, "secured": true, "foreign": true, "locked": true,
                     "needsEKM": true, "keyId": "vault-7", "key": "0011"}}]}],
        "foreign": [{"virtualDisks": [{"level": "RAID1", "slots": [0, 1]}]}]}]})";

// The plug-in asks after the exchange that each key request started, and reads its answer on the
// exchange that each read names. The rekey and then the unlock each fetch a key.
TEST_F(HardwareAlterStep, TheExchangeIdThatAKeyEntryGivesIsTheOneThePluginAsksAfter) {
    const struct {
        const char* alteration;
        const char* entry;  // whose calls' exchange ids are seen
        std::vector<int> asked;
    } cases[] = {
        {R"("when": {"command": 0}, "command": 9)", "ZQHIPMGetCmdStatus", {9, 9}},
        // The first answer's length names exchange 9, whose read is refused; the second answer
        // is read whole: its length and two pieces.
        {R"("when": {"command": 1, "length": 0}, "command": 9)",
         "ZQHIPMeKMSGetLockingKey",
         {0, 1, 9, 0, 2, 2, 2}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.alteration);
        Start(kLockedDisks);
        EXPECT_EQ(rig.Discover().status, 0u);
        TakeHardwareCalls();
        Play(R"({"alter": "ZQHIPMeKMSGetLockingKey", )" + std::string(each.alteration) + "}");
        Play(R"({"send": "SetChangeControllerSecurityProperties", "expect": "SS_STATUS_SUCCESS",
                 "in": {"param0": {"stored": {"SSPROP_OBJECT_TYPE_U32": "SS_OBJ_CONTROLLER"}},
                        "param1": {"SSPROP_CONTROLLER_SECURITY_REKEY_FLAG_U32": 1,
                                   "SSPROP_SECURITY_KEY_ID_STRING": "local-1",
                                   "SSPROP_CONTROLLER_SECURITY_PASSPHRASE_STRING":
                                       "Local#Phrase1"}}})");
        Play(R"({"send": "GetForeignLockedDrives", "expect": "SS_STATUS_SUCCESS",
                 "in": {"param0": [], "param1": 0,
                        "param3": {"stored": {"SSPROP_OBJECT_TYPE_U32": "SS_OBJ_CONTROLLER"}},
                        "param8": {"SSPROP_SUB_COMMAND_U64":
                                   "SS_CMD_UNLOCK_FOREIGN_DRIVES_WITH_KEY_SERVER"}}})");
        std::vector<int> asked;
        for (const HardwareCall& call : HardwareCalls()) {
            if (call.entry == each.entry) asked.push_back(call.exchange);
        }
        EXPECT_THAT(asked, ElementsAreArray(each.asked));
    }
}

}  // namespace
}  // namespace standin
