#include <sys/wait.h>

#include <cstdlib>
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
        {"send": "Initialize", "out": {"output": 0}}, {"show": "requests"})"));
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    for (const char* line :
         {"# Hands on\nHold events\nPull drive 0\nPut back drive 0\nInsert drive 7\nFail drive 7\n"
          "Emit event 44\nRelease events\nAdvance the clock by 86400 s\n",
          "The store is empty.\n", "  output 4\n",
          "  storelib 0x0 SL_INIT_LIB: MFI_STAT_INVALID_CMD\n"}) {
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
