// The events that the simulated firmware logs and delivers, and when.
#include <atomic>
#include <bit>
#include <future>
#include <mutex>
#include <thread>

#include <gmock/gmock.h>

#include "standin/controllers/description.h"
#include "standin/controllers/simulator.h"
#include "standin/host/clock.h"

namespace standin {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::Field;
using testing::IsEmpty;

// An enclosure of device id 32 holds drives 0 to 3; drive 4 sits directly on the controller.
constexpr char kMachine[] = R"({"controllers": [{
    "enclosures": [{"deviceId": 32, "drives": [{"count": 4}]}],
    "drives": [{"deviceId": 4, "slot": 0}],
    "log": {"startAfter": 500}}]})";

// Only the command codes are filled in and the other members start at zero, so these requests
// address controller 0 unless a caller changes them.
SL_LIB_CMD_PARAM_T Request(SL_COMMAND command) {
    return {.cmdType = command.cmdType, .cmd = command.cmd};
}

// The request is taken by value, so the library works on a copy. Whatever it writes into the
// request itself is lost to the caller; results come back through pData.
u32 Send(SL_LIB_CMD_PARAM_T request) { return ProcessRequest(Library::Storelib, &request); }

// Uses the record as the command's data buffer, with its full size. A struct that puts a header
// and its items back to back can therefore be sent as one contiguous record, as CreateMirror does.
template <typename Record>
u32 Send(SL_LIB_CMD_PARAM_T request, Record& record) {
    request.pData = &record;
    request.dataSize = sizeof record;
    return Send(request);
}

// A failed command is reported as a test failure, yet the zeroed record is still returned, so the
// checks on its numbers then fail as well.
MR_EVT_LOG_INFO SequenceInfo() {
    MR_EVT_LOG_INFO info{};
    EXPECT_EQ(Send(Request(SL_GET_EVENT_SEQUENCE_INFO), info), MFI_STAT_OK);
    return info;
}

// What a delivered event says, as far as a test looks.
struct Delivered {
    u32 seqNum;
    u32 code;
    u8 argType;
    MR_EVT_ARGUMENTS args;
    // Read from the simulated clock inside the callback, so it tells when the event was delivered.
    // The timeStamp below comes from the event and follows the controller's own clock.
    std::chrono::milliseconds uptime;
    u32 timeStamp;
    u32 registrationId;
    u16 status;
};

// Loads kMachine and starts the library for each test, then gathers what the registered callback
// receives. A test registers from a sequence number, lets WaitUntilIdle or Advance bring the
// deliveries, and reads them through Seen or Codes.
class FirmwareEvents : public testing::Test {
  protected:
    FirmwareEvents() {
        LoadMachine(ParseMachineText(kMachine));
        SL_CTRL_LIST_T list{};
        Send(Request(SL_INIT_LIB), list);
        const std::lock_guard lock(mutex);
        // The list is static and outlives the fixture, so what an earlier test received has to go
        // before this one registers.
        seen.clear();
    }
    ~FirmwareEvents() override { LoadMachine({}); }

    // Registers for controller 0 with every locale and the debug class. Events already in the log
    // from firstSeqNum on are delivered too, so a test may log first and register afterwards. The
    // returned id is what Unregister takes and what each delivery carries.
    static u32 Register(u32 firstSeqNum) {
        SL_REG_AEN_INPUT_T input{.count = 1, .pFunc = Callback};
        input.regAenInfo[0] = {0, {MR_EVT_LOCALE_ALL, 0, MR_EVT_CLASS_DEBUG}, firstSeqNum};
        SL_LIB_CMD_PARAM_T request = Request(SL_REGISTER_AEN);
        request.cmdParam.pointer = &input;
        SL_REG_AEN_OUTPUT_T output{};
        EXPECT_EQ(Send(request, output), MFI_STAT_OK);
        return output.uniqueId;
    }

    static u32 Unregister(u32 id) {
        SL_LIB_CMD_PARAM_T request = Request(SL_UNREGISTER_AEN);
        request.cmdParam.words[0] = id;
        return Send(request);
    }

    static int Callback(SL_EVENT_DETAIL_T* event) {
        const MR_EVT_DETAIL& detail = event->evtDetail;
        const std::lock_guard lock(mutex);
        // The values are positional and must stay in the order of Delivered's members. They are
        // copied out here, so nothing depends on the event after the callback returns.
        seen.push_back({detail.seqNum, detail.code, detail.argType, detail.args, Uptime(),
                        detail.timeStamp, event->registrationId, event->status});
        return 0;
    }

    // Returns a copy made under the lock, so a test can walk it while further callbacks append to
    // the original.
    static std::vector<Delivered> Seen() {
        const std::lock_guard lock(mutex);
        return seen;
    }

    static std::vector<u32> Codes() {
        std::vector<u32> codes;
        for (const auto& event : Seen()) codes.push_back(event.code);
        return codes;
    }

    // The callback is a plain function without access to a fixture object, hence the static
    // members. The mutex guards the list because deliveries may come on another thread than the
    // test's.
    static inline std::mutex mutex;
    static inline std::vector<Delivered> seen;
};

TEST_F(FirmwareEvents, SequenceNumbersGoOnAfterAClearAndARestartOfTheLibrary) {
    // The log starts after 500, so this event is 501. The clear then logs an event of its own,
    // 502, which is both the newest event and the clear mark.
    EmitEvent(0, MakeEvent(MR_EVT_CTRL_PR_START, MR_EVT_LOCALE_CTRL, MR_EVT_CLASS_INFO, ""));
    EXPECT_EQ(Send(Request(SL_CLEAR_EVENTS)), MFI_STAT_OK);
    EXPECT_EQ(SequenceInfo().newestSeqNum, 502u);
    EXPECT_EQ(SequenceInfo().clearSeqNum, 502u);

    // Leaving and initializing the library does not load the machine again. The controller keeps
    // its log, and the next event is 503 instead of starting over.
    EXPECT_EQ(Send(Request(SL_EXIT_LIB)), MFI_STAT_OK);
    SL_CTRL_LIST_T list{};
    EXPECT_EQ(Send(Request(SL_INIT_LIB), list), MFI_STAT_OK);
    EXPECT_EQ(
        EmitEvent(0, MakeEvent(MR_EVT_CTRL_PR_DONE, MR_EVT_LOCALE_CTRL, MR_EVT_CLASS_INFO, "")),
        503u);
    const MR_EVT_LOG_INFO info = SequenceInfo();
    EXPECT_EQ(info.newestSeqNum, 503u);
    // The clear dropped 501 but kept its own event, so 502 is now the oldest.
    EXPECT_EQ(info.oldestSeqNum, 502u);
    EXPECT_EQ(info.clearSeqNum, 502u);

    // What was logged after the clear comes again to a registration that asks for it.
    Register(info.clearSeqNum);
    WaitUntilIdle();
    EXPECT_THAT(Codes(), ElementsAre(MR_EVT_CTRL_LOG_CLEARED, MR_EVT_CTRL_PR_DONE));
}

TEST_F(FirmwareEvents, AFullLogDropsItsOldestEventForEachNewOne) {
    // Events 101 and 102 take numbers 501 and 502 and fill the capacity of two. Event 103 then
    // becomes 503 and pushes out 501.
    WithController(0, [](Controller& controller) {
        controller = ParseMachineText(R"({"controllers": [{"log": {"startAfter": 500,
            "capacity": 2, "events": [{"code": 101}, {"code": 102}]}}]})")
                         .controllers[0];
    });
    EmitEvent(0, MakeEvent(103, MR_EVT_LOCALE_CTRL, MR_EVT_CLASS_INFO, ""));
    const MR_EVT_LOG_INFO info = SequenceInfo();
    EXPECT_EQ(info.oldestSeqNum, 502u);
    EXPECT_EQ(info.newestSeqNum, 503u);

    // Number 501 is no longer in the log. The registration still succeeds and begins with the
    // oldest event left, 502.
    Register(501);
    WaitUntilIdle();
    EXPECT_THAT(Codes(), ElementsAre(102, 103));
}

// The firmware stamps each event with its own clock, and the library tells which registration
// brings it.
TEST_F(FirmwareEvents, AnEventCarriesTheControllersTimeAndItsRegistration) {
    // Seconds from the Unix epoch to the start of 2000, in UTC. Event stamps count from 2000, so
    // this is subtracted from the wall time before the controller's offset is added.
    constexpr std::time_t kStartOf2000 = 946'684'800;
    constexpr s32 kAhead = 3600;
    WithController(0, [](Controller& controller) { controller.clockOffset = kAhead; });
    // Computed before the event is logged, which works because simulated time stands still between
    // the two statements. Only the Advance below moves it, by exactly 90 seconds.
    const auto firstTime = static_cast<u32>(WallTime() - kStartOf2000 + kAhead);
    EmitEvent(0, MakeEvent(MR_EVT_CTRL_PR_START, MR_EVT_LOCALE_CTRL, MR_EVT_CLASS_INFO, ""));
    Advance(std::chrono::seconds(90));
    EmitEvent(0, MakeEvent(MR_EVT_CTRL_PR_DONE, MR_EVT_LOCALE_CTRL, MR_EVT_CLASS_INFO, ""));

    // The events follow the list header directly in one buffer, so the fetched details land in the
    // array behind it.
    struct {
        MR_EVT_LIST head;
        MR_EVT_DETAIL events[2];
    } logged{.head = {.count = 2}};
    SL_LIB_CMD_PARAM_T fetch = Request(SL_GET_EVENT_DETAILS);
    fetch.evtRef.seqNum = 501;
    // The command takes its filter as one word. The bit_cast copies the struct's bits unchanged,
    // including those of the negative class, and compiles only while the struct is exactly four
    // bytes long.
    fetch.cmdParam.words[0] = std::bit_cast<u32>(MR_EVT_CLASS_LOCALE{0xFFFF, 0, -2});
    ASSERT_EQ(Send(fetch, logged), MFI_STAT_OK);
    EXPECT_EQ(logged.events[0].timeStamp, firstTime);
    EXPECT_EQ(logged.events[1].timeStamp, firstTime + 90);

    // The first registration gets 501 and 502 and the second only 502, which makes the three
    // deliveries expected below.
    const u32 first = Register(501);
    const u32 second = Register(502);
    WaitUntilIdle();
    const auto events = Seen();
    ASSERT_EQ(events.size(), 3u);
    // Sorting the deliveries by registration keeps the checks independent of how the callbacks of
    // the two interleave.
    const auto ofRegistration = [&](u32 id) {
        std::vector<std::pair<u32, u32>> stamps;  // sequence number, time
        for (const Delivered& event : events) {
            if (event.registrationId == id) stamps.emplace_back(event.seqNum, event.timeStamp);
        }
        return stamps;
    };
    EXPECT_THAT(ofRegistration(first),
                ElementsAre(std::pair(501u, firstTime), std::pair(502u, firstTime + 90)));
    EXPECT_THAT(ofRegistration(second), ElementsAre(std::pair(502u, firstTime + 90)));
    EXPECT_THAT(events, testing::Each(Field(&Delivered::status, 0)));
}

// Both members get the same pair {32, 0}, so the slot 1 that the creation's event reports for
// drive 1 does not come from here.
MR_ARRAY_MEMBER Member(u16 deviceId) { return {{deviceId, 1}, MR_PD_STATE_ONLINE, {32, 0}}; }

// A mirror of drives 0 and 1 as target 0, over 1000 blocks of each.
u32 CreateMirror() {
    // The header, one array and one drive lie back to back and are sent as a single record. The
    // counts and element sizes in the header describe the parts behind it and have to match this
    // layout.
    struct {
        MR_CONFIG_DATA head;
        MR_ARRAY array;
        MR_LD_CONFIG drive;
    } record{};
    record.head = {.size = sizeof record,
                   .arrayCount = 1,
                   .arraySize = sizeof(MR_ARRAY),
                   .logDrvCount = 1,
                   .logDrvSize = sizeof(MR_LD_CONFIG)};
    record.array = {.size = 1000, .numDrives = 2, .arrayRef = 0};
    record.array.pd[0] = Member(0);
    record.array.pd[1] = Member(1);
    MR_LD_PARAMETERS& params = record.drive.params;
    params = {.PRL = MR_PRL_RAID1,
              .RLQ = MR_RLQ_SIMPLE,
              .SRL = MR_SRL_STRIPED,
              .stripeSize = 7,
              .numDrives = 2,
              .spanDepth = 1,
              .state = MR_LD_STATE_OPTIMAL,
              .initState = 1};
    // The span covers all 1000 blocks of array 0, so its arrayRef and numBlocks must agree with
    // the array record above.
    record.drive.span[0] = {.startBlock = 0, .numBlocks = 1000, .arrayRef = 0};
    return Send(Request(SL_ADD_CONFIG), record);
}

TEST_F(FirmwareEvents, ACreatedAndADeletedDriveNameTheirDisksAndThemselves) {
    // Registering before the first change, at the number right after 500, makes the creation's
    // first event the first delivery.
    Register(501);
    ASSERT_EQ(CreateMirror(), MFI_STAT_OK);
    SL_LIB_CMD_PARAM_T deletion = Request(SL_DELETE_LD);
    deletion.ldRef = {.seqNum = 1, .targetId = 0};
    ASSERT_EQ(Send(deletion), MFI_STAT_OK);
    WaitUntilIdle();

    // Both disks go online before the drive is reported as created, and its fast initialization
    // follows. Deletion runs the other way round: the drive goes first, then its two disks are
    // released.
    EXPECT_THAT(Codes(),
                ElementsAre(MR_EVT_PD_STATE_CHANGE, MR_EVT_PD_STATE_CHANGE, MR_EVT_LD_CREATED,
                            MR_EVT_LD_INIT_START_FAST, MR_EVT_LD_INIT_SUCCESSFUL, MR_EVT_LD_DELETED,
                            MR_EVT_PD_STATE_CHANGE, MR_EVT_PD_STATE_CHANGE));
    const auto events = Seen();
    ASSERT_EQ(events.size(), 8u);
    EXPECT_EQ(events[0].seqNum, 501u);
    EXPECT_EQ(events[1].argType, MR_EVT_ARGS_PD_STATE);
    // Index 1 belongs to the second member, drive 1, which the machine text puts into slot 1 of
    // enclosure 32.
    const auto& joined = events[1].args.pdState;
    EXPECT_EQ(joined.pd.deviceId, 1);
    EXPECT_EQ(joined.pd.enclIndex, 32);
    EXPECT_EQ(joined.pd.slotNumber, 1);
    EXPECT_EQ(joined.prevState, MR_PD_STATE_UNCONFIGURED_GOOD);
    EXPECT_EQ(joined.newState, MR_PD_STATE_ONLINE);
    // Indexes 2 and 5 are the creation and the deletion, and both name target 0.
    for (const std::size_t index : {2, 5}) {
        EXPECT_EQ(events[index].argType, MR_EVT_ARGS_LD);
        EXPECT_EQ(events[index].args.ld.targetId, 0);
    }
    EXPECT_EQ(events[7].args.pdState.prevState, MR_PD_STATE_ONLINE);
    EXPECT_EQ(events[7].args.pdState.newState, MR_PD_STATE_UNCONFIGURED_GOOD);
}

TEST_F(FirmwareEvents, APulledMemberIsRebuiltOntoTheSpareStepByStepAsTheClockGoesOn) {
    WithController(0, [](Controller& controller) {
        controller = ParseMachineText(R"({"controllers": [{
            "enclosures": [{"deviceId": 32, "drives": [{"count": 4}]}],
            "drives": [{"deviceId": 4, "slot": 0, "state": "spare"}],
            "virtualDisks": [{"level": "RAID5", "members": [0, 1, 2]}]}]})")
                         .controllers[0];
        // A whole rebuild takes 100 seconds, so each tenth of it takes 10.
        controller.backgroundTime = std::chrono::seconds(100);
    });
    Register(1);
    const auto start = Uptime();
    PullDrive(0, 1);
    WaitUntilIdle();
    EXPECT_THAT(Codes(), ElementsAre(MR_EVT_PD_REMOVED, MR_EVT_LD_STATE_CHANGE, MR_EVT_LD_DEGRADED,
                                     MR_EVT_PD_RBLD_START_AUTO, MR_EVT_PD_STATE_CHANGE));
    const auto pulled = Seen();
    ASSERT_EQ(pulled.size(), 5u);
    EXPECT_EQ(pulled[0].args.pd.enclIndex, 32);
    EXPECT_EQ(pulled[3].args.pd.enclIndex, MR_ENCL_NONE);  // the spare is a direct disk
    EXPECT_EQ(pulled[4].args.pdState.prevState, MR_PD_STATE_HOT_SPARE);
    EXPECT_EQ(pulled[4].args.pdState.newState, MR_PD_STATE_REBUILD);

    // In 35 seconds the steps at 10, 20 and 30 seconds fall due, which adds three events to the
    // five above.
    Advance(std::chrono::seconds(35));
    const auto progressed = Seen();
    ASSERT_EQ(progressed.size(), 8u);
    // Tenths are rounded down: 65535 / 10 is 6553.5 and gives 6553, and three tenths are 19660.5
    // and give 19660.
    constexpr u16 kTenths[] = {6553, 13107, 19660};  // of 65535
    for (std::size_t step = 0; step < 3; ++step) {
        const auto& event = progressed[5 + step];
        EXPECT_EQ(event.code, MR_EVT_PD_RBLD_PROGRESS);
        EXPECT_EQ(event.argType, MR_EVT_ARGS_PD_PROG);
        EXPECT_EQ(event.args.pdProg.pd.deviceId, 4);
        EXPECT_EQ(event.args.pdProg.prog.progress, kTenths[step]);
        // A single Advance covers all three steps, yet each callback sees the exact time of its
        // own step. The clock stops at a step until its event has been delivered.
        EXPECT_EQ(event.uptime - start, std::chrono::seconds(10 * (step + 1)));
    }

    Advance(std::chrono::seconds(100));
    const std::vector<u32> codes = Codes();
    // Five events from the pull, nine progress steps and four at the end make 18. The last tenth
    // brings the completion at 100 seconds instead of a tenth progress event, and the remaining 35
    // seconds add nothing.
    ASSERT_EQ(codes.size(), 18u);
    EXPECT_THAT(std::vector(codes.begin() + 5, codes.begin() + 14),
                testing::Each(MR_EVT_PD_RBLD_PROGRESS));
    EXPECT_THAT(std::vector(codes.begin() + 14, codes.end()),
                ElementsAre(MR_EVT_PD_RBLD_DONE_PD, MR_EVT_PD_STATE_CHANGE, MR_EVT_LD_STATE_CHANGE,
                            MR_EVT_LD_OPTIMAL));
    const auto done = Seen();
    EXPECT_EQ(done[14].uptime - start, std::chrono::seconds(100));
    EXPECT_EQ(done[16].args.ldState.prevState, MR_LD_STATE_DEGRADED);
    EXPECT_EQ(done[16].args.ldState.newState, MR_LD_STATE_OPTIMAL);
    EXPECT_FALSE(NextTaskStep());
    // Copies the model inside WithController, so the checks below can read it after that access
    // has ended.
    const Controller controller = [] {
        Controller copy;
        WithController(0, [&](Controller& model) { copy = model; });
        return copy;
    }();
    // The former spare, drive 4, takes the middle position that drive 1 had, so the order of the
    // members is kept. It is no longer listed as a spare.
    EXPECT_THAT(controller.configuration.arrays[0].members, ElementsAre(0, 4, 2));
    EXPECT_THAT(controller.configuration.spares, IsEmpty());
}

// The source of the rebuild goes too, yet the rebuild runs on. Its end leaves the drive degraded,
// and the disk that took the source's place is rebuilt at once, with no further change.
TEST_F(FirmwareEvents, AFinishedRebuildIsFollowedByTheNextReplacement) {
    WithController(0, [](Controller& controller) {
        controller = ParseMachineText(R"({"controllers": [{
            "enclosures": [{"deviceId": 32, "drives": [{"count": 2}]}],
            "virtualDisks": [{"level": "RAID1", "members": [0, 1]}]}]})")
                         .controllers[0];
        controller.backgroundTime = std::chrono::seconds(100);
    });
    // Each call takes a new snapshot, so a result obtained before an Advance does not show what
    // happened during it.
    const auto model = [] {
        Controller copy;
        WithController(0, [&](Controller& controller) { copy = controller; });
        return copy;
    };
    const auto newDisk = [](u16 deviceId, u8 slot) {
        return Drive{.deviceId = deviceId, .enclosure = 32, .slot = slot};
    };
    // Disk 10 replaces drive 1 and starts to rebuild. Drive 0 then goes as well, and disk 11 in
    // its slot has to wait, still unconfigured, while that rebuild runs.
    PullDrive(0, 1);
    InsertDrive(0, newDisk(10, 1));
    PullDrive(0, 0);
    InsertDrive(0, newDisk(11, 0));
    WaitUntilIdle();
    EXPECT_EQ(FindDrive(model(), 11)->state, MR_PD_STATE_UNCONFIGURED_GOOD);

    // One second past the end of the first rebuild. The second has started by then, but its first
    // tenth is due only at 110 seconds.
    Advance(std::chrono::seconds(101));
    const Controller after = model();
    EXPECT_EQ(FindDrive(after, 10)->state, MR_PD_STATE_ONLINE);
    EXPECT_FALSE(FindDrive(after, 10)->progress.active.rbld);
    EXPECT_EQ(FindDrive(after, 11)->state, MR_PD_STATE_REBUILD);
    EXPECT_THAT(after.configuration.arrays[0].members, ElementsAre(11, 10));
    // A step is still pending, since the rebuild of disk 11 is under way.
    EXPECT_TRUE(NextTaskStep());
}

// A described drive that is being rebuilt, or checked, was so when the firmware started: the task
// goes on from where it stands, a tenth every minute by default.
TEST_F(FirmwareEvents, ATaskThatTheMachineShowsRunningGoesOnFromItsProgress) {
    // Replaces the whole machine, then initializes the library and registers anew. Registering
    // from 1 brings whatever the new log holds from its beginning.
    const auto load = [](const std::string& drives, const std::string& virtualDisk) {
        const std::string enclosure = R"({"deviceId": 32, "drives": [)" + drives + "]}";
        LoadMachine(ParseMachineText(R"({"controllers": [{"enclosures": [)" + enclosure +
                                     R"(], "virtualDisks": [)" + virtualDisk + "]}]}"));
        SL_CTRL_LIST_T list{};
        Send(Request(SL_INIT_LIB), list);
        Register(1);
    };
    // The value 32768 is just over half of 65535, so five tenths are done and five are left, or
    // 300 seconds at one minute each.
    load(R"({}, {"state": "rebuild", "progress": {"rbld": 32768}})",
         R"({"level": "RAID1", "members": [0, 1]})");
    const auto start = Uptime();
    Advance(std::chrono::seconds(300));
    const std::vector<Delivered> rebuilt = Seen();
    // Progress at six, seven, eight and nine tenths makes four events, and the end of the rebuild
    // adds four more.
    ASSERT_EQ(rebuilt.size(), 8u);
    EXPECT_EQ(rebuilt[0].code, MR_EVT_PD_RBLD_PROGRESS);
    EXPECT_EQ(rebuilt[0].args.pdProg.prog.progress, 39321);  // six tenths, after a minute
    EXPECT_EQ(rebuilt[0].uptime - start, std::chrono::seconds(60));
    const std::vector<u32> codes = Codes();
    EXPECT_THAT(std::vector(codes.begin() + 4, codes.end()),
                ElementsAre(MR_EVT_PD_RBLD_DONE_PD, MR_EVT_PD_STATE_CHANGE, MR_EVT_LD_STATE_CHANGE,
                            MR_EVT_LD_OPTIMAL));
    EXPECT_FALSE(NextTaskStep());

    {
        const std::lock_guard lock(mutex);
        // Deliveries of the first machine must not count for the second, whose codes are checked
        // as a whole list.
        seen.clear();
    }
    // The value 58982 is nine tenths, rounded up, so a single minute finishes the check.
    load(R"({"count": 2})", R"({"level": "RAID1", "members": [0, 1], "progress": {"cc": 58982}})");
    Advance(std::chrono::seconds(60));
    EXPECT_THAT(Codes(), Contains(MR_EVT_LD_CC_DONE));
    EXPECT_FALSE(NextTaskStep());
}

TEST_F(FirmwareEvents, NoCallbackBeginsOnceUnregistrationHasReturned) {
    // Static, because the member function of a local class cannot use the test's automatic
    // variables. They are atomic because the test reads and resets them while callbacks may run on
    // another thread.
    static std::atomic<bool> unregistered;
    static std::atomic<int> late;
    static std::atomic<int> delivered;
    struct Counting {
        static int Callback(SL_EVENT_DETAIL_T*) {
            if (unregistered) ++late;
            ++delivered;
            // Makes callbacks last long enough that unregistration is likely to meet one in
            // progress.
            std::this_thread::sleep_for(std::chrono::microseconds(50));
            return 0;
        }
    };
    // The outcome depends on thread timing, so one passing round proves little and the race is run
    // 20 times.
    for (int round = 0; round < 20; ++round) {
        unregistered = false;
        late = delivered = 0;
        SL_REG_AEN_INPUT_T input{.count = 1, .pFunc = Counting::Callback};
        input.regAenInfo[0] = {0, {MR_EVT_LOCALE_ALL, 0, MR_EVT_CLASS_DEBUG}, 0};
        SL_LIB_CMD_PARAM_T request = Request(SL_REGISTER_AEN);
        request.cmdParam.pointer = &input;
        SL_REG_AEN_OUTPUT_T output{};
        ASSERT_EQ(Send(request, output), MFI_STAT_OK);

        std::atomic<bool> stop = false;
        std::thread emitter([&] {
            while (!stop) {
                EmitEvent(
                    0, MakeEvent(MR_EVT_CTRL_PR_START, MR_EVT_LOCALE_CTRL, MR_EVT_CLASS_INFO, ""));
            }
        });
        while (delivered < 3) std::this_thread::yield();
        EXPECT_EQ(Unregister(output.uniqueId), MFI_STAT_OK);
        // Set only once Unregister has returned, so a callback that began earlier is not counted
        // as late.
        unregistered = true;
        // The emitter keeps logging during this pause, which gives a wrongly delivered event time
        // to arrive and be counted.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        stop = true;
        // The thread uses the local stop flag by reference and has to end before the round does.
        // The wait after it lets outstanding deliveries finish before the counters are read and
        // reset.
        emitter.join();
        WaitUntilIdle();
        EXPECT_EQ(late, 0) << "round " << round;
    }
}

}  // namespace
}  // namespace standin
