// Facts that a machine description gives, each seen where the plug-in reads it.
#include <cstring>
#include <functional>

#include "platform/drives/enclosure_module.h"
#include "platform/storelib/controller.h"
#include "sasmok/events/log_dumps.h"
#include "tests/support/plugin_test.h"

namespace standin {
namespace {

using testing::ElementsAre;
using testing::SizeIs;

// The same texts stand in the machine description below, where JSON turns the \n of the raw string
// into line ends. Both places must change together.
constexpr char kConsoleLog[] = "fan 2 is slow\nfan 2 is well\n";
constexpr char kModuleLog[] = "module restarted";
constexpr u64 kGigabyte = 1'000'000'000;

// Functions rather than constants, so that the log directory is asked for while a test runs and
// not during static initialization.
std::string ConsoleLogFile() { return LogDirectory() + "/TTY_00000000.log"; }
std::string ModuleLogFile() { return LogDirectory() + "/EMM_00000000.log"; }

// Reads the module log as an array of fixed-size records. The division drops an incomplete record
// at the end, so the copy stays within both the file's bytes and the vector.
std::vector<sasmok::ZARN_EMM_PAGE_80> ModuleRecords() {
    const std::string bytes = ReadFile(ModuleLogFile());
    std::vector<sasmok::ZARN_EMM_PAGE_80> records(bytes.size() / sizeof(sasmok::ZARN_EMM_PAGE_80));
    std::memcpy(records.data(), bytes.data(), records.size() * sizeof records[0]);
    return records;
}

// What a settings record, written by the plug-in, says.
template <typename Record>
Record SentRecord(const RecordedRequest& request) {
    // Starts zeroed, so that a request that is too short leaves zeros in the fields it does not
    // reach. The size check is an EXPECT because ASSERT cannot be used in a function that returns
    // a value, and the copy is therefore bounded by the smaller size.
    Record record{};
    EXPECT_EQ(request.sent.size(), sizeof record);
    std::memcpy(&record, request.sent.data(), std::min(request.sent.size(), sizeof record));
    return record;
}

// Returns the command's status, which is 0 on success, and acts on the first controller only.
u32 OperateOnController(Rig& rig, s64 subCommand) {
    return rig.Send(mokcmds::ControllerSimpleOperation,
                    {.param0 = rig.Controller(0), .param8 = CommandSet(subCommand)});
}

// One row of the table: the machine to boot, the options to boot it with and the check to run on
// it. The check returns void because ASSERT leaves it with a plain return. That ends the check
// alone, not the test body that called it.
struct Fact {
    const char* name;  // of the test
    std::string machine;
    RigOptions options;
    std::function<void(Rig&)> check;  // after the first Discover
};

const Fact kFacts[] = {
    {"ConsoleAndModuleLogs",
     R"({"controllers": [{"model": "0x1F01", "consoleLog": "fan 2 is slow\nfan 2 is well\n",
         "enclosures": [{"deviceId": 40, "modules": 2, "moduleLog": "module restarted"}]}]})",
     {.settings = {{"general", "Autologfilecount", "1,1"}}},
     [](Rig& rig) {
         // Both logs are read only after the monitors have started.
         ASSERT_EQ(rig.StartMonitoring(), 0u);
         const std::string header = *rig.Controller(0).String(SSPROP_NAME_STRING) + " 0:\n";
         EXPECT_EQ(ReadFile(ConsoleLogFile()), header + kConsoleLog);
         const std::vector<sasmok::ZARN_EMM_PAGE_80> records = ModuleRecords();
         ASSERT_THAT(records, SizeIs(2));
         // Modules count from 1 and records from 0, so record 0 belongs to module 1. Both modules
         // carry the device id of their enclosure and the same log text.
         for (u32 module = 1; module <= 2; ++module) {
             const sasmok::ZARN_EMM_PAGE_80& record = records[module - 1];
             EXPECT_EQ(record.EMMID, module);
             EXPECT_EQ(record.Deviceid, 40u);
             EXPECT_STREQ(reinterpret_cast<const char*>(record.page80.data), kModuleLog);
         }
     }},
    {"AutomaticConfigurationRecords",
     R"({"controllers": [{"autoConfig": {
         "allowedCfgOptions": 69, "autoSecureSED": false, "disableSESManagement": true,
         "supported": {"autoSecureSED": false}, "defaults": {"autoSecureSED": true}}}]})",
     {},
     [](Rig& rig) {
         ASSERT_EQ(OperateOnController(rig, SS_CMD_SET_AUTO_CONFIG_NON_RAID), 0u);
         std::vector<RecordedRequest> writes;
         // Requests with this code are not all writes, so only those with 1 in the first mailbox
         // byte are kept. Exactly one must remain for the checks on its contents.
         for (const RecordedRequest& request : rig.Requests(MR_DCMD_CFG_AUTOCFG)) {
             if (request.mailbox.bytes[0] == 1) writes.push_back(request);
         }
         ASSERT_THAT(writes, SizeIs(1));
         // The machine has autoSecureSED off, marks it as unsupported and gives it a default of
         // on, so 1 is expected in place of the current 0. disableSESManagement is not listed
         // under supported, so its current value of 1 must come through.
         const auto written = SentRecord<MR_AUTO_CFG_PARAMETER>(writes[0]);
         EXPECT_EQ(written.autoCfgOption, MR_CFG_EPD_PASSTHROUGH);
         EXPECT_EQ(written.autoSecureSED, 1) << "the option's default, which may not be kept";
         EXPECT_EQ(written.disableSESManagement, 1) << "kept";
     }},
    {"SettingsSequenceNumber",
     R"({"controllers": [{"properties": {"seqNum": 7}}]})",
     {},
     [](Rig& rig) {
         ASSERT_EQ(
             rig.Send(mokcmds::SetControllerRate, {.param0 = rig.Controller(0),
                                                   .param1 = Set{{SSPROP_REBUILD_RATE_U32, 40}},
                                                   .param8 = CommandSet(0)}),
             0u);
         const std::vector<RecordedRequest> writes = rig.Requests(SL_SET_CTRL_PROPERTIES);
         ASSERT_THAT(writes, SizeIs(1));
         // The number 7 from the controller's properties must appear twice in the write, in the
         // request's own reference and in the settings record that it sends.
         EXPECT_EQ(writes[0].record.genericRef.seqNum, 7);
         EXPECT_EQ(SentRecord<MR_CTRL_PROP>(writes[0]).seqNum, 7);
     }},
    {"ArraySize",
     R"({"controllers": [{"drives": [{"count": 2, "size": "600 GB"}],
         "virtualDisks": [{"level": "RAID1", "drives": 2, "size": "100 GB",
                           "arraySize": "300 GB"}]}]})",
     {},
     [](Rig& rig) {
         // Both drives are members of the RAID1 disk, so each must show the same figures. The 100
         // GB disk leaves 200 GB of the 300 GB array, and each 600 GB drive has 300 GB beyond the
         // array, which makes 500 GB free.
         for (const u32 deviceId : {0u, 1u}) {
             const Set disk = rig.Disk(0, deviceId);
             EXPECT_EQ(disk.U64(SSPROP_SIZE_U64), 600 * kGigabyte);
             EXPECT_EQ(disk.U64(SSPROP_ARRAY_SIZE_U64), 300 * kGigabyte);
             // What the array leaves, and the members' room beyond it.
             EXPECT_EQ(disk.U64(SSPROP_FREE_SPACE_U64), 500 * kGigabyte);
         }
     }},
    {"SmartRefused",
     R"({"controllers": [{"drives": [
         {"interface": "sata", "media": "ssd", "lifeRemaining": 80},
         {"interface": "sata", "media": "ssd", "lifeRemaining": 80, "smart": false}]}]})",
     {},
     [](Rig& rig) {
         EXPECT_EQ(rig.Disk(0, 0).U32(SSPROP_LIFE_REMAINING_U32), 80u);
         // A drive that refuses SMART must have no such property at all, rather than a life of 0,
         // which would read as worn out.
         EXPECT_EQ(rig.Disk(0, 1).U32(SSPROP_LIFE_REMAINING_U32), std::nullopt);
     }},
    {"RegistrationIds",
     R"({"libraries": {"storelib": {"registrationIds": [77]}}, "controllers": [{}]})",
     {},
     [](Rig& rig) {
         ASSERT_EQ(rig.StartMonitoring(), 0u);
         // The id is handed back when the plug-in stops, so the request can be looked for only
         // after this.
         ASSERT_EQ(rig.Stop(), 0u);
         const std::vector<RecordedRequest> given = rig.Requests(SL_UNREGISTER_AEN);
         ASSERT_THAT(given, SizeIs(1));
         EXPECT_EQ(given[0].record.cmdParam.words[0], 77u);
         EXPECT_EQ(given[0].status, 0u);
     }},
    {"SettingsFolderFiles",
     R"({"host": {"settingsFiles": {"hddfwver.csv":
         "Speed,Model,Part,Firmware,DOS,EFI,Package,Reboot\n6Gbps,OLD,PN1,B002,d,e,PKG,No\n"}},
         "controllers": [{"drives": [{"model": "OLD", "revision": "B001", "deviceSpeed": "6G"}]}]})",
     {},
     [](Rig& rig) {
         rig.Forget();
         ASSERT_EQ(rig.Send(mokcmds::GetHDDFWReport, {.param0 = rig.Controller(0)}), 0u);
         // The offers are gathered over all notifications, since the list may be spread over more
         // than one.
         std::vector<Set> offers;
         for (const Notification& part : rig.TakeNotifications()) {
             for (const Set& offer : part.payload.Sets(SSPROP_FW_REPORT_LIST_SDO)) {
                 offers.push_back(offer);
             }
         }
         // ElementsAre also demands that there is exactly one offer. The drive is model OLD at
         // revision B001, and the file's only row gives that model firmware B002 in package PKG.
         EXPECT_THAT(offers,
                     ElementsAre(HasProperties({{SSPROP_FW_AVAILABLE_STRING, "B002"},
                                                {SSPROP_FW_UPDATE_PACKAGE_STRING, "PKG"}})));
     }},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Fact.
// Without it a failure would show the raw bytes of the row.
void PrintTo(const Fact& fact, std::ostream* out) { *out << fact.name; }

class MachineFacts : public PluginTest, public testing::WithParamInterface<Fact> {};

TEST_P(MachineFacts, ReachWhatThePlugInReads) {
    // A failed boot ends the test here, so each check can rely on a machine that is up.
    ASSERT_EQ(Boot(GetParam().machine, GetParam().options), 0u);
    GetParam().check(rig);
}

INSTANTIATE_TEST_SUITE_P(Each, MachineFacts, testing::ValuesIn(kFacts),
                         [](const testing::TestParamInfo<Fact>& fact) {
                             // GoogleTest accepts only letters, digits and underscores here and
                             // wants each name once, so a new row needs a name of its own without
                             // spaces or hyphens.
                             return std::string(fact.param.name);
                         });

}  // namespace
}  // namespace standin
