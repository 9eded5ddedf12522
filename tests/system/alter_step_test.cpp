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
#include "standin/runner/records.h"
#include "standin/runner/steps.h"
#include "tests/support/plugin_test.h"

namespace standin {
namespace {

using testing::ElementsAre;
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

class AlterStep : public PluginTest {
  protected:
    void SetUp() override { Initialize(R"({"controllers": [{"drives": [{"count": 3}]}]})"); }

    void Play(const std::string& step) {
        const nlohmann::json& document = documents.emplace_back(nlohmann::json::parse(step));
        ReadStep(JsonValue(document, "step"), rehearsal)(stage, SILENT_REPORT);
    }

    // Slot and size in blocks of each disk that the last walk found.
    std::map<u32, u64> DiskSizes() {
        EXPECT_EQ(rig.Discover().status, 0u);
        std::map<u32, u64> sizes;
        for (const Set& disk : rig.Objects(SS_OBJ_ARRAY_DISK)) {
            sizes[*disk.U32(SSPROP_SLOT_U32)] = *disk.U64(SSPROP_SIZE_U64) / 512;
        }
        return sizes;
    }

    Machine rehearsal;
    std::deque<nlohmann::json> documents;
    Stage stage{rig, {}};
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

}  // namespace
}  // namespace standin
