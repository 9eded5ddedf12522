#include <sys/wait.h>

#include <cstdlib>
#include <map>
#include <sstream>

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "standin/rig/files.h"

namespace standin {
namespace {

using Json = nlohmann::json;
using testing::AllOf;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

struct Outcome {
    int exitCode;
    std::string out;
    std::string err;

    // The JSON lines that have this key.
    std::vector<Json> Lines(const char* key) const {
        std::vector<Json> lines;
        std::istringstream stream(out);
        for (std::string line; std::getline(stream, line);) {
            if (Json parsed = Json::parse(line); parsed.contains(key)) lines.push_back(parsed);
        }
        return lines;
    }
};

class Runner : public testing::Test {
  protected:
    Outcome Execute(const std::string& arguments) const {
        const std::string command =
            RUNNER " " + arguments + " >" + Path("out") + " 2>" + Path("err");
        const int status = std::system(command.c_str());
        return {WEXITSTATUS(status), ReadFile(Path("out")), ReadFile(Path("err"))};
    }

    Outcome Play(const std::string& scenario, const std::string& options = "") const {
        WriteFile(file, scenario);
        return Execute(options + " " + file);
    }

    std::string Path(const std::string& name) const { return folder.path() + "/" + name; }

    const TemporaryFolder folder;
    const std::string file = Path("scenario.json");
};

// Initialize, and then these steps, on a controller with two drives.
std::string AfterInitialize(const std::string& steps) {
    return R"({"machine": {"controllers": [{"enclosures": [{"drives": [{"count": 2}]}]}]},
               "steps": [{"send": "Initialize"}, )" +
           steps + "]}";
}

TEST_F(Runner, PlaysTheTourByDefault) {
    const Outcome text = Execute("");
    EXPECT_EQ(text.exitCode, 0) << text.err;
    EXPECT_THAT(text.out,
                AllOf(HasSubstr("Initialize: SS_STATUS_SUCCESS\n"), HasSubstr("    Backplane 0:1 "),
                      HasSubstr(" system (sda) on 0:1:0, 0:1:1\n"), HasSubstr(" on 0:1:4, 0:1:5\n"),
                      HasSubstr("\n    RAID5 up to 1.1 TiB on 0:1:6, 0:1:7, 0:1:10\n"),
                      HasSubstr(" ready, dedicated spare "),
                      HasSubstr(" archive (sdc) on 0:1:6, 0:1:7, 0:1:10, 0:1:11\n"),
                      HasSubstr(" archive (sdc) on 0:1:6, 0:1:10, 0:1:11\n"),
                      HasSubstr("Terminate: SS_STATUS_SUCCESS\n")));

    const std::vector<Json> commands = Execute("--json").Lines("command");
    ASSERT_EQ(commands.size(), 9u);
    EXPECT_EQ(commands.front(), R"({"command": 20, "status": 0})"_json);
    EXPECT_EQ(commands.back(), R"({"command": 23, "status": 0})"_json);
}

TEST_F(Runner, PlaysTheKeyServerExampleWithoutShowingTheCertificate) {
    const Outcome played = Execute(ExamplePath("key-server.json"));
    ASSERT_EQ(played.exitCode, 0) << played.err;
    EXPECT_THAT(played.out,
                AllOf(HasSubstr("SSPROP_KEY_SERVER_ADDRESS_STRING = \"192.0.2.11\""),
                      HasSubstr("SSPROP_KEY_SERVER_TEST_STATUS_U32 = 0\n"),
                      HasSubstr("SS_ALERT_SELF_SIGNED_CERTIFICATE_CREATED\n"),
                      HasSubstr("SS_ALERT_CERTIFICATE_UPLOADED\n"), Not(HasSubstr("TUlJQnN6"))));
}

// The alerts that the tour shows under the step that begins with this line, in their order.
std::vector<std::string> AlertsOfStep(const std::string& out, const std::string& step) {
    std::istringstream stream(out.substr(out.find("\n" + step + "\n") + 1));
    std::vector<std::string> alerts;
    std::string line;
    std::getline(stream, line);
    while (std::getline(stream, line) && line.starts_with("  ")) {
        if (line.starts_with("  SS_EVENT_ALERT ")) alerts.push_back(line.substr(17));
    }
    return alerts;
}

// A member of the archive is pulled: the host hears of the lost disk and the degraded RAID5, of
// the dedicated spare's rebuild, and of the archive that is whole again; then of its deletion.
TEST_F(Runner, TheToursAlertsTellOfThePulledDiskAndTheRebuildInTheirOrder) {
    const Outcome tour = Execute("");
    ASSERT_EQ(tour.exitCode, 0) << tour.err;

    EXPECT_THAT(AlertsOfStep(tour.out, "Pull drive 7"),
                ElementsAre("SS_ALERT_ARRAY_DISK_REMOVED: Disk 0:1:7 of controller 0",
                            "SS_ALERT_VIRTUAL_DISK_REDUNDANCY_LOST: Virtual disk 2 of controller 0",
                            "SS_ALERT_VIRTUAL_DISK_DEGRADED: Virtual disk 2 of controller 0",
                            "SS_ALERT_REBUILD_STARTED: Disk 0:1:11 of controller 0"));
    EXPECT_THAT(
        AlertsOfStep(tour.out, "Advance the clock until the controllers' tasks are done"),
        ElementsAre("SS_ALERT_REBUILD_COMPLETED: Disk 0:1:11 of controller 0",
                    "SS_ALERT_ARRAY_DISK_ONLINE: Disk 0:1:11 of controller 0",
                    "SS_ALERT_STATE_RESTORED: Virtual disk 2 of controller 0",
                    "SS_ALERT_VIRTUAL_DISK_REDUNDANCY_RESTORED: Virtual disk 2 of controller 0"));
    EXPECT_THAT(AlertsOfStep(tour.out, "Delete_VD: SS_STATUS_SUCCESS"),
                ElementsAre("SS_ALERT_VIRTUAL_DISK_DELETED: Virtual disk 2 of controller 0"));

    // The pulled disk is gone from the store, and the deleted archive's disks are free again.
    const std::string end = tour.out.substr(tour.out.rfind("OBJECT "));
    EXPECT_THAT(end, AllOf(Not(HasSubstr("Disk 0:1:7 ")), Not(HasSubstr("archive")),
                           HasSubstr("Disk 0:1:11  SAS HDD   558.8 GiB  ready ")));
}

TEST_F(Runner, AWrongScenarioGetsOneMessageAndRunsNoStep) {
    const std::pair<std::string, std::string> cases[] = {
        {"{\n  \"steps\": [,]}", "parse error at line 2, column 13"},
        {R"({"steps": []})", R"("machine" is missing)"},
        {R"({"machine": "absent.json", "steps": []})", "machine: " + Path("absent.json")},
        {R"({"machine": {"controllers": [{"modle": 1}]}, "steps": []})",
         "machine.controllers[0].modle: unknown key"},
        {R"({"machine": {}, "settings": {"a": {"b": []}}, "steps": []})", "settings.a.b: expected"},
        {R"({"machine": {"controllers": [{"count": 65535}]}, "steps": []})",
         "machine.controllers[0]: more controllers than"},
        {R"({"machine": {"platform": {"absentLibraries": ["ipmi"]}}, "steps": []})",
         "machine.platform.absentLibraries[0]: expected one of"},
        {std::string(100'000, '['), "[0][0][0]"},
        {AfterInitialize(R"({"pull": 0, "pull": 1})"), "steps[1].pull: given twice"},
        {AfterInitialize(R"({"two\nlines": 0})"), "steps[1].two?lines: unknown key"},
        {AfterInitialize(R"({"send": "Initialize", "out": {"SSPROP_SLOT_U32": 1}})"),
         "steps[1].out: expected a number"},
        {AfterInitialize(R"({"send": "Discover", "out": {"param0": ""}})"),
         "steps[1].out.param0: expected a number"},
        {AfterInitialize("{}"), "steps[1]: the step is empty"},
        {AfterInitialize(R"({"sned": 22})"), "steps[1].sned: unknown key"},
        {AfterInitialize(R"({"send": "Discovery"})"), "steps[1].send: unknown name"},
        {AfterInitialize(R"({"send": 22, "expect": "FINE"})"), "steps[1].expect: unknown name"},
        {AfterInitialize(R"({"send": 22, "advance": 1})"), "steps[1].advance: a step does one"},
        {AfterInitialize(R"({"send": 45, "in": {"param9": 1}})"), "steps[1].in.param9: unknown"},
        {AfterInitialize(R"({"send": 45, "in": {"param0": {"SSPROP_SLOT": 1}}})"),
         "steps[1].in.param0.SSPROP_SLOT: unknown property"},
        {AfterInitialize(R"({"send": 45, "in": {"param0": [{"SSPROP_BOOT_VD_U16": 65536}]}})"),
         "steps[1].in.param0[0].SSPROP_BOOT_VD_U16: expected a number from 0 to 65535"},
        {AfterInitialize(R"({"send": 45, "in": {"stored": {"SSPROP_SLOT_U32": 1}}})"),
         R"(steps[1].in.stored: "SSPROP_OBJECT_TYPE_U32" is missing)"},
        {AfterInitialize(R"({"pull": 1}, {"fail": 1})"), "steps[2].fail: no drive 1"},
        {AfterInitialize(R"({"pull": 1, "controller": 1})"), "steps[1].controller: there is no"},
        {AfterInitialize(R"({"refuse": "SL_NOTHING", "status": 1})"), "steps[1].refuse: unknown"},
        {AfterInitialize(R"({"advance": -1})"), "steps[1].advance: expected a number"},
        {AfterInitialize(R"({"send": 56, "in": {"param0": {
             "SSPROP_AEN_CALLBACK_ADDRESS_U64": {"callback": "fans"}}}})"),
         "steps[1].in.param0.SSPROP_AEN_CALLBACK_ADDRESS_U64.callback: expected one of"},
        {AfterInitialize(R"({"send": 56, "in": {"param0": {
             "SSPROP_SLOT_U32": {"callback": "enclosureEvents"}}}})"),
         "steps[1].in.param0.SSPROP_SLOT_U32.callback: a function's address is a u64"},
        {AfterInitialize(R"({"alter": "SL_NOTHING", "delay": 1})"), "steps[1].alter: unknown"},
        {AfterInitialize(R"({"alter": "SL_GET_PD_LIST"})"), "steps[1]: nothing to alter"},
        {AfterInitialize(R"({"alter": "SL_GET_PD_LIST", "set": {"cnt": 1}})"),
         R"(steps[1].set.cnt: MR_PD_LIST has no field "cnt")"},
        {AfterInitialize(R"({"alter": "SL_GET_PD_LIST", "set": {"count": 4294967296}})"),
         "steps[1].set.count: expected a number from 0 to 4294967295"},
        {AfterInitialize(R"({"alter": "SL_GET_PD_INFO", "set": {"pathInfo.count": 256}})"),
         "steps[1].set.pathInfo.count: expected a number from 0 to 255"},
        {AfterInitialize(
             R"({"alter": "SL_GET_PD_INFO", "set": {"inquiryData.vendor": "TOO LONG!"}})"),
         "steps[1].set.inquiryData.vendor: longer than the field's 8 bytes"},
        {AfterInitialize(R"({"alter": "SL_GET_PD_LIST", "set": {"entries[0]": 1}})"),
         "steps[1].set.entries[0]: entries entries are records"},
        {AfterInitialize(R"({"alter": "MR_DCMD_CTRL_TTY_READ", "set": {"size": 1}})"),
         "steps[1].set: no record is known for the reply to MR_DCMD_CTRL_TTY_READ"},
        {AfterInitialize(R"({"alter": "SL_GET_PD_LIST", "bytes": {"eight": "00"}})"),
         "steps[1].bytes.eight: expected an offset"},
        {AfterInitialize(R"({"alter": "SL_GET_PD_LIST", "bytes": {"8": "0G"}})"),
         "steps[1].bytes.8: expected bytes in hexadecimal"},
        {AfterInitialize(R"({"alter": "SL_GET_PD_LIST", "delay": 1, "status": "FINE"})"),
         R"(steps[1].status: unknown status "FINE")"},
        {AfterInitialize(R"({"show": "requests", "data": 1})"), "steps[1].data: expected"},
    };
    for (const auto& [scenario, message] : cases) {
        SCOPED_TRACE(scenario);
        const Outcome outcome = Play(scenario);
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_EQ(outcome.out, "");
        EXPECT_THAT(outcome.err, StartsWith(file + ": " + message));
        EXPECT_EQ(std::ranges::count(outcome.err, '\n'), 1);
    }
}

TEST_F(Runner, AnUnreadableFileIsNamed) {
    for (const std::string& path : {Path("absent.json"), folder.path()}) {
        const Outcome outcome = Execute(path);
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_THAT(outcome.err, StartsWith(path + ": "));
    }
}

TEST_F(Runner, AStepThatGoesWrongEndsTheRun) {
    const std::pair<std::string, std::string> cases[] = {
        {R"({"send": 41, "expect": 0})", "steps[1].expect: the status was SS_STATUS_UNSUPPORTED"},
        {R"({"send": 45, "in": {"param0": {"stored": {"SSPROP_OBJECT_TYPE_U32": "SS_OBJ_TAPE"}}}})",
         "steps[1].in.param0.stored: no stored object has these keys"},
        {R"({"send": 40, "in": {"param2": {"disksOf": {"offered": {}}}}})",
         "steps[1].in.param2.disksOf.offered: no offered result has these keys"},
        // An offer does not outlast the next command, even one that has no answer.
        {R"({"send": "Discover"},
            {"send": "Get_HS_Configs", "expect": 0, "in": {
                "param0": {"allStored": {"SSPROP_OBJECT_TYPE_U32": "SS_OBJ_ARRAY_DISK"}},
                "param1": 1, "param8": {"SSPROP_SUB_COMMAND_U64": 8}}},
            {"send": 41, "in": {"offered": {}}}, {"send": 41, "in": {"offered": {}}})",
         "steps[4].in.offered: no offered result has these keys"},
    };
    for (const auto& [step, message] : cases) {
        const Outcome outcome = Play(AfterInitialize(step + R"(, {"say": "too far"})"));
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.err, file + ": " + message + "\n");
        EXPECT_THAT(outcome.out, Not(HasSubstr("too far")));
    }
}

TEST_F(Runner, PlaysEveryKindOfStep) {
    const Outcome outcome = Play(AfterInitialize(R"(
        {"say": "Hands on", "events": "hold"},
        {"pull": 0}, {"insert": 0}, {"insert": {"deviceId": 7, "interface": "sata"}}, {"fail": 7},
        {"emit": {"code": 44}}, {"events": "release"}, {"advance": 86400},
        {"send": "Terminate"}, {"show": "store"},
        {"refuse": "SL_INIT_LIB", "status": "MFI_STAT_INVALID_CMD", "times": 1},
        {"alter": "SL_GET_LIB_VER", "delay": 1},
        {"send": "Initialize", "out": {"output": 0}}, {"show": "requests", "data": true})"));
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    for (const char* line :
         {"# Hands on\nHold events\nPull drive 0\nPut back drive 0\nInsert drive 7\nFail drive 7\n"
          "Emit event 44\nRelease events\nAdvance the clock by 86400 s\n",
          "The store is empty.\n", "Alter the reply to SL_GET_LIB_VER\n", "  output 4\n",
          "  storelib 0x0 SL_INIT_LIB: MFI_STAT_INVALID_CMD\n    SL_LIB_CMD_PARAM_T\n"
          "      cmdType = 0\n      cmd = 0\n"}) {
        EXPECT_THAT(outcome.out, HasSubstr(line));
    }
}

TEST_F(Runner, RequestsAreShownOnce) {
    const std::string show = R"({"show": "requests"})";
    const std::vector<Json> requests = Play(AfterInitialize(show), "--json").Lines("request");
    EXPECT_THAT(requests, Contains(R"({"request": {"name": "SL_INIT_LIB", "library": "storelib",
                                       "controllerId": 0, "size": 260, "status": 0}})"_json));
    EXPECT_EQ(Play(AfterInitialize(show + "," + show), "--json").Lines("request"), requests);
}

// The lines of `--json` that have either key, in their order.
std::vector<Json> RequestsAndCalls(const Outcome& outcome) {
    std::vector<Json> lines;
    std::istringstream stream(outcome.out);
    for (std::string line; std::getline(stream, line);) {
        Json parsed = Json::parse(line);
        if (parsed.contains("request")) lines.push_back(parsed["request"]);
        if (parsed.contains("call")) lines.push_back(parsed["call"]);
    }
    return lines;
}

size_t PlaceOf(const std::vector<Json>& lines, const std::string& entry) {
    const auto found = std::ranges::find_if(
        lines, [&](const Json& line) { return line.value("entry", "") == entry; });
    return found - lines.begin();
}

// Discovery asks the management controller about lockdown after the libraries are initialised
// and before it lists their controllers; the enclosure provider's function hears the event that
// the plug-in passes on; the key server's and the certificate's secrets stay hidden.
TEST_F(Runner, CallsOutsideTheControllerLibrariesShowAmongTheRequestsInTheirOrder) {
    const Outcome outcome = Execute("--json " + ExamplePath("outgoing-calls.json"));
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    const std::vector<Json> lines = RequestsAndCalls(outcome);
    const size_t lockdown = PlaceOf(lines, "ZQHIPMOEMGetSystemLockDown");
    ASSERT_LT(lockdown + 1, lines.size());
    EXPECT_EQ(lines[lockdown - 1]["name"], "SL_GET_LIB_VER_EXT");
    EXPECT_EQ(lines[lockdown - 1]["library"], "storelibit");
    EXPECT_EQ(lines[lockdown],
              R"({"callee": "ipmi", "entry": "ZQHIPMOEMGetSystemLockDown",
                  "arguments": {"channel": 0, "wanted": 6, "offset": 0, "timeout": 320},
                  "answer": {"status": 0, "reply": "000000000000"}})"_json);
    EXPECT_EQ(lines[lockdown + 1]["name"], "SL_GET_CTRL_LIST");

    EXPECT_THAT(lines, Contains(R"({"callee": "host", "entry": "EnclosureEvent", "arguments": {
        "status": 0, "flags": 0, "ctrlId": 0, "registrationId": 1, "seqNum": 1, "code": 169,
        "locale": 4, "eventClass": 0, "argType": 10,
        "description": "Fan 2 of the shelf inserted"}, "answer": {}})"_json));
    EXPECT_THAT(lines, Contains(R"({"callee": "validation",
        "entry": "ValEnclosureSimpleOperation", "arguments": {"controller": 0, "operation": 57},
        "answer": {"status": 0}})"_json));
    EXPECT_THAT(lines, Contains(R"({"callee": "caching", "entry": "IsVLXWebServiceRunning",
                                    "arguments": {}, "answer": {"result": 0}})"_json));

    const size_t request = PlaceOf(lines, "ZQHIPMeKMSGetLockingKey");
    ASSERT_LT(request, lines.size());
    EXPECT_EQ(lines[request]["arguments"]["payload"], "(hidden)");
    EXPECT_EQ(lines[request + 2]["entry"], "ZQHIPMeKMSGetLockingKey");
    EXPECT_EQ(lines[request + 2]["answer"]["reply"], "(hidden)");
    EXPECT_EQ(lines[PlaceOf(lines, "ZQHIPMSetQOBExtendedConfigParameter")]["arguments"]["data"],
              "(hidden)");
    // The key id, the key and the certificate, as text and in hexadecimal.
    const Outcome text = Execute(ExamplePath("outgoing-calls.json"));
    EXPECT_THAT(text.out, HasSubstr("\n  host EnclosureEvent status=0 flags=0 ctrlId=0 "));
    for (const std::string& out : {outcome.out, text.out}) {
        for (const char* secret :
             {"vault-7", "7661756C742D37", "00112233445566778899AABB", "TUlJQnN6", "54556C4A"}) {
            EXPECT_THAT(out, Not(HasSubstr(secret)));
        }
    }
}

// A rebuild that ends while the clock is advanced an hour is alerted at its own time.
TEST_F(Runner, TheClockSaysWhenEachLineHappened) {
    const std::string scenario = R"({
        "machine": {"controllers": [{
            "enclosures": [{"drives": [{"count": 2}, {"state": "spare"}]}],
            "virtualDisks": [{"level": "RAID1", "slots": [0, 1]}]}]},
        "steps": [{"send": "Initialize"}, {"send": "Discover"}, {"send": "Start_Monitoring"},
                  {"pull": 0}, {"advance": 3600}, {"send": "Discover"}, {"show": "requests"}]})";
    const Outcome outcome = Play(scenario, "--json --clock");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    const std::vector<Json> commands = outcome.Lines("command");
    ASSERT_EQ(commands.size(), 4u);
    EXPECT_EQ(commands[0], R"({"command": 20, "status": 0, "uptime": 1000.0,
                               "time": 1700000000})"_json);
    EXPECT_EQ(commands[3]["uptime"], 4600.0);
    const std::vector<Json> notifications = outcome.Lines("notification");
    const auto rebuilt = std::ranges::find_if(notifications, [](const Json& line) {
        return line["notification"].value("SSPROP_ALERT_NUMBER_U32", 0) == 0x82C;
    });
    ASSERT_NE(rebuilt, notifications.end());
    EXPECT_EQ((*rebuilt)["uptime"], 1600.0);
    EXPECT_EQ((*rebuilt)["time"], 1700000600);
    EXPECT_EQ(outcome.Lines("request").front()["uptime"], 1000.0);
    EXPECT_EQ(outcome.Lines("request").back()["uptime"], 4600.0);
    EXPECT_EQ(outcome.Lines("call").back()["uptime"], 4600.0);

    const Outcome withoutJson = Play(scenario, "--clock");
    EXPECT_EQ(withoutJson.exitCode, 2);
    EXPECT_EQ(withoutJson.out, "");
}

// The contents of every request that the secure example sends, in both forms: each passphrase,
// key and key id of the scenario is hidden wherever its record keeps it.
TEST_F(Runner, RequestContentsHideEverySecret) {
    Json scenario = Json::parse(ReadFile(ExamplePath("secure-controller.json")));
    Json steps = Json::array();
    for (const Json& step : scenario["steps"]) {
        steps.push_back(step);
        steps.push_back({{"show", "requests"}});
    }
    scenario["steps"] = steps;
    const char* secrets[] = {"Local#Phrase1", "local-1", "Escrow#Phrase1",
                             "moved-1",       "vault-7", "00112233"};
    const Outcome text = Play(scenario.dump(), "--data");
    ASSERT_EQ(text.exitCode, 0) << text.err;
    for (const char* secret : secrets) EXPECT_EQ(text.out.find(secret), text.out.npos) << secret;

    const Outcome json = Play(scenario.dump(), "--data --json");
    for (const char* secret : secrets) EXPECT_EQ(json.out.find(secret), json.out.npos) << secret;
    std::map<std::string, Json> contents;
    for (const Json& line : json.Lines("request")) {
        contents.emplace(line["request"]["name"], line["request"]["contents"]);
    }
    EXPECT_EQ(contents["MR_DCMD_CTRL_LOCK_KEY_CREATE"]["MR_CTRL_LOCK_KEY_PARAMS"],
              R"j({"lockKeyPassPhrase": "(hidden)", "secretKey": "(hidden)",
                   "backupPassPhrase": "(hidden)", "keyId": "(hidden)"})j"_json);
    EXPECT_EQ(contents["MR_DCMD_CTRL_LOCK_KEY_FROM_ESCROW"]["MR_CTRL_LOCK_KEY_PASSPHRASE"],
              R"j({"passPhrase": "(hidden)"})j"_json);
    EXPECT_EQ(contents["MR_DCMD_PD_LOCK_KEY_APPLY"]["MR_PD_LOCK_KEY_APPLY_HEAD"]["rest"],
              "(hidden)");
}

// The reliability log's export takes the set that names its file over; the other operations
// leave the same slot to the host.
TEST_F(Runner, ASetThatTheCommandTakesOverIsNotFreedAgain) {
    const Outcome outcome = Play(R"({
        "machine": {"controllers": [{"drives": [{"interface": "nvme"}]}]},
        "steps": [{"send": "Initialize"}, {"send": "Discover"},
            {"send": "DiskSimpleOperation", "expect": 0, "in": {
                "param0": [{"stored": {"SSPROP_OBJECT_TYPE_U32": "SS_OBJ_ARRAY_DISK"}}],
                "param2": {"u32": "SS_CMD_EXPORT_RELIABILITY_LOG"},
                "param3": {"SSPROP_EXPORT_LOG_NAME_STRING": "nvme"}}},
            {"send": "DiskSimpleOperation", "expect": 0, "in": {
                "param0": [{"stored": {"SSPROP_OBJECT_TYPE_U32": "SS_OBJ_ARRAY_DISK"}}],
                "param2": {"u32": "SS_CMD_BLINK"},
                "param3": {"SSPROP_EXPORT_LOG_NAME_STRING": "kept"}}},
            {"say": "both done"}, {"send": "Terminate"}]})",
                                 "--folder " + Path("kept"));
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_THAT(outcome.out, HasSubstr("# both done\n"));
    EXPECT_THAT(ReadFile(Path("kept/log/nvme.log")), HasSubstr("NVMe"));
}

// The tasks that a machine shows running go on, and the wait lasts until they are done.
TEST_F(Runner, WaitingForTasksFinishesThoseThatTheMachineShowsRunning) {
    const Outcome outcome = Play(R"({"machine": {"controllers": [{
            "enclosures": [{"drives": [{}, {"state": "rebuild", "progress": {"rbld": 58982}}]}],
            "virtualDisks": [{"level": "RAID1", "slots": [0, 1], "progress": {"cc": 100}}]}]},
        "steps": [{"send": "Initialize"}, {"send": "Discover"}, {"send": "Start_Monitoring"},
                  {"wait": "tasks"}]})");
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_THAT(outcome.out,
                AllOf(HasSubstr("SS_ALERT_REBUILD_COMPLETED: Disk 0:1:1 of controller 0\n"),
                      HasSubstr("SS_ALERT_CONSISTENCY_CHECK_COMPLETED: Virtual disk 0 of")));
}

TEST_F(Runner, SettingsAndLogsStayInAGivenFolder) {
    const Outcome outcome = Play(R"({"machine": {}, "settings": {"sasmok": {"BtmDelayTime": 7}},
                                     "steps": [{"send": "Initialize"}]})",
                                 "--folder " + Path("kept"));
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_THAT(ReadFile(Path("kept/ini/zaver.ini")), HasSubstr("[sasmok]\nBtmDelayTime=7"));
    EXPECT_THAT(ReadFile(Path("kept/log/debug.log")), HasSubstr("entry, command=20"));
}

}  // namespace
}  // namespace standin
