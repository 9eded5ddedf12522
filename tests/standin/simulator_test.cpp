/*
 * Tests the simulated controllers from the description of a machine to the events that they
 * deliver. The first tests parse JSON text and inspect the resulting model or the error. The later
 * ones load a machine into state shared by the whole process, send it requests through
 * ProcessRequest or a library's exported entry, and compare statuses and replies. Events reach a
 * registered callback on another thread, so those tests must wait for idleness, or for an
 * unregistration, before they read what the callback recorded. Loading an empty machine at the end
 * of each fixture keeps one test's machine from the next.
 */
#include "standin/controllers/simulator.h"

#include <dlfcn.h>

#include <atomic>
#include <future>
#include <thread>

#include <gmock/gmock.h>

#include "standin/controllers/description.h"
#include "standin/host/clock.h"

namespace standin {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::StrEq;
using testing::ThrowsMessage;

std::string WithControllers(const std::string& controllers) {
    return R"({"controllers": [)" + controllers + "]}";
}

// Takes the text of one controller and returns its model without loading it, so nothing shared
// changes.
Controller Described(const std::string& controller) {
    return ParseMachineText(WithControllers(controller)).controllers.at(0);
}

TEST(MachineDescription, AnErrorNamesItsPlace) {
    // Each row holds the text of one controller and the end of its message, which begins with the
    // path to the offending key. Several rows depend on defaults: a drive without a slot takes
    // slot 0, and without a list of connectors there is no connector 2. A count is expanded before
    // the check, so three drives in an enclosure of two slots fail at slot 2.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"modle": 1})", ".modle: unknown key"},
        {R"({"model": "0x10000"})", ".model: expected a number from 0 to 65535"},
        {R"({"model": -1})", ".model: expected a number from 0 to 65535"},
        {R"({"flags": {"supportJBOD": 2}})", ".flags.supportJBOD: too large"},
        {R"({"drives": {}})", ".drives: expected a list"},
        {R"({"drives": [{"size": "6 GX"}]})",
         R"(.drives[0].size: expected a size such as "600 GB")"},
        {R"({"drives": [{"media": "x"}]})", R"(.drives[0].media: expected one of "hdd", "ssd")"},
        {R"({"drives": [{}, {"slot": 0}]})", ".drives[1]: slot 0 is taken"},
        {R"({"drives": [{"connector": 2}]})", ".drives[0].connector: no connector 2"},
        {R"({"connectors": ["0", "1", "2"], "drives": [{"connector": 2}]})",
         ".connectors: model 0x1F47 has at most 2 connectors"},
        {R"({"library": "storelibir", "connectors": ["0", "1", "2", "3"]})",
         ".connectors: model 0x1F0E has at most 2 connectors"},
        {R"({"enclosures": [{"slots": 2, "drives": [{"count": 3}]}]})",
         ".enclosures[0].drives[0]: the enclosure has no slot 2"},
        {R"({"virtualDisks": [{"level": "RAID0", "members": [7]}]})",
         ".virtualDisks[0]: no drive 7"},
        {R"({"drives": [{"count": 2}], "virtualDisks": [{"level": "RAID5", "drives": 2}]})",
         ".virtualDisks[0]: 2 drives make no RAID5"},
        {R"({"drives": [{}], "virtualDisks": [{"level": "RAID0", "drives": 1, "size": "1 TB"}]})",
         ".virtualDisks[0].size: does not fit its drives"},
        {R"({"drives": [{}], "virtualDisks": [{"level": "RAID0", "drives": 1, "spares": [0]}]})",
         ".virtualDisks[0].spares[0]: drive 0 is not free"},
        {R"({"drives": [{}], "virtualDisks": [{"level": "RAID0", "drives": 1}],
             "foreign": [{"spares": [0]}]})",
         ".foreign[0]: drive 0 is not free"},
        {R"({"drives": [{}], "foreign": [{"spares": [0]}, {"spares": [0]}]})",
         ".foreign[1]: drive 0 is not free"},
        {R"({"foreign": [{"stale": [0]}]})", ".foreign[0].stale[0]: not one of its members"},
        {R"({"log": {"capacity": 0}})", ".log.capacity: a log keeps at least one event"},
        {R"({"model": "0x200D", "flags": {"supportMoreThan8Phys": false},
             "connectors": ["0", "1", "2"]})",
         ".connectors: more phys than the flags claim"},
        {R"({"model": "0x200D", "connectors": ["0", "1", "2", "3", "4"]})",
         ".connectors: more phys than the flags claim"},
        {R"({"consoleLog": 1})", ".consoleLog: expected a text"},
        {R"({"properties": {"seqNum": 65536}})", ".properties.seqNum: too large"},
        {R"({"autoConfig": {"supported": {"autoSecureSED": 2}}})",
         ".autoConfig.supported.autoSecureSED: too large"},
        {R"({"autoConfig": {"defaults": {"autoCfgOption": 1}}})",
         ".autoConfig.defaults.autoCfgOption: unknown key"},
        {R"({"enclosures": [{"modules": 256}]})",
         ".enclosures[0].modules: expected a number from 0 to 255"},
        {R"({"enclosures": [{"moduleLog": ["a"]}]})", ".enclosures[0].moduleLog: expected a text"},
        {R"({"drives": [{"smart": "no"}]})", ".drives[0].smart: expected true or false"},
        {R"({"drives": [{"size": "1 GB"}],
             "virtualDisks": [{"level": "RAID0", "drives": 1, "arraySize": "2 GB"}]})",
         ".virtualDisks[0].arraySize: does not fit its drives"},
        {R"({"drives": [{"size": "1 GB"}],
             "virtualDisks": [{"level": "RAID0", "drives": 1, "size": "1 MB", "arraySize": "1 MB"},
                              {"level": "RAID0", "members": [0], "arraySize": "1 MB"}]})",
         ".virtualDisks[1].arraySize: the array is an earlier virtual disk's"},
    };
    for (const auto& row : cases) {
        // The whole message must match, so a change of wording or of the path shows up here.
        EXPECT_THAT([&] { Described(row.first); },
                    ThrowsMessage<JsonError>(StrEq("machine: controllers[0]" + row.second)));
    }
    // Text that is not JSON at all ends in the same exception type as a wrong value.
    EXPECT_THROW(ParseMachineText("{"), JsonError);
}

TEST(MachineDescription, TheKeyServerHasTwoProfilesAndKeysInHexadecimal) {
    const Machine machine = ParseMachineText(R"({"platform": {
        "keyServer": {"profiles": [{"port": 7000}, {"address": "192.0.2.11", "timeOut": 9}],
                      "keys": {"k1": "00ff10"}, "pending": 3, "refusal": 41},
        "remoteAccess": {"enterpriseNumber": "0xFFFFFF"}}})");
    const KeyServer& server = machine.platform.keyServer;
    EXPECT_EQ(server.profiles[0].address, "192.0.2.10");
    EXPECT_EQ(server.profiles[0].port, 7000);
    EXPECT_EQ(server.profiles[1].address, "192.0.2.11");
    EXPECT_EQ(server.profiles[1].timeOut, 9);
    // Two hexadecimal digits make one byte, so six digits give three bytes. An odd number of
    // digits and letters beyond f are refused below with the same message as a wrong length.
    EXPECT_EQ(server.keys.at("k1"), (std::vector<u8>{0x00, 0xFF, 0x10}));
    EXPECT_EQ(server.pending, 3u);
    EXPECT_EQ(server.refusal, 41);
    // The largest value of three bytes; 16777216 below is one more.
    EXPECT_EQ(machine.platform.remoteAccess.enterpriseNumber, 0xFFFFFFu);

    const std::pair<std::string, std::string> cases[] = {
        {R"({"keyServer": {"profiles": [{}, {}, {}]}})",
         ".keyServer.profiles: a key server has two profiles"},
        {R"({"keyServer": {"keys": {"k": "0"}}})", ".keyServer.keys.k: a key is 1 to 32 bytes"},
        {R"({"keyServer": {"keys": {"k": "zz"}}})", ".keyServer.keys.k: a key is 1 to 32 bytes"},
        {R"({"remoteAccess": {"enterpriseNumber": 16777216}})",
         ".remoteAccess.enterpriseNumber: an enterprise number has 3 bytes"},
    };
    for (const auto& row : cases) {
        EXPECT_THAT(
            [&] { ParseMachineText(R"({"platform": )" + row.first + "}"); },
            ThrowsMessage<JsonError>(testing::StartsWith("machine: platform" + row.second)));
    }
}

TEST(MachineDescription, TheHostAndTheLibrariesAreCheckedToo) {
    const Machine machine = ParseMachineText(R"({
        "host": {"settingsFiles": {"hddfwver.csv": "a,b\n"}},
        "libraries": {"storelibit": {"registrationIds": [0, "0xFFFFFFFF"]}}})");
    EXPECT_EQ(machine.host.settingsFiles.at("hddfwver.csv"), "a,b\n");
    // Ids may be numbers or hexadecimal text and keep their order. The list is separate for each
    // library, and one that the text does not mention stays empty.
    EXPECT_THAT(machine.registrationIds[IndexOf(Library::StorelibIt)], ElementsAre(0, 0xFFFFFFFF));
    EXPECT_THAT(machine.registrationIds[IndexOf(Library::Storelib)], IsEmpty());

    // The path is joined with dots, so the key "../x" appears as "settingsFiles.../x". Such a name
    // could lead out of the settings folder.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"host": {"settingsFiles": {"../x": ""}}})",
         "host.settingsFiles.../x: a file of the settings folder has a plain name"},
        {R"({"host": {"settingsFiles": {"x": 1}}})", "host.settingsFiles.x: expected a text"},
        {R"({"libraries": {"storelib2": {}}})", "libraries.storelib2: unknown key"},
        {R"({"libraries": {"storelib": {"registrationIds": [-1]}}})",
         "libraries.storelib.registrationIds[0]: expected a number from 0 to 4294967295"},
    };
    for (const auto& row : cases) {
        EXPECT_THAT([&] { ParseMachineText(row.first); },
                    ThrowsMessage<JsonError>(StrEq("machine: " + row.second)));
    }
}

TEST(MachineDescription, VirtualDisksOnTheSameDrivesShareTheirArrays) {
    // Each RAID10 here spans two mirrored pairs, drives 0 and 1 and drives 2 and 3. The first
    // entry makes two disks of 512 MiB, the second gives no size and takes the rest, and all three
    // lie on the same two arrays.
    const Configuration configuration = Described(R"({
        "enclosures": [{"drives": [{"count": 4, "size": "1 GiB"}]}],
        "virtualDisks": [{"level": "RAID10", "slots": [0, 1, 2, 3], "size": "512 MiB", "count": 2},
                         {"level": "RAID10", "members": [0, 1, 2, 3]}]})")
                                            .configuration;
    ASSERT_EQ(configuration.arrays.size(), 2u);
    EXPECT_THAT(configuration.arrays[1].members, ElementsAre(2, 3));
    const LogicalDrive& last = configuration.logicalDrives.at(2);
    // Each of the first two disks takes 256 MiB, or 524288 blocks, from each array, so the third
    // starts at 2 x 524288.
    EXPECT_EQ(last.config.span[1].startBlock, 1'048'576u);
    // A drive of 1 GiB has 2097152 blocks, of which 1048576 are left on each array; two spans
    // double that.
    EXPECT_EQ(DataBlocks(configuration, last), 2'097'152u);
    EXPECT_EQ(last.osDevice->name, "sdc");
}

TEST(MachineDescription, RepetitionGivesEveryDeviceAnIdOfItsOwn) {
    const Controller controller = Described(R"({
        "enclosures": [{"count": 10, "drives": [{"count": 24}]}],
        "virtualDisks": [{"count": 64, "level": "RAID5", "drives": 3}]})");
    EXPECT_EQ(controller.drives.size(), 240u);
    // 240 drives alone would end at id 239. The ten enclosures need ids from the same range, which
    // moves the last drive to 249.
    EXPECT_EQ(controller.drives.back().deviceId, 249);
    EXPECT_EQ(controller.configuration.arrays.size(), 64u);
}

TEST(SimulatedDrives, LostMembersDecideTheStateOfTheirLogicalDrive) {
    // With eight drives, RAID10 mirrors neighbours: losing 1 and 2 hurts two pairs, losing 2 and 3
    // ends one. RAID60 has two spans of four; the first loses one drive and the second two, and
    // the worse span decides the state.
    const std::tuple<std::string, std::vector<u16>, u8> cases[] = {
        {"RAID0", {1}, MR_LD_STATE_OFFLINE},         {"RAID5", {1}, MR_LD_STATE_DEGRADED},
        {"RAID5", {1, 4}, MR_LD_STATE_OFFLINE},      {"RAID6", {1}, MR_LD_STATE_PARTIALLY_DEGRADED},
        {"RAID10", {1, 2}, MR_LD_STATE_DEGRADED},    {"RAID10", {2, 3}, MR_LD_STATE_OFFLINE},
        {"RAID60", {0, 4, 5}, MR_LD_STATE_DEGRADED},
    };
    for (const auto& [level, lost, state] : cases) {
        Controller controller =
            Described(R"({"drives": [{"count": 8}], "virtualDisks": [{"drives": 8, "level": ")" +
                      level + "\"}]}");
        // The first drive is pulled and the others fail in place, so both kinds of loss count
        // towards the state.
        PullDrive(controller, lost.front());
        for (const u16 deviceId : std::span(lost).subspan(1)) FailDrive(controller, deviceId);
        EXPECT_EQ(controller.configuration.logicalDrives[0].config.params.state, state) << level;
    }
}

// Every field that is not named here is zero, including the data pointer and its size.
SL_LIB_CMD_PARAM_T Request(SL_COMMAND command, u32 ctrlId = 0) {
    return {.cmdType = command.cmdType, .cmd = command.cmd, .ctrlId = ctrlId};
}

// Works on a copy of the request, but pData still points to the caller's buffer, so a reply
// arrives there.
u32 Send(SL_LIB_CMD_PARAM_T request) { return ProcessRequest(Library::Storelib, &request); }

// Accepts a named record, whose reply the caller can read afterwards, or a temporary when only the
// status matters. A temporary lives until the end of the calling statement, which is long enough
// for the request. The size is that of the record itself, as sizeof looks through the reference.
template <typename Record>
u32 Send(SL_LIB_CMD_PARAM_T request, Record&& record) {
    request.pData = &record;
    request.dataSize = sizeof record;
    return Send(request);
}

// Two buffers are nested: the request carries the SL_DCMD_INPUT_T, and that one points to the
// record. The record is this function's own copy, so callers learn the status but not the data.
template <typename Record>
u32 SendFirmwareCommand(u32 opcode, u8 direction, Record record) {
    return Send(Request(SL_DCMD_PASSTHRU), SL_DCMD_INPUT_T{.dataTransferLength = sizeof record,
                                                           .opCode = opcode,
                                                           .flags = direction,
                                                           .pData = &record});
}

u32 AskAboutDrive(u16 deviceId) {
    SL_LIB_CMD_PARAM_T request = Request(SL_GET_PD_INFO);
    request.pdRef.deviceId = deviceId;
    return Send(request, MR_PD_INFO{});
}

// The id of the first controller of storelibit, as the listing test below confirms.
constexpr u32 kItController = 0x05000000;

// Loads one controller with drives 0 and 1 for storelib and one without drives for storelibit.
// Only storelib is initialised, so a test that talks to the other library has to initialise it
// first.
class SimulatorTest : public testing::Test {
  protected:
    SimulatorTest() {
        LoadMachine(ParseMachineText(
            WithControllers(R"({"drives": [{"count": 2}]}, {"library": "storelibit"})")));
        Send(Request(SL_INIT_LIB), SL_CTRL_LIST_T{});
    }
    ~SimulatorTest() override { LoadMachine({}); }
};

TEST_F(SimulatorTest, EachLibraryListsItsOwnControllers) {
    std::vector<u32> ids;
    for (const Library library : SL_LIBRARIES) {
        void* handle = dlopen(NamesOf(library).file, RTLD_NOW);
        ASSERT_TRUE(handle) << dlerror();
        SL_CTRL_LIST_T list{};
        // The command type and number stay zero, and the reply is the library's list of
        // controllers.
        SL_LIB_CMD_PARAM_T request{.dataSize = sizeof list, .pData = &list};
        // The entry is called while the library is still open; after dlclose its address might no
        // longer be valid.
        EXPECT_EQ(reinterpret_cast<SL_ENTRY>(dlsym(handle, NamesOf(library).entry))(&request), 0u);
        ids.insert(ids.end(), list.ctrlId, list.ctrlId + list.count);
        dlclose(handle);
    }
    EXPECT_THAT(ids, ElementsAre(0, 0x05000000));
}

TEST_F(SimulatorTest, AWrongRequestIsAnError) {
    EXPECT_EQ(Send(Request(SL_GET_CTRL_INFO), MR_CTRL_INFO{}), MFI_STAT_OK);
    EXPECT_EQ(Send(Request(SL_GET_CTRL_INFO), MR_PD_INFO{}), SL_ERR_INVALID_DATA_SIZE);
    // The controller exists, but it belongs to the other library.
    EXPECT_EQ(Send(Request(SL_GET_CTRL_INFO, 0x05000000), MR_CTRL_INFO{}), SL_ERR_INVALID_CTRL);
    EXPECT_EQ(Send(Request({SL_CTRL_CMD_TYPE, 200})), MFI_STAT_INVALID_CMD);
    // The plain structure is too small for the list of two drives.
    EXPECT_EQ(Send(Request(SL_GET_PD_LIST), MR_PD_LIST{}), SL_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(AskAboutDrive(2), MFI_STAT_DEVICE_NOT_FOUND);
    EXPECT_EQ(SendFirmwareCommand(0x12345678, SL_DIR_READ, u32{}), MFI_STAT_INVALID_DCMD);
    // The opcode is known, but it reads the time and the direction says write.
    EXPECT_EQ(SendFirmwareCommand(MR_DCMD_CTRL_TIME_SECS_GET, SL_DIR_WRITE, u32{}),
              MFI_STAT_INVALID_PARAMETER);
    EXPECT_EQ(Send(Request(SL_EXIT_LIB)), MFI_STAT_OK);
    // The same request succeeded at the start of the test, so only the exit explains the refusal.
    // The exit therefore has to come last.
    EXPECT_EQ(Send(Request(SL_GET_CTRL_INFO), MR_CTRL_INFO{}), SL_ERR_LIB_NOT_INITIALIZED);
}

TEST_F(SimulatorTest, OnlyTheViewAfterImportHoldsTheControllersOwnDrives) {
    WithController(0, [](Controller& controller) {
        controller = Described(R"({"drives": [{"count": 3}],
            "virtualDisks": [{"level": "RAID0", "drives": 1}],
            "foreign": [{"count": 2, "virtualDisks": [{"level": "RAID0", "drives": 1}]}]})");
    });
    // The controller has one logical drive of its own and two foreign configurations with one
    // each. Index 1 selects the second of them and 0xFF both, while 2 is out of range. The view
    // after import adds the controller's own drive, giving 2 and 3 where the plain view gives 1
    // and 2.
    const std::tuple<SL_COMMAND, u8, u32, u16> cases[] = {
        {SL_READ_FOREIGN_CONFIG, 1, MFI_STAT_OK, 1},
        {SL_READ_FOREIGN_CONFIG, 0xFF, MFI_STAT_OK, 2},
        {SL_READ_FOREIGN_CONFIG, 2, MFI_STAT_INVALID_PARAMETER, 0},
        {SL_READ_CONFIG_AFTER_IMPORT, 1, MFI_STAT_OK, 2},
        {SL_READ_CONFIG_AFTER_IMPORT, 0xFF, MFI_STAT_OK, 3},
        {SL_READ_CONFIG_AFTER_IMPORT, 2, MFI_STAT_INVALID_PARAMETER, 0},
    };
    for (const auto& [command, index, status, drives] : cases) {
        // The records that follow the header need room of their own. The reply is zeroed for each
        // case, so a refused request shows a count of 0 rather than that of the case before.
        struct {
            MR_CONFIG_DATA head;
            u8 records[2048];
        } reply{};
        SL_LIB_CMD_PARAM_T request = Request(command);
        request.cmdParam.bytes[0] = index;
        EXPECT_EQ(Send(request, reply), status);
        EXPECT_EQ(reply.head.logDrvCount, drives);
    }
}

TEST_F(SimulatorTest, InterferenceMeetsOnlyTheRequestsThatItNames) {
    // Discards what the fixture's initialisation recorded, so the list read below starts with the
    // first question about a drive.
    TakeRequests();
    Refuse(RequestMatch(SL_GET_PD_INFO).OnTarget(1), 77, 1);
    FailNthRequest(4, 88);
    AlterReply(RequestMatch(SL_GET_PD_INFO).OnTarget(0), [](Reply& reply) { reply.status = 99; });
    for (const u16 deviceId : {0, 1, 1, 0, 1}) AskAboutDrive(deviceId);
    std::vector<u32> statuses;
    for (const RecordedRequest& request : TakeRequests()) statuses.push_back(request.status);
    // The first question is about drive 0 and gets 99. The second, about drive 1, uses up the
    // single refusal, so the third succeeds. The fourth is about drive 0 again but meets the
    // failure by number, and 88 is recorded instead of 99.
    EXPECT_THAT(statuses, ElementsAre(99, 77, 0, 88, 0));
}

TEST_F(SimulatorTest, TheTimeInRequestsCountsTheirLatencyAndStartsAgainWithTheMachine) {
    constexpr std::chrono::milliseconds kLatency{5};
    SetLatency(kLatency);
    // The fixture has already sent a request, so the total need not be zero here and only the
    // difference counts.
    const std::chrono::nanoseconds before = TimeInRequests();
    AskAboutDrive(0);
    AskAboutDrive(1);
    // Two requests of 5 ms each take at least 10 ms; the work itself may add to that.
    EXPECT_GE(TimeInRequests() - before, 2 * kLatency);
    LoadMachine({});
    EXPECT_EQ(TimeInRequests(), std::chrono::nanoseconds(0));
}

// Records the codes of delivered events. The library takes a plain function pointer, so the
// callback and what it touches are static and outlive a single test. The constructor resets them
// before any registration, and the empty hook matters because calling a std::function without a
// target throws.
class SimulatedEvents : public SimulatorTest {
  protected:
    SimulatedEvents() {
        delivered.clear();
        duringDelivery = [] {};
    }

    // With the controller's own library.
    static u32 Register(u32 firstSeqNum, u32 ctrlId = 0) {
        SL_REG_AEN_INPUT_T input{.count = 1, .pFunc = Callback};
        input.regAenInfo[0] = {ctrlId, {MR_EVT_LOCALE_ALL, 0, MR_EVT_CLASS_INFO}, firstSeqNum};
        SL_REG_AEN_OUTPUT_T output{};
        SL_LIB_CMD_PARAM_T request = Request(SL_REGISTER_AEN);
        request.cmdParam.pointer = &input;
        request.pData = &output;
        request.dataSize = sizeof output;
        EXPECT_EQ(ProcessRequest(LibraryOf(ctrlId), &request), MFI_STAT_OK);
        return output.uniqueId;
    }

    static u32 Unregister(u32 id, Library library = Library::Storelib) {
        SL_LIB_CMD_PARAM_T request = Request(SL_UNREGISTER_AEN);
        request.cmdParam.words[0] = id;
        return ProcessRequest(library, &request);
    }

    static void Emit(u32 code, s8 eventClass = MR_EVT_CLASS_INFO) {
        EmitEvent(0, MakeEvent(code, MR_EVT_LOCALE_CTRL, eventClass, ""));
    }

    static int Callback(SL_EVENT_DETAIL_T* event) {
        // The hook runs before the code is recorded, so while a hook blocks, its event is not yet
        // in the list.
        duringDelivery();
        delivered.push_back(event->evtDetail.code);
        return 0;
    }

    // Unguarded: idleness and unregistration must order the callback before the test's reads.
    static inline std::vector<u32> delivered;
    static inline std::function<void()> duringDelivery;
};

TEST_F(SimulatedEvents, LoggedEventsComeFirstAndAllComeInOrder) {
    Emit(101);
    Emit(102);
    // Starts at the second logged event, so 101 is left out and 102 is replayed before anything
    // newer.
    Register(2);
    Emit(103, MR_EVT_CLASS_PROGRESS);
    Emit(104);
    Send(Request(SL_CLEAR_EVENTS));
    WaitUntilIdle();
    // 103 is below the registered class. Clearing the log is an event of its own, with code 30.
    EXPECT_THAT(delivered, ElementsAre(102, 104, 30));

    MR_EVT_LOG_INFO info{};
    Send(Request(SL_GET_EVENT_SEQUENCE_INFO), info);
    // The filtered 103 has used a sequence number as well: 101 to 104 are 1 to 4, and the clearing
    // is 5.
    EXPECT_EQ(info.newestSeqNum, 5u);
    EXPECT_EQ(info.clearSeqNum, 5u);
}

TEST_F(SimulatedEvents, HeldEventsWaitForTheirRelease) {
    Register(1);
    HoldEvents();
    Emit(101);
    // Held events do not count as work, otherwise this would never return.
    WaitUntilIdle();
    EXPECT_THAT(delivered, IsEmpty());
    ReleaseEvents();
    WaitUntilIdle();
    EXPECT_THAT(delivered, ElementsAre(101));
}

TEST_F(SimulatedEvents, UnregistrationWaitsForTheRunningCallbackAndDropsTheRest) {
    std::promise<void> entered;
    // The hook keeps the first callback running until the registration is gone, which proves that
    // Unregister has begun. It then sends a request, which would deadlock if Unregister kept the
    // machine locked while it waits. A delivery of 102 would call set_value a second time and
    // throw.
    duringDelivery = [&] {
        entered.set_value();
        while (EventRegistrations() != 0) std::this_thread::yield();
        AskAboutDrive(0);
    };
    const u32 id = Register(1);
    Emit(101);
    Emit(102);
    entered.get_future().wait();
    EXPECT_EQ(Unregister(id), MFI_STAT_OK);
    // 101 was recorded only at the end of the callback, so finding it here shows that Unregister
    // waited.
    EXPECT_THAT(delivered, ElementsAre(101));
    EXPECT_EQ(Unregister(id), SL_ERR_INVALID_REGISTRATION);
    WaitUntilIdle();
}

// Else unregistering either would end both.
TEST_F(SimulatedEvents, AnIdIsNotHandedOutAgainWhileItIsRegistered) {
    const u32 first = Register(1);
    WithMachine([&](Machine& machine) {
        // The first id on the list is still registered, so the next registration must pass over
        // it. The one after that gets the second id.
        machine.registrationIds[IndexOf(Library::Storelib)] = {first, first + 100};
    });
    const u32 second = Register(1);
    EXPECT_NE(second, first);
    EXPECT_EQ(Register(1), first + 100);
    EXPECT_EQ(Unregister(first), MFI_STAT_OK);
    EXPECT_EQ(Unregister(second), MFI_STAT_OK);
    EXPECT_EQ(Unregister(first + 100), MFI_STAT_OK);
}

// Each library hands out its own ids. Unregistering one waits for its own running callback and
// drops its own queued events, and leaves the other library's.
TEST_F(SimulatedEvents, TwoLibrariesMayHoldTheSameId) {
    constexpr u32 kId = 7;
    SL_CTRL_LIST_T list{};
    SL_LIB_CMD_PARAM_T initialize = Request(SL_INIT_LIB);
    initialize.pData = &list;
    initialize.dataSize = sizeof list;
    // The fixture has initialised only storelib.
    ASSERT_EQ(ProcessRequest(Library::StorelibIt, &initialize), MFI_STAT_OK);
    WithMachine([&](Machine& machine) {
        machine.registrationIds[IndexOf(Library::Storelib)] = {kId};
        machine.registrationIds[IndexOf(Library::StorelibIt)] = {kId};
    });
    // The first callback gives an unregistration that does not wait for it the time to return.
    constexpr std::chrono::milliseconds kChanceToOvertake{50};
    std::promise<void> entered;
    std::promise<void> returned;
    bool overtaken = false;
    // Only the first delivery blocks. It waits until one of the two registrations is gone and then
    // gives Unregister 50 ms to return too early. If Unregister waits as it must, the time runs
    // out and overtaken stays false.
    duringDelivery = [&, first = true]() mutable {
        if (!std::exchange(first, false)) return;
        entered.set_value();
        while (EventRegistrations() != 1) std::this_thread::yield();
        overtaken = returned.get_future().wait_for(kChanceToOvertake) == std::future_status::ready;
    };
    ASSERT_EQ(Register(1), kId);
    ASSERT_EQ(Register(1, kItController), kId);
    Emit(101);
    entered.get_future().wait();
    // The callback for 101 is still running here. Holding the events keeps 201 back after it ends,
    // so the list can be compared before the release without a race.
    HoldEvents();
    Emit(102);
    EmitEvent(kItController, MakeEvent(201, MR_EVT_LOCALE_CTRL, MR_EVT_CLASS_INFO, ""));
    EXPECT_EQ(Unregister(kId), MFI_STAT_OK);
    returned.set_value();
    EXPECT_THAT(delivered, ElementsAre(101));
    ReleaseEvents();
    WaitUntilIdle();
    EXPECT_FALSE(overtaken);
    // 102 was queued for the registration that ended and is dropped; 201 belongs to the other
    // library and still arrives.
    EXPECT_THAT(delivered, ElementsAre(101, 201));
    EXPECT_EQ(Unregister(kId), SL_ERR_INVALID_REGISTRATION);
    EXPECT_EQ(Unregister(kId, Library::StorelibIt), MFI_STAT_OK);
}

TEST_F(SimulatedEvents, TheLastExitEndsTheThread) {
    static std::atomic<bool> ended;
    struct Witness {
        ~Witness() { ended = true; }
    };
    ended = false;
    // The witness is created on the thread that runs the callback and is destroyed when that
    // thread ends, which sets the flag.
    duringDelivery = [] { thread_local const Witness witness; };
    Register(1);
    Emit(101);
    WaitUntilIdle();
    // An idle thread stays alive; only the exit may end it.
    EXPECT_FALSE(ended);
    Send(Request(SL_EXIT_LIB));
    // No waiting is needed, because the exit returns only after the thread has finished.
    EXPECT_TRUE(ended);
}

}  // namespace
}  // namespace standin
