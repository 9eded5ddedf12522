/*
 * Submits method events by number and checks what each causes: which objects are read again, which
 * alert goes out and whether a completion with the command follows. Post takes an event through
 * the worker and returns its notifications; Outdate and Refreshed show which walks ran by planting
 * a false state and seeing where it was replaced. The state bits in sasmok::cache->init are shared
 * with discovery, so several tests check that they are set for the walk and gone afterwards. The
 * rest fails allocations to follow retries and the ownership of answers.
 */
#include "sasmok/discovery/methods.h"

#include <thread>

#include "sasmok/core/answers.h"
#include "sasmok/sasmok.h"
#include "tests/support/internals_test.h"

namespace standin {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

constexpr char kMachine[] = R"({"controllers": [{}, {
    "battery": {},
    "enclosures": [{"slots": 4, "drives": [{"count": 3}]}],
    "virtualDisks": [{"level": "RAID1", "slots": [0, 1]}]}]})";

// The controller under test is the second, so that a default of 0 would miss it.
class Methods : public InternalsTest {
  protected:
    // A fatal assertion returns from its function and cannot be used in a constructor, hence
    // EXPECT. Forget drops the notifications of the boot.
    Methods() {
        EXPECT_EQ(Boot(kMachine), 0u);
        rig.Forget();
    }

    // An empty Set stands for none.
    static SDOConfig* Give(const Set& set) { return set ? HostSet(set).release() : nullptr; }

    // Ownership of both sets passes to AenMethodSubmit, and the wait is needed because the event
    // is handled on another thread. Without a cmdsdo no completion is sent, so tests that pass {}
    // for it see alerts alone.
    std::vector<Notification> Post(u32 number, const Set& object, const Set& cmdsdo,
                                   u32 status = 0) {
        rig.Forget();
        EXPECT_EQ(sasmok::AenMethodSubmit(number, status, Give(object), Give(cmdsdo)), 0);
        rig.WaitUntilIdle();
        return rig.TakeNotifications();
    }

    Set Controller() const { return rig.Controller(1); }
    Set VirtualDisk() const { return rig.VirtualDisk(1, 0); }
    Set Disk() const { return rig.Disk(1, 2); }

    // The objects by which a test tells the walks apart.
    std::map<char, Set> Witnesses() const {
        return {{'b', rig.Battery(1)}, {'c', Controller()}, {'d', Disk()}, {'v', VirtualDisk()}};
    }

    // Has to run before each Post whose walks are examined; otherwise objects refreshed by an
    // earlier event would still count as read again.
    void Outdate() {
        for (const auto& [letter, object] : Witnesses()) {
            rig.Plant(*object.U32(SSPROP_OBJECT_TYPE_U32), object.With(outdated));
        }
    }

    // The letters of the witnesses that were read again since.
    std::string Refreshed() const {
        // The map yields its keys in order, so expected strings must list the letters
        // alphabetically.
        std::string letters;
        for (const auto& [letter, object] : Witnesses()) {
            if (!object.Includes(outdated)) letters += letter;
        }
        return letters;
    }

    const Set outdated{{SSPROP_STATE_U64, 0x7777}};
    const Set command{{SSPROP_NAME_STRING, "the command"}};
};

TEST_F(Methods, EachKindRefreshesItsObjectsAlertsAndThenCompletes) {
    // kNever must stay 0, because the test uses the value itself as the condition for expecting an
    // alert.
    enum Alerted { kNever, kBefore, kAfter };
    struct Case {
        u32 number;
        std::string refreshed;
        u32 state;  // at the first request
        Alerted alerted;
    };
    // The row for 0x86D, for example, says that all four witnesses are read again with 0x10 in the
    // state at the first request and that no alert is sent. The one for 0x8BD wants its alert out
    // before that request.
    const Case cases[] = {
        {0x86C, "", 0, kAfter},        {0x9A0, "", 0, kAfter},
        {0x880, "", 0, kNever},        {0xBF2, "", 0, kNever},
        {0x1234, "", 0, kNever},       {0x85E, "bcdv", 0, kNever},
        {0x86D, "bcdv", 0x10, kNever}, {0x893, "bcdv", 0x10, kNever},
        {0x8C1, "bcdv", 0, kAfter},    {0x942, "bcdv", 0x100, kAfter},
        {0x8BD, "bcdv", 0, kBefore},   {0x9B1, "bcdv", 0x20, kNever},
        {0x816, "bcdv", 0, kNever},    {0x8C9, "bcdv", 0, kNever},
        {0x813, "cv", 0, kNever},      {0x828, "cv", 0, kNever},
        {0x80A, "cv", 0, kNever},      {0x811, "dv", 0, kNever},
        {0x888, "dv", 0, kNever},      {0x897, "v", 0, kNever},
        {0x98C, "c", 0, kNever},
    };
    std::optional<u32> state;
    bool alertedFirst = false;
    // Records only the first request to the controller, the moment at which the state bits must be
    // set and an early alert must already be out. An event that refreshes nothing makes no
    // request, so state stays empty.
    rig.controller(1).Before({}, [&](const RecordedRequest&) {
        if (state) return;
        state = sasmok::cache->init;
        alertedFirst = !rig.Alerts().empty();
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        Outdate();
        state.reset();
        alertedFirst = false;
        const std::vector<Notification> sent = Post(c.number, Controller(), command, 7);

        std::vector<NotificationMatcher> expected;
        if (c.alerted) expected.push_back(Alert(c.number, {{SSPROP_GLOBAL_CONTROLLERNUM_U32, 1}}));
        expected.push_back(Completion(7));
        ASSERT_THAT(sent, ElementsAreArray(expected));
        EXPECT_EQ(sent.back().command, command);
        EXPECT_FALSE(sent.back().payload);
        EXPECT_EQ(Refreshed(), c.refreshed);
        EXPECT_EQ(state.has_value(), !c.refreshed.empty());
        EXPECT_EQ(state.value_or(0), c.state);
        EXPECT_EQ(alertedFirst, c.alerted == kBefore);
        // Bits left behind would be taken up by the next walk, whatever its cause.
        EXPECT_EQ(sasmok::cache->init, 0u);
    }
}

TEST_F(Methods, AnOperationShowsProgressFromItsStartToItsCancellation) {
    Post(0x80A, VirtualDisk(), command);
    Post(0x811, Disk(), command);
    EXPECT_EQ(VirtualDisk()[SSPROP_PROGRESS_U32], 0);
    EXPECT_EQ(Disk()[SSPROP_PROGRESS_U32], 0);
    Post(0x813, VirtualDisk(), command);
    Post(0x81A, Disk(), command);
    EXPECT_THAT(VirtualDisk(), Lacks({SSPROP_PROGRESS_U32}));
    EXPECT_THAT(Disk(), Lacks({SSPROP_PROGRESS_U32}));

    // Without an object, the readers are told to look for it.
    u32 state = 0;
    // An event without an object names no controller and falls to number 0, so this hook sits
    // there and not on the second controller.
    rig.controller(0).Before({}, [&](const RecordedRequest&) { state = sasmok::cache->init; });
    Post(0x80A, {}, command);
    EXPECT_EQ(state, 0x8u);
    EXPECT_EQ(sasmok::cache->init, 0u);
}

TEST_F(Methods, AnswersTravelWithTheCompletion) {
    const Set bare{{SSPROP_GLOBAL_CONTROLLERNUM_U32, 1}, {SSPROP_LAST_ERROR_STATUS_U32, 0}};
    const Set answer = bare.With({{SSPROP_LOGICAL_DRIVE_NUMBER_U32, 4}});
    struct Case {
        u32 number;
        Set object;
        u32 type;
        Set payload;
    };
    // 0xBF7 completes under its own number, 3063, and the others under 3071. The rows for 0xBF2
    // and 0x987 expect the object they were given not to come back as a payload.
    const Case cases[] = {
        {0xBF1, bare, 3071, bare},     {0xBF0, {}, 3071, {}},     {0xBF7, answer, 3063, answer},
        {0x805, answer, 3071, answer}, {0xBF2, answer, 3071, {}}, {0x987, bare, 3071, {}},
    };
    for (const Case& c : cases) {
        Outdate();
        const std::vector<Notification> sent = Post(c.number, c.object, command);
        ASSERT_EQ(sent.size(), 1u) << c.number;
        EXPECT_EQ(sent[0].type, c.type) << c.number;
        EXPECT_EQ(sent[0].payload, c.payload) << c.number;
    }
    // Outdate ran in each round, so this speaks for the last case, 0x987. Its object has no type,
    // only the controller number and an error status, and that was enough to start the walks.
    EXPECT_EQ(Refreshed(), "bcdv");  // the bare result still named the controller
    EXPECT_THAT(Post(0xBF1, answer, {}), IsEmpty());
}

TEST_F(Methods, DeletesAndCreatesAreGivenTimeBeforeTheRediscovery) {
    std::optional<Duration> firstRequest;
    rig.controller(1).Before({}, [&](const RecordedRequest&) {
        if (!firstRequest) firstRequest = Uptime();
    });
    const auto pauseOf = [&](u32 number) {
        const Duration posted = Uptime();
        firstRequest.reset();
        Post(number, Controller(), command);
        return firstRequest.value() - posted;
    };
    EXPECT_EQ(pauseOf(0x806), 2s);
    EXPECT_EQ(pauseOf(0x805), 0s);
    // The same event that went ahead at once waits 5 s when teb is set; 0x806 waited 2 s without
    // it.
    sasmok::cache->teb = 1;
    EXPECT_EQ(pauseOf(0x805), 5s);
}

TEST_F(Methods, ThresholdAndPolicyAlertsHaveNoObject) {
    const Set thresholds{{SSPROP_RRWE_THRESHOLD_SASSATA_U32, -1},
                         {SSPROP_RRWE_THRESHOLD_PCIE_U32, 20},
                         {SSPROP_AVAILSPARE_WARNING_THRESHOLD_U32, 0xFFFFFFFF},
                         {SSPROP_AVAILSPARE_CRITICAL_THRESHOLD_U32, 5}};
    // The first threshold is printed as signed, hence -1. 0xFFFFFFFF is 4294967295, of which the
    // text keeps the first seven digits; it is not a division, since 5 stays 5.
    const std::pair<u32, std::string> texts[] = {
        {0x990, "-1"}, {0x991, "20"}, {0x994, "4294967"}, {0x99B, "5"}};
    for (const auto& [number, text] : texts) {
        EXPECT_THAT(Post(number, {}, thresholds),
                    ElementsAre(Alert(number, {}, {text}), Completion(0)));
    }
    EXPECT_THAT(Post(0x990, {}, {}), ElementsAre(Alert(0x990, {}, {"0"})));

    sasmok::cache->policy.Set({.EnableGHSPolicy = true, .ghscnt = 1, .ghswarnlevel = 2});
    // With the policy set, 0x8EF brings out alert 0x950 ahead of its own, which carries no keys.
    const std::vector<Notification> sent = Post(0x8EF, Controller(), command);
    ASSERT_THAT(sent, ElementsAre(Alert(0x950), Alert(0x8EF, {}, {}), Completion(0)));
    EXPECT_FALSE(sent[1].keys);
}

TEST_F(Methods, AnUncertifiedDiskIsAlertedOnlyWhenTheAdministratorAsks) {
    EXPECT_THAT(Post(0x937, Disk(), {}), IsEmpty());
    rig.SetSetting("general", "NonZarnCertifiedFlag", "no");
    EXPECT_THAT(Post(0x937, Disk(), {}), IsEmpty());
    rig.SetSetting("general", "NonZarnCertifiedFlag", "yes");
    EXPECT_THAT(Post(0x937, Disk(), {}), ElementsAre(Alert(0x937)));
}

TEST_F(Methods, AStartedPatrolReadShowsOnTheController) {
    const Set before = Controller();
    // The type needs its namespace here because the fixture's method Controller hides the name.
    rig.controller(1).Change(
        [](standin::Controller& model) { model.patrolRead.status.state = MR_PR_STATE_ACTIVE; });
    EXPECT_THAT(Post(0x8C2, before, command), ElementsAre(Completion(0)));
    EXPECT_NE(Controller()[SSPROP_PATROL_READ_STATE_U32], before[SSPROP_PATROL_READ_STATE_U32]);
}

TEST_F(Methods, AnAlertGoesToItsObjectOrNowhere) {
    struct Case {
        Set object;
        std::vector<PropertyId> needed;
    };
    const Case cases[] = {
        {Controller(), {SSPROP_OBJECT_TYPE_U32, SSPROP_CONTROLLERNUM_U32}},
        {rig.Battery(1), {}},
        {rig.Channel(1, 0), {SSPROP_CHANNEL_U32}},
        {Disk(), {SSPROP_SLOT_U32, SSPROP_CHANNEL_U32, SSPROP_DEVICEID_U32}},
        {rig.Objects(SS_OBJ_ENCLOSURE).at(0),
         {SSPROP_ENCLOSUREID_U32, SSPROP_CHANNEL_U32, SSPROP_DEVICEID_U32}},
        {VirtualDisk(), {SSPROP_LOGICAL_DRIVE_NUMBER_U32}},
        {VirtualDisk().With({{SSPROP_OBJECT_TYPE_U32, 0x31A}}), {SSPROP_LOGICAL_DRIVE_NUMBER_U32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        Set keys{{SSPROP_OBJECT_TYPE_U32, c.object[SSPROP_OBJECT_TYPE_U32]}};
        // The nexus list holds property ids. Looking each of them up in the object gives the keys
        // the alert must carry, next to the object type.
        for (const u32 key : c.object.Numbers(SSPROP_NEXUS_LIST_U32)) keys.Put(key, c.object[key]);
        EXPECT_THAT(Post(0x8D9, c.object, {}), ElementsAre(Alert(0x8D9, keys, {})));
        for (const PropertyId id : c.needed) {
            // Without a property it needs, the alert is dropped rather than sent with partial
            // keys. The command is passed here so that the completion proves the event was handled
            // all the same.
            EXPECT_THAT(Post(0x8D9, c.object.Without({id}), command), ElementsAre(Completion(0)));
        }
    }
    const Set tape = Disk().With({{SSPROP_OBJECT_TYPE_U32, SS_OBJ_TAPE}});
    EXPECT_THAT(Post(0x8D9, tape, command), ElementsAre(Completion(0)));
    EXPECT_THAT(Post(0x953, VirtualDisk(), {}), ElementsAre(Alert(0x953, {}, {"(Unknown)"})));
}

TEST_F(Methods, ADiskWithoutEnclosureIsDirectlyAttachedWhereThatCanBe) {
    // Device 99 matches none of the machine's three disks, so no published disk can supply the
    // missing enclosure id.
    const Set disk = Disk().Without({SSPROP_ENCLOSUREID_U32}).With({{SSPROP_DEVICEID_U32, 99}});
    EXPECT_THAT(Post(0x8CB, disk, {}),
                ElementsAre(Alert(0x8CB, {{SSPROP_NEXUS_LIST_U32, DIRECT_DEVICE_KEYS}})));
    // The planted model is one on which a disk cannot be attached directly, so the same disk now
    // gets no alert.
    rig.Plant(SS_OBJ_CONTROLLER, Controller().With({{SSPROP_CONTROLLER_MODEL_U32, 0x1F46}}));
    EXPECT_THAT(Post(0x8CB, disk, {}), IsEmpty());
}

TEST_F(Methods, ADiskConvertedToRaidMayRepeatItsHealthAlert) {
    EXPECT_THAT(Post(0x82E, Disk(), {}), ElementsAre(Alert(0x82E)));
    EXPECT_THAT(Post(0x82E, Disk(), {}), IsEmpty());
    Post(0x97A, Disk(), command);
    EXPECT_THAT(Post(0x82E, Disk(), {}), ElementsAre(Alert(0x82E)));
}

TEST_F(Methods, AFailedRediscoveryOrAlertCostsNeitherTheOtherNorTheCompletion) {
    const Set controller = Controller();
    // The first failed allocation falls into the rediscovery, because 0x942 sends its alert after
    // it. The controller was fetched beforehand, and the state bits must be cleared even though
    // the walk failed.
    FailCall(HostCall::SetAlloc, 1);
    EXPECT_THAT(Post(0x942, controller, command), ElementsAre(Alert(0x942), Completion(0)));
    EXPECT_TRUE(rig.Logged("out of memory"));
    EXPECT_EQ(sasmok::cache->init, 0u);

    Outdate();
    // 0x8BD alerts before it rediscovers, so the same fault now costs the alert, while the walk
    // and the completion still take place.
    FailCall(HostCall::SetAlloc, 1);
    EXPECT_THAT(Post(0x8BD, controller, command), ElementsAre(Completion(0)));
    EXPECT_EQ(Refreshed(), "bcdv");
}

TEST_F(Methods, ABriefLackOfMemoryCostsTheCompletionNothing) {
    const Set answer{{SSPROP_SLOT_U32, 1}};
    const std::pair<HostCall, u32> allocations[] = {{HostCall::SetAlloc, 0},
                                                    {HostCall::SetAdd, 0},
                                                    {HostCall::SetAdd, 1},
                                                    {HostCall::SetAdd, 2},
                                                    {HostCall::SetAdd, 3}};
    for (const auto& [call, skip] : allocations) {
        ClearFaults();
        // Lets skip calls through and fails the next four, so the fifth attempt at the same step
        // succeeds. The count of four faults at the end shows that the step really was tried
        // again.
        FailCall(call, 4, skip);
        const std::vector<Notification> sent = Post(0xBF1, answer, command);
        ASSERT_THAT(sent, ElementsAre(Completion(0))) << skip;
        EXPECT_EQ(sent[0].command, command);
        EXPECT_EQ(sent[0].payload, answer);
        EXPECT_EQ(FaultsInjected(), 4u);
    }
}

TEST_F(Methods, ALastingOneNeverLeavesHalfACompletionOrAnEmptySuccess) {
    const Set answer{{SSPROP_SLOT_U32, 1}};
    for (u32 skip = 0; skip < 4; ++skip) {  // its type, its command, its answer, its status
        // A step that keeps failing leaves nothing sent at all, rather than a completion that
        // lacks its command or status.
        FailCall(HostCall::SetAdd, ALWAYS, skip);
        EXPECT_THAT(Post(0xBF1, answer, command), IsEmpty());
    }
    // Skipping two calls reaches the answer, and five failures use up its attempts. The completion
    // then goes out without it, and SS_STATUS_NO_MEMORY replaces the success that would have come
    // with an empty payload. A status that already tells of a failure, such as the 7 below, is
    // kept.
    FailCall(HostCall::SetAdd, 5, 2);
    EXPECT_THAT(Post(0xBF1, answer, command), ElementsAre(Completion(SS_STATUS_NO_MEMORY)));
    FailCall(HostCall::SetAdd, 5, 2);
    EXPECT_THAT(Post(0xBF1, answer, command, 7), ElementsAre(Completion(7)));
}

sasmok::OwnedAnswer AnswerWithListedDisks() {
    // Building the answer allocates sets too. With the faults paused, those armed by the test are
    // left for the code that sends it.
    const FaultsPaused paused;
    std::vector<sasmok::Result> results(1);
    results[0].disks.push_back(sasmok::NewSet());
    results[0].spares.push_back(sasmok::NewSet());
    return sasmok::NewAnswer(std::move(results));
}

TEST_F(Methods, AnAnswerThatDoesNotReachTheHostTakesItsListedDisksWithIt) {
    const long before = Alive(Resource::Set);
    // Posts an answer whose result lists two more sets, one disk and one spare. Forget lets go of
    // the notifications the rig still holds, so sets counted beyond the starting number were left
    // behind by the event.
    const auto setsLeftBy = [&](const Set& cmdsdo) {
        sasmok::AenMethodSubmit(0xBF1, 0, AnswerWithListedDisks().release(), Give(cmdsdo));
        rig.WaitUntilIdle();
        rig.Forget();
        return Alive(Resource::Set) - before;
    };
    EXPECT_EQ(setsLeftBy(command), 0);
    EXPECT_EQ(setsLeftBy({}), 0);
    for (u32 skip = 0; skip < 4; ++skip) {  // its type, its command, its answer, its status
        FailCall(HostCall::SetAdd, 5, skip);
        EXPECT_EQ(setsLeftBy(command), 0) << skip;
    }

    // As when the stop frees the packets that still wait.
    sasmok::HostNew<sasmok::_AEN_METHOD>(0xBF1u, 0u, AnswerWithListedDisks()).reset();
    EXPECT_EQ(Alive(Resource::Set), before);
}

TEST_F(Methods, AnotherThreadsWalkNeverSeesTheirStateBits) {
    // Holding the mutex stands in for a walk on another thread. The event is submitted directly
    // because Post would wait for a worker that cannot go on. The log line waited for below names
    // 0x86D as 2157, so by then the event is being handled, and its state bit must wait for the
    // mutex.
    std::unique_lock walking(sasmok::cache->discoveryMutex);
    ASSERT_EQ(sasmok::AenMethodSubmit(0x86D, 0, Give(Controller()), nullptr), 0);
    while (!rig.Logged("SASMOK:ProcessMethodEvent: method 2157")) std::this_thread::yield();
    for (int i = 0; i < 1000; ++i) {
        std::this_thread::yield();
        ASSERT_EQ(sasmok::cache->init, 0u);
    }
    // The mutex must be released before the wait, or the event could never finish.
    walking.unlock();
    rig.WaitUntilIdle();
}

}  // namespace
}  // namespace standin
