/*
 * Starts event monitoring against simulated controllers and checks from which log number each one
 * registers, which logged events become alerts, and which monitors are running afterwards. A table
 * test covers the replay plan alone; the fixture tests boot a machine, start monitoring and
 * compare requests, alerts and cached state. The fixture copies each registration input as its
 * request passes, and helpers turn the copies into lists that can be compared. Boot is followed by
 * Forget, so that later counts leave out the startup traffic. Work that is due later runs only
 * when a test moves the clock with Advance.
 */
#include "sasmok/events/registration.h"

#include <mutex>

#include "sasmok/core/event_queue.h"
#include "sasmok/core/scheduler.h"
#include "sasmok/sasmok.h"
#include "tests/support/internals_test.h"

namespace standin {
namespace {

using sasmok::cache;
using sasmok::PlanReplay;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

// Ids are compared as plain numbers. The top byte differs by library and the low bits number the
// controller within it, so the first storelib controller is simply 0.
constexpr u32 kIr = 0x01000000;
constexpr u32 kIrOther = 0x01000001;
constexpr u32 kIr2 = 0x02000000;
constexpr u32 kIt = 0x05000000;

// 0x3F less 0x21 leaves 0x1E. Tests take off 0x8 as well when the last controller has no battery
// heartbeat, which gives 0x16, and put 0x1 or 0x20 back when a log dump is configured.
constexpr u32 kAllMonitors = 0x3F & ~0x21u;  // without the two log dumps, which are not configured

// The plan follows from the library, the replay setting and three sequence numbers. start is the
// number to register from; fetchFrom is set only when the backlog is too long to come through the
// registration and has to be read separately.
TEST(ReplayPlan, FollowsTheLibraryAndTheWindowSinceTheLastClearOrStop) {
    struct Case {
        Library library;
        bool replay;
        MR_EVT_LOG_INFO log;
        u32 start;
        std::optional<u32> fetchFrom;
    };
    const auto log = [](u32 newest, u32 clear, u32 shutdown) {
        return MR_EVT_LOG_INFO{
            .newestSeqNum = newest, .clearSeqNum = clear, .shutdownSeqNum = shutdown};
    };
    // The limit lies at 128 events: with a shutdown at 500, a newest number of 628 still registers
    // from 500, while 629 registers from 630 and leaves 501 onwards to a fetch. A shutdown number
    // is used as it is, but a clear number plus one, so a clear at 550 gives 551. In these rows
    // storelibir-2 takes no account of the shutdown number, and storelibir starts after the newest
    // event in spite of both.
    const Case cases[] = {
        {Library::Storelib, false, log(600, 0, 500), 601, {}},
        {Library::Storelib, true, log(600, 0, 500), 500, {}},
        {Library::Storelib, true, log(628, 0, 500), 500, {}},
        {Library::Storelib, true, log(629, 0, 500), 630, 501},
        {Library::Storelib, true, log(700, 0, 500), 701, 501},
        {Library::Storelib, true, log(600, 550, 500), 551, {}},
        {Library::Storelib, true, log(700, 550, 0), 701, 551},
        {Library::StorelibIr2, true, log(600, 0, 500), 601, {}},
        {Library::StorelibIr2, true, log(600, 550, 0), 551, {}},
        {Library::StorelibIr3, true, log(700, 0, 500), 701, 501},
        {Library::StorelibIt, true, log(600, 550, 0), 551, {}},
        {Library::StorelibIt, false, log(600, 550, 0), 601, {}},
        {Library::StorelibIr, true, log(700, 550, 500), 701, {}},
        // A log reset under a later clear number is a window of nearly four billion.
        {Library::Storelib, true, log(20, 900, 0), 21, 901},
    };
    for (const Case& c : cases) {
        // Names the row, because the expectations below look the same for each case when one
        // fails.
        SCOPED_TRACE(testing::Message() << NamesOf(c.library).name << " " << c.log.newestSeqNum
                                        << " " << c.log.clearSeqNum);
        const sasmok::ReplayPlan plan = PlanReplay(c.library, c.replay, c.log);
        EXPECT_EQ(plan.start, c.start);
        EXPECT_EQ(plan.fetchFrom, c.fetchFrom);
    }
}

// Every key of our own, so that the settings file is not taken for a fresh one.
std::vector<SettingEntry> Settings(const char* replay) {
    // Only the last value varies. A test that needs more settings appends them to the returned
    // list.
    return {{"sasmok", "TerminateCommandCompleteTimeout", "1"},
            {"sasmok", "VDtoOSCorrelationTimeout", "2"},
            {"sasmok", "BtmDelayTime", "5"},
            {"sasmok", "SmartIRPollInterval", "600"},
            {"sasmok", "SmartIRRemindInterval", "86400"},
            {"sasmok", "ReportAlertsOnStart", "On"},
            {"sasmok", "ReportStartUpEvents", replay}};
}

// Boots a machine and records what each registration request carries. inputs_ is written by the
// request hook and read by the test, both with mutex_ held.
class Registration : public InternalsTest {
  protected:
    // The recorder is installed after Boot, so it sees only the registrations from here on. Forget
    // empties the rig's own records but not inputs_, which keeps growing when a test starts
    // monitoring twice.
    void BootWith(const std::string& machine, const char* replay = "On") {
        ASSERT_EQ(Boot(machine, {.settings = Settings(replay)}), 0u);
        BeforeRequest(SL_REGISTER_AEN, [this](const RecordedRequest& request) {
            const std::lock_guard lock(mutex_);
            const auto* input =
                static_cast<const SL_REG_AEN_INPUT_T*>(request.record.cmdParam.pointer);
            // The structure is copied while the request is being made, because the record holds
            // only a pointer to it.
            inputs_.emplace_back(request.library, *input);
        });
        rig.Forget();
    }

    // Waits for the work queued by the start, so that registrations, replayed events and their
    // alerts are in before the test looks. Work due at a later time still needs Advance.
    u32 StartMonitoring() {
        const u32 status = rig.StartMonitoring();
        rig.WaitUntilIdle();
        return status;
    }

    // The controllers and start numbers of each registration request, in order.
    std::vector<std::pair<Library, std::vector<std::pair<u32, u32>>>> Registered() {
        const std::lock_guard lock(mutex_);
        std::vector<std::pair<Library, std::vector<std::pair<u32, u32>>>> result;
        for (const auto& [library, input] : inputs_) {
            std::vector<std::pair<u32, u32>> controllers;
            for (u32 i = 0; i < input.count; ++i) {
                const SL_REG_AEN_INFO_T& info = input.regAenInfo[i];
                // These checks run for each controller of each request, so a test that calls
                // Registered verifies the event mask as well.
                EXPECT_EQ(info.eventMask.locale, 0xFFFF);
                EXPECT_EQ(info.eventMask.eventClass, -2);
                controllers.emplace_back(info.ctrlId, info.evtSeqNum);
            }
            EXPECT_EQ(input.pFunc, &sasmok::AenStorelibCallback);
            result.emplace_back(library, controllers);
        }
        return result;
    }

    // Gives the controller, its last number and the number it registered from, for each entry in
    // use. Entries with NO_CONTROLLER are unused and left out.
    static std::vector<std::tuple<u32, u32, u32>> Windows() {
        std::vector<std::tuple<u32, u32, u32>> windows;
        for (const auto& entry : cache->abt.Get()) {
            if (entry.controllerId != sasmok::NO_CONTROLLER) {
                windows.emplace_back(entry.controllerId, entry.lastSeqNum, entry.regSeqNum);
            }
        }
        return windows;
    }

    // The first string of an alert is taken as its description. An alert without strings gives an
    // empty text rather than being dropped, so the list keeps one element per matching alert.
    std::vector<std::string> Descriptions(u32 alert) {
        std::vector<std::string> texts;
        for (const Notification& notification : rig.Notifications()) {
            if (notification.alert != alert) continue;
            texts.push_back(notification.strings.empty() ? "" : notification.strings.front());
        }
        return texts;
    }

    std::mutex mutex_;
    std::vector<std::pair<Library, SL_REG_AEN_INPUT_T>> inputs_;
};

// The first log holds events 41 and 42 after a shutdown at 40. The storelibir-2 log has 50 numbers
// after its clear but lists no events, so only the first controller has something to turn into
// alerts.
constexpr char kLibraries[] = R"({"controllers": [
    {"log": {"startAfter": 40, "shutdownSeqNum": 40,
             "events": [{"code": 44, "description": "Time established"},
                        {"code": 96, "class": "warning", "description": "Predictive failure"}]}},
    {"library": "storelibir", "model": "0x1F05"},
    {"library": "storelibir", "model": "0x1F41"},
    {"library": "storelibir-2", "log": {"startAfter": 600, "clearSeqNum": 550}},
    {"library": "storelibit", "log": {"startAfter": 9}}]})";

// Each library gets one request for its own controllers. The start numbers follow the plan:
// storelib from the shutdown number 40, storelibir from 0 + 1, storelibir-2 from 550 + 1, and
// storelibit, which has no clear, from 9 + 1.
TEST_F(Registration, EachLibraryRegistersItsControllersFromTheirReplayPoint) {
    BootWith(kLibraries);
    EXPECT_EQ(StartMonitoring(), 0u);

    EXPECT_THAT(Registered(),
                ElementsAre(std::pair{Library::Storelib, std::vector{std::pair{0u, 40u}}},
                            std::pair{Library::StorelibIr, std::vector{std::pair{kIr, 1u}}},
                            std::pair{Library::StorelibIr2, std::vector{std::pair{kIr2, 551u}}},
                            std::pair{Library::StorelibIt, std::vector{std::pair{kIt, 10u}}}));
    // The second IR controller is not one that reports events, so it has no window either.
    EXPECT_THAT(Windows(), ElementsAre(std::tuple{0u, 42u, 40u}, std::tuple{kIr, 0u, 1u},
                                       std::tuple{kIr2, 600u, 551u}, std::tuple{kIt, 9u, 10u}));
    // Slots 0, 1, 2 and 4 hold a registration id, and slot 3 holds none, as no controller here
    // uses that library.
    const sasmok::RegistrationIds ids = cache->aenid.Get();
    EXPECT_TRUE(ids[0] && ids[1] && ids[2] && !ids[3] && ids[4]);
    EXPECT_EQ(EventRegistrations(), 4u);
    EXPECT_THAT(rig.Requests(SL_GET_EVENT_SEQUENCE_INFO), SizeIs(4));
    // The model that reports no events is passed over before its log is even asked for its
    // numbers.
    EXPECT_THAT(rig.controller(2).Requests(SL_GET_EVENT_SEQUENCE_INFO), IsEmpty());

    // The last controller listed is one without a battery heartbeat.
    EXPECT_EQ(cache->startedMonitors, kAllMonitors & ~0x8u);
    EXPECT_THAT(rig.Alerts(), ElementsAre(0x91E, 0x91F));
    EXPECT_THAT(Descriptions(0x91F), ElementsAre("Predictive failure"));
}

// Code 44 tells the two paths apart: replayed after a restart it raises an alert, while delivered
// live it leaves only a line in the log.
TEST_F(Registration, EventsLoggedWhileStoppedAreReplayedOnceAndNewOnesAreLive) {
    BootWith(R"({"controllers": [{"log": {"startAfter": 500}}]})");
    ASSERT_EQ(StartMonitoring(), 0u);
    EXPECT_THAT(rig.Alerts(), IsEmpty());
    rig.Stop();
    rig.Terminate();

    rig.controller(0).Emit(MakeEvent(44, 32, 0, "Time established while stopped"));
    rig.controller(0).Emit(MakeEvent(15, 32, 3, "Controller crashed"));
    ASSERT_EQ(rig.Start(), 0u);
    // Drops what the restart itself caused, so that the alerts below come from the replay.
    rig.Forget();
    ASSERT_EQ(StartMonitoring(), 0u);
    // From after the log's clear at the stop.
    EXPECT_THAT(rig.Alerts(), ElementsAre(0x91E, 0x920));
    EXPECT_THAT(Descriptions(0x920), ElementsAre("Controller crashed"));

    rig.Forget();
    rig.controller(0).Emit(MakeEvent(44, 32, 0, "Time established now"));
    EXPECT_THAT(rig.Alerts(), IsEmpty());
    EXPECT_THAT(rig.LogLines("ProcessSlCallbackEvent: cid=0"), SizeIs(1));

    // Another start neither replays again nor doubles what comes.
    rig.Forget();
    // Monitoring is started again without a stop in between. One unregister request and a count of
    // one registration show that the old one was replaced, not added to.
    ASSERT_EQ(StartMonitoring(), 0u);
    rig.controller(0).Emit(MakeEvent(44, 32, 0, "Once"));
    EXPECT_THAT(rig.Alerts(), IsEmpty());
    EXPECT_THAT(rig.LogLines("ProcessSlCallbackEvent: cid=0"), SizeIs(1));
    EXPECT_THAT(rig.Requests(SL_UNREGISTER_AEN), SizeIs(1));
    EXPECT_EQ(EventRegistrations(), 1u);
}

// Booted without settings, so the file counts as fresh. Events 39 to 41 would be a short window to
// replay, but the registration starts at 41 + 1 = 42.
TEST_F(Registration, AFreshSettingsFileReplaysNothing) {
    ASSERT_EQ(Boot(R"({"controllers": [{"log": {"startAfter": 40, "shutdownSeqNum": 38,
        "events": [{"code": 44}]}}]})"),
              0u);
    rig.Forget();
    ASSERT_EQ(StartMonitoring(), 0u);
    EXPECT_THAT(Windows(), ElementsAre(std::tuple{0u, 41u, 42u}));
    EXPECT_THAT(rig.Alerts(), IsEmpty());
}

// 198 + 1 + 1 events after 500 make 700 the newest. A backlog of 200 is over the limit of 128, so
// the registration starts at 701 and the events from 501 on are left to a later fetch.
TEST_F(Registration, ALongBacklogIsFetchedApartTwoSecondsLaterAndTheLogCleared) {
    BootWith(R"({"controllers": [{"log": {"startAfter": 500, "shutdownSeqNum": 500,
        "events": [{"count": 198, "code": 44, "description": "Time"},
                   {"code": 236, "class": "warning", "description": "Not certified"},
                   {"code": 113, "argType": 1, "bytes": [0, 0, 0, 0, 18, 0, 0, 0, 0, 0, 0, 0,
                    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                    112, 0, 6, 0, 0, 0, 0, 10, 0, 0, 0, 0, 63]}]}}]})");
    HoldEvents();
    ASSERT_EQ(StartMonitoring(), 0u);
    EXPECT_THAT(Registered(),
                ElementsAre(std::pair{Library::Storelib, std::vector{std::pair{0u, 701u}}}));
    // The clock has not moved yet, so the fetch is still only scheduled.
    EXPECT_THAT(rig.Requests(SL_GET_EVENT_DETAILS), IsEmpty());

    rig.Advance(std::chrono::seconds(2));
    rig.WaitUntilIdle();
    const std::vector<RecordedRequest> fetched = rig.Requests(SL_GET_EVENT_DETAILS);
    ASSERT_THAT(fetched, SizeIs(1));
    EXPECT_EQ(fetched[0].record.evtRef.seqNum, 501u);
    // The same mask as in the registration, packed into one word: class -2 is the byte 0xFE at the
    // top, and the locale 0xFFFF fills the lower half.
    EXPECT_EQ(fetched[0].record.cmdParam.words[0], 0xFE00FFFFu);
    // The buffer fits the window exactly: 700 - 500 = 200 events of 256 bytes after 8 bytes of
    // header, 51208 in all.
    EXPECT_EQ(fetched[0].record.dataSize, 8u + 256 * 200);
    EXPECT_THAT(rig.Requests(SL_CLEAR_EVENTS), SizeIs(1));
    // The unit attention of an insertion says nothing; a non-certified drive is reported while
    // the setting does not say "no".
    EXPECT_THAT(rig.Alerts(), SizeIs(199));
    // Of the 199 alerts, 198 come from the time events and one from this drive; code 113 adds
    // none.
    EXPECT_THAT(Descriptions(0x91F), ElementsAre("Not certified"));

    rig.Forget();
    // Ten more seconds bring no request at all: the fetch and the clear happen once and are not
    // scheduled again.
    rig.Advance(std::chrono::seconds(10));
    rig.WaitUntilIdle();
    EXPECT_THAT(rig.Requests(), IsEmpty());
    ReleaseEvents();
}

// The first log has 300 - 100 = 200 events to fetch and the reply claims 5000; 200 alerts show
// that reading stops at the number asked for. The second log's newest number, 20, lies below its
// clear at 900, so the unsigned window comes to 4294966416 events. That is not fetched, yet the
// log is cleared like the first.
TEST_F(Registration, AFetchReadsNoMoreThanItAskedForAndAWrappedWindowOnlyClears) {
    BootWith(R"({"controllers": [{"log": {"startAfter": 300, "shutdownSeqNum": 100}},
                                  {"log": {"startAfter": 20, "clearSeqNum": 900}}]})");
    HoldEvents();
    AlterReply(SL_GET_EVENT_DETAILS, [](Reply& reply) { reply.As<MR_EVT_LIST>().count = 5000; });
    ASSERT_EQ(StartMonitoring(), 0u);
    rig.Advance(std::chrono::seconds(2));
    rig.WaitUntilIdle();

    EXPECT_THAT(rig.controller(0).Requests(SL_GET_EVENT_DETAILS), SizeIs(1));
    EXPECT_THAT(rig.controller(1).Requests(SL_GET_EVENT_DETAILS), IsEmpty());
    EXPECT_THAT(rig.Requests(SL_CLEAR_EVENTS), SizeIs(2));
    EXPECT_THAT(rig.Alerts(), SizeIs(200));
    ReleaseEvents();
}

// A refused fetch is not repeated, and the log is cleared all the same, so the 200 events are
// given up.
TEST_F(Registration, ABacklogThatCannotBeFetchedIsClearedWithoutAlerts) {
    BootWith(R"({"controllers": [{"log": {"startAfter": 300, "shutdownSeqNum": 100}}]})");
    HoldEvents();
    Refuse(SL_GET_EVENT_DETAILS, 0x8001);
    ASSERT_EQ(StartMonitoring(), 0u);
    rig.Advance(std::chrono::seconds(2));
    rig.WaitUntilIdle();
    EXPECT_THAT(rig.Requests(SL_GET_EVENT_DETAILS), SizeIs(1));
    EXPECT_THAT(rig.Requests(SL_CLEAR_EVENTS), SizeIs(1));
    EXPECT_THAT(rig.Alerts(), IsEmpty());
    ReleaseEvents();
}

// Each log dump starts with the registration when the settings keep copies of its files; the
// console log is then dumped at once.
TEST_F(Registration, TheLogDumpsStartWhereTheSettingsAskForThem) {
    const struct {
        const char* copies;
        u32 dumps;
    } cases[] = {{"1,2", 0x21}, {"0,2", 0x20}, {"3,0", 0x1}, {"0,0", 0}};
    // The two numbers of the setting act separately: a first one other than zero adds 0x1, a
    // second one adds 0x20. For "1,2" the expected monitors are 0x1E | 0x21 = 0x3F.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.copies);
        std::vector<SettingEntry> settings = Settings("On");
        settings.push_back({"general", "Autologfilecount", c.copies});
        ASSERT_EQ(Boot(R"({"controllers": [{"model": "0x1F01"}]})", {.settings = settings}), 0u);
        rig.Forget();
        EXPECT_EQ(StartMonitoring(), 0u);
        EXPECT_EQ(cache->startedMonitors, kAllMonitors | c.dumps);
        // Bit 0x1 doubles as the expected count: one console read where that dump is started,
        // otherwise none.
        EXPECT_THAT(rig.Requests(MR_DCMD_CTRL_TTY_READ), SizeIs(c.dumps & 0x1));
        rig.Stop();
        rig.Terminate();
    }
}

TEST_F(Registration, ARefusedRegistrationIsTriedFiveTimesThenAlerted) {
    // The model of the last controller listed decides on the battery heartbeat.
    BootWith(R"({"controllers": [{}, {"model": "0x1F16"}]})");
    // Four refusals leave the fifth and last attempt to succeed, so the trouble is never reported.
    Refuse(SL_REGISTER_AEN, 0x8001, 4);
    EXPECT_EQ(StartMonitoring(), 0u);
    EXPECT_THAT(rig.Requests(SL_REGISTER_AEN), SizeIs(5));
    EXPECT_THAT(rig.Alerts(), IsEmpty());
    EXPECT_EQ(cache->startedMonitors, kAllMonitors);

    rig.Stop();
    rig.Terminate();
    ASSERT_EQ(rig.Start(), 0u);
    rig.Forget();
    // Refused without a count, all five attempts fail. The start still returns 0; the failure
    // shows in the alert, in the monitors that are not started and in the missing registration.
    Refuse(SL_REGISTER_AEN, 0x8001);
    EXPECT_EQ(StartMonitoring(), 0u);
    EXPECT_THAT(rig.Requests(SL_REGISTER_AEN), SizeIs(5));
    EXPECT_THAT(rig.Alerts(), ElementsAre(0x90A));
    EXPECT_EQ(cache->startedMonitors, 0u);
    EXPECT_EQ(EventRegistrations(), 0u);
}

// One library failing is enough for the alert, but the other library's registration still lets the
// monitors start. The mask lacks 0x8 because the last controller is the storelibit one.
TEST_F(Registration, AFailureOfAnyLibraryOrOfEveryControllerIsAlerted) {
    BootWith(R"({"controllers": [{}, {"library": "storelibit"}]})");
    Refuse(RequestMatch(SL_REGISTER_AEN).InLibrary(Library::StorelibIt), 0x8001);
    EXPECT_EQ(StartMonitoring(), 0u);
    EXPECT_THAT(rig.Alerts(), ElementsAre(0x90A));
    EXPECT_EQ(cache->startedMonitors, kAllMonitors & ~0x8u);

    rig.Stop();
    rig.Terminate();
    ASSERT_EQ(rig.Start(), 0u);
    rig.Forget();
    // With no sequence numbers from either controller there is nothing to register. The
    // registration request is not made at all, and this too ends in 0x90A.
    Refuse(SL_GET_EVENT_SEQUENCE_INFO, 0x8001);
    EXPECT_EQ(StartMonitoring(), 0u);
    EXPECT_THAT(rig.Requests(SL_REGISTER_AEN), IsEmpty());
    EXPECT_THAT(rig.Alerts(), ElementsAre(0x90A));
    EXPECT_TRUE(rig.Logged("skipping NOLQ controller"));
    EXPECT_TRUE(rig.Logged("skipping IT controller"));
}

// Separate libraries hand out their own ids. When one library's registration is renewed, the
// other's goes on delivering, what it holds back included.
TEST_F(Registration, TwoLibrariesThatGiveTheSameIdEachDeliverTheirOwnEvents) {
    // storelib hands out 7 and then 9, and storelibit hands out 7, so the first start leaves two
    // live registrations under one id. Events have to be told apart by library as well as by id.
    BootWith(R"({"libraries": {"storelib": {"registrationIds": [7, 9]},
                               "storelibit": {"registrationIds": [7]}},
                 "controllers": [{}, {"library": "storelibit"}]})");
    ASSERT_EQ(StartMonitoring(), 0u);
    const auto note = [this](std::size_t controller, const char* text) {
        const MR_EVT_DETAIL event = MakeEvent(MR_EVT_DIAG_SELF_CHECK_TEST_PASS, MR_EVT_LOCALE_CTRL,
                                              MR_EVT_CLASS_INFO, text);
        rig.controller(controller).Emit(event);
    };
    note(0, "first of storelib");
    note(1, "first of storelibit");
    EXPECT_THAT(Descriptions(0x90B), ElementsAre("first of storelib", "first of storelibit"));

    // Without the IT controller's log, another start renews storelib's registration alone.
    rig.Forget();
    HoldEvents();
    note(1, "held of storelibit");
    // Without its sequence numbers the storelibit controller is left out of the second start, and
    // its first registration stays as it was. The event already held for it must still arrive
    // after ReleaseEvents.
    rig.controller(1).Refuse(SL_GET_EVENT_SEQUENCE_INFO, 0x8001);
    ASSERT_EQ(StartMonitoring(), 0u);
    ReleaseEvents();
    rig.WaitUntilIdle();
    note(0, "second of storelib");
    note(1, "second of storelibit");
    EXPECT_THAT(Descriptions(0x90B),
                ElementsAre("held of storelibit", "second of storelib", "second of storelibit"));

    ASSERT_EQ(rig.Stop(), 0u);
    // Since the last Forget, the renewal gave up storelib's 7, and the stop gave up its 9 and
    // storelibit's 7.
    std::vector<std::tuple<Library, u32, u32>> unregistered;
    for (const RecordedRequest& request : rig.Requests(SL_UNREGISTER_AEN)) {
        unregistered.emplace_back(request.library, request.record.cmdParam.words[0],
                                  request.status);
    }
    EXPECT_THAT(unregistered, ElementsAre(std::tuple{Library::Storelib, 7u, 0u},
                                          std::tuple{Library::Storelib, 9u, 0u},
                                          std::tuple{Library::StorelibIt, 7u, 0u}));
}

// A storelib controller without sequence numbers is dropped, with no alert while another one
// registers. The storelibir controller is registered anyway, from 1, which is what its plan gives
// for a newest number of 0.
TEST_F(Registration, OneControllerWithoutItsLogIsLeftOutAndAnOptionalOneRegistersFromScratch) {
    BootWith(R"({"controllers": [{}, {}, {"library": "storelibir", "model": "0x1F06"}]})");
    rig.controller(0).Refuse(SL_GET_EVENT_SEQUENCE_INFO, 0x8001);
    rig.controller(2).Refuse(SL_GET_EVENT_SEQUENCE_INFO, 0x8001);
    EXPECT_EQ(StartMonitoring(), 0u);
    EXPECT_THAT(Registered(),
                ElementsAre(std::pair{Library::Storelib, std::vector{std::pair{1u, 0u}}},
                            std::pair{Library::StorelibIr, std::vector{std::pair{kIr, 1u}}}));
    EXPECT_THAT(rig.Alerts(), IsEmpty());
}

// Having no controller to report for is not a failure: the status is 0 and, unlike after refused
// registrations, 0x90A is not raised.
TEST_F(Registration, NoControllerOfOursStartsNothing) {
    BootWith(R"({"controllers": [{"library": "storelibir", "model": "0x1F41"}]})");
    EXPECT_EQ(StartMonitoring(), 0u);
    EXPECT_THAT(rig.Requests(), IsEmpty());
    EXPECT_THAT(Windows(), IsEmpty());
    EXPECT_EQ(cache->startedMonitors, 0u);
    EXPECT_THAT(rig.Alerts(), IsEmpty());
}

// Initialize without Boot leaves no controllers in the store, and the start returns 0 without a
// request.
TEST_F(Registration, AnEmptyStoreRegistersNothing) {
    Initialize();
    rig.Forget();
    EXPECT_EQ(sasmok::SASStartAEN(), 0u);
    EXPECT_THAT(rig.Requests(), IsEmpty());
    EXPECT_EQ(cache->startedMonitors, 0u);
}

TEST_F(Registration, TheStartItemRunsOnceAndAStartThatCannotBeQueuedFails) {
    Initialize();
    // With fStarted already set, the item reports the interval from its packet, here 7. Without a
    // packet it falls back to 600000.
    sasmok::_BTM_IFUNCTION_PKT context{.fStarted = 1, .timeSetting = 7};
    s32 interval = 0;
    EXPECT_EQ(sasmok::AenStart(&context, &interval), 1);
    EXPECT_EQ(interval, 7);
    EXPECT_EQ(sasmok::AenStart(nullptr, &interval), 1);
    EXPECT_EQ(interval, 600000);

    // Failing either the first or the second allocation makes the start return 0xFFFFFFFF, and so
    // does starting after the stop.
    for (const u64 nth : {1, 2}) {
        FailAllocation(nth);
        EXPECT_EQ(sasmok::sasStartMonitoring(), 0xFFFFFFFFu);
    }
    rig.Stop();
    EXPECT_EQ(sasmok::sasStartMonitoring(), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace standin
