/*
 * Feeds logical drive events into sasmok::ProcessSlEventLocaleLd and checks the alerts, the order
 * of the rediscovery walks, the progress shown by the stored drive and the drives left in the
 * store. Most tests work on target id 1 of two mirrors, so that code which falls back to 0 is
 * noticed. The expected sequence is walk first, then alerts, then the progress; a hook on the
 * requests proves the first step. Changes made to the controller and to the store are kept apart
 * on purpose, as the events are about bringing the two together.
 */
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "sasmok/events/sasaen.h"
#include "sasmok/sasmok.h"
#include "standin/controllers/model/logical_drive_changes.h"
#include "tests/support/internals_test.h"

namespace standin {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

// Target ids 0 and 1, on disks 0-1 and 2-3.
constexpr char kTwoMirrors[] = R"({"controllers": [{
    "enclosures": [{"drives": [{"count": 5}]}],
    "virtualDisks": [{"level": "RAID1", "members": [0, 1]},
                     {"level": "RAID1", "members": [2, 3]}]}]})";

// The walks that a translation ran, in order, told from the requests that open each.
std::vector<std::string> Walks(const std::vector<RecordedRequest>& requests) {
    // The bound is checked here so that a caller can ask about the request after the last one.
    const auto is = [&](size_t i, RequestKind kind) {
        return i < requests.size() && requests[i].kind == kind;
    };
    std::vector<std::string> walks;
    for (size_t i = 0; i < requests.size(); ++i) {
        // Returns at once and drops the walks found before it, so a controller walk is told as
        // that one entry.
        if (is(i, SL_GET_CTRL_LIST)) return {"controller"};  // it reads all the others too
        if (is(i, SL_GET_DRIVER_VER)) walks.emplace_back("object");
        // Both walks open with the distribution; a list request directly after it marks the walk
        // over the virtual disks, and anything else the walk of a single one.
        if (is(i, SL_LD_DISTRIBUTION)) walks.emplace_back(is(i + 1, SL_GET_LD_LIST) ? "vds" : "vd");
        if (is(i, SL_GET_PD_LIST)) walks.emplace_back("disks");
    }
    return walks;
}

class LdEvents : public InternalsTest {
  protected:
    void SetUp() override {
        ASSERT_EQ(Boot(kTwoMirrors), 0u);
        rig.Forget();
    }

    // With argument type MR_EVT_ARGS_LD the drive sits at the start of the arguments. The tests
    // that pass another type either fill in the matching fields themselves or want the drive not
    // to be found.
    SL_EVENT_DETAIL_T Event(u32 code, u8 argType = MR_EVT_ARGS_LD, u16 targetId = 1) const {
        SL_EVENT_DETAIL_T event{};
        event.ctrlId = rig.controller(0).id();
        event.evtDetail.code = code;
        event.evtDetail.cl.locale = MR_EVT_LOCALE_LD;
        event.evtDetail.argType = argType;
        event.evtDetail.args.ld.targetId = targetId;
        return event;
    }

    // Translates, and notes how many alerts had gone out when the first request was sent.
    void Translate(const SL_EVENT_DETAIL_T& event) {
        alertsBeforeFirstRequest.reset();
        BeforeRequest({}, [this](const RecordedRequest&) {
            // Kept from the first request only, so that a 0 says that no alert went ahead of the
            // walk.
            if (!alertsBeforeFirstRequest) alertsBeforeFirstRequest = rig.Notifications().size();
        });
        sasmok::ProcessSlEventLocaleLd(event);
        ClearInterference();
        rig.WaitUntilIdle();
    }

    void PlantProgress(u32 targetId, u32 percent) {
        // Built from the drive as it is stored, so that planting changes the progress and leaves
        // its other properties as they were.
        rig.Plant(SS_OBJ_VIRTUAL_DISK,
                  rig.VirtualDisk(0, targetId).With({{SSPROP_PROGRESS_U32, percent}}));
    }

    // An empty result means that the drive shows no progress, which is not the same as 0, the
    // value of a task that has just started.
    std::optional<u32> ProgressOf(u32 targetId) {
        return rig.VirtualDisk(0, targetId).U32(SSPROP_PROGRESS_U32);
    }

    // Takes the drive from the controller alone. The store keeps it until an event is translated,
    // which is the situation that a real deletion event meets.
    void RemoveFromController(u8 targetId) {
        rig.controller(0).Change([&](Controller& c) { DeleteLogicalDrive(c, targetId); });
    }

    std::optional<size_t> alertsBeforeFirstRequest;
};

const Set kDriveOne{{SSPROP_OBJECT_TYPE_U32, SS_OBJ_VIRTUAL_DISK},
                    {SSPROP_LOGICAL_DRIVE_NUMBER_U32, 1}};

// How the progress that the drive showed (40 per cent) ends up.
constexpr std::optional<u32> kKept = 40;
constexpr std::optional<u32> kStarted = 0;
constexpr std::optional<u32> kEnded = std::nullopt;

// One event code with its alerts in the order of sending, the progress it must leave and the walks
// it must run.
struct Row {
    u32 code;
    std::vector<u32> alerts;
    std::optional<u32> progress;
    std::vector<std::string> walks;
};

const std::vector<std::string> kController{"controller"};
// The order inside these lists counts too: the controller object is refreshed before the virtual
// disks, and those before the disks.
const std::vector<std::string> kObjectVds{"object", "vds"};
const std::vector<std::string> kObjectVdsDisks{"object", "vds", "disks"};

// Progress and alerts are independent of each other. MR_EVT_LD_OPTIMAL sends nothing but still
// removes the progress, while MR_EVT_LD_CREATED sends 0x805 and keeps it. MR_EVT_LD_RECON_DONE is
// the one row with two alerts, 0x82A before 0x807.
const Row kRows[] = {
    {MR_EVT_LD_BGI_ABORTED, {0x850}, kEnded, kObjectVds},
    {MR_EVT_LD_BGI_CORRECTED_MEDIUM_ERROR, {0x8E8}, kEnded, kController},
    {MR_EVT_LD_CC_CORRECTED_MEDIUM_ERROR, {0x8E8}, kEnded, kController},
    {MR_EVT_LD_BGI_DONE, {0x852}, kEnded, kObjectVdsDisks},
    {MR_EVT_LD_BGI_DONE_ERRORS, {0x924}, kEnded, kController},
    {MR_EVT_LD_BGI_DOUBLE_MEDIUM_ERRORS, {0x851}, kEnded, kController},
    {MR_EVT_LD_BGI_FAILED, {0x851}, kEnded, kController},
    {MR_EVT_LD_BGI_START, {0x84F}, kStarted, kObjectVdsDisks},
    {MR_EVT_LD_CACHE_POLICY_CHANGE, {0x897}, kKept, kObjectVdsDisks},
    {MR_EVT_LD_CC_ABORTED, {0x813}, kEnded, kObjectVdsDisks},
    {MR_EVT_LD_CC_DONE, {0x825}, kEnded, kObjectVdsDisks},
    {MR_EVT_LD_CC_DONE_INCON, {0x925}, kEnded, kObjectVdsDisks},
    {MR_EVT_LD_CC_DOUBLE_MEDIUM_ERRORS, {0x95C}, kEnded, kController},
    {MR_EVT_LD_CC_FAILED, {0x81C}, kEnded, kController},
    {MR_EVT_LD_CC_FAILED_UNCOR, {0x95D}, kEnded, kController},
    {MR_EVT_LD_CC_INCONSISTENT_PARITY, {0x926}, kEnded, {}},
    {MR_EVT_LD_CC_INCONSISTENT_PARITY_LOGGING_DISABLED, {0x927}, kEnded, {}},
    {MR_EVT_LD_CC_START, {0x80A}, kStarted, kObjectVdsDisks},
    {MR_EVT_LD_INIT_ABORTED, {0x816}, kEnded, kObjectVdsDisks},
    {MR_EVT_LD_INIT_FAILED, {0x81F}, kEnded, {"object", "vd"}},
    {MR_EVT_LD_INIT_START_FAST, {0x80D}, kStarted, {}},
    {MR_EVT_LD_INIT_START_FULL, {0x80D}, kStarted, {}},
    {MR_EVT_LD_INIT_SUCCESSFUL, {0x828}, kEnded, {}},
    {MR_EVT_LD_RECON_DONE, {0x82A, 0x807}, kEnded, kObjectVdsDisks},
    {MR_EVT_LD_RECON_DONE_ERRORS, {0x821}, kEnded, {}},
    {MR_EVT_LD_RECON_DOUBLE_MEDIUM_ERRORS, {0x821}, kEnded, {}},
    {MR_EVT_LD_RECON_RESUME_FAILED, {0x821}, kEnded, {}},
    {MR_EVT_LD_RECON_RESUME, {0x891}, kStarted, kController},
    {MR_EVT_LD_RECON_START, {0x80F}, kStarted, {}},
    {MR_EVT_LD_CREATED, {0x805}, kKept, kController},
    {MR_EVT_LD_INCONSISTENT_DUE_AT_STARTUP, {0x8E9}, kEnded, {}},
    {MR_EVT_LD_CC_OWNERSHIP_LOSS_ABORT, {0x904}, kEnded, kController},
    {MR_EVT_LD_BGI_OWNERSHIP_LOSS_ABORT, {0x90D}, kEnded, kController},
    {MR_EVT_LD_OPTIMAL, {}, kEnded, kController},
    {MR_EVT_LD_PARTIALLY_DEGRADED, {}, kKept, {}},
    {MR_EVT_LD_DEGRADED, {}, kKept, {}},
    {MR_EVT_LD_OFFLINE, {}, kKept, {}},
    {MR_EVT_LD_LOG_MEDIUM_ERROR, {0x953}, kEnded, {}},
    {MR_EVT_LD_CACHE_DISCARDED, {0x8D1}, kEnded, kController},
    {MR_EVT_LD_SECURED, {0x959}, kKept, {}},
    {MR_EVT_LD_CACHE_PINNED, {0x8D2}, kKept, kController},
    {MR_EVT_LD_CACHE_DESTAGED, {0x94D}, kKept, kController},
    {MR_EVT_LD_BBM_LOG_CLEARED, {0x955}, kKept, kObjectVds},
    {MR_EVT_LD_SECURE_FAILED, {0x99F}, kEnded, {}},
    {MR_EVT_LD_NOT_READY, {0x964}, kEnded, {}},
    {MR_EVT_LD_IS_READY, {0x963}, kEnded, kObjectVds},
    {MR_EVT_LD_SSC_SIZE_CHANGED, {0x96C}, kEnded, {}},
    {MR_EVT_LD_STATE_CHANGE, {}, kEnded, kController},  // not a valid state change
    {MR_EVT_LD_PROP_CHANGE, {0x8DA}, kKept, kObjectVdsDisks},
    {MR_EVT_PD_INSERTED, {0x8DA}, kKept, {}},
};

TEST_F(LdEvents, EachEventRediscoversThenAlertsTheDriveThenSetsItsProgress) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.code);
        // Planted again for each row, because the row before may have removed it. The value 40 is
        // neither 0 nor absent, so the three possible outcomes can be told apart.
        PlantProgress(1, 40);
        rig.Forget();
        Translate(Event(row.code));

        std::vector<NotificationMatcher> alerts;
        // No texts are given, which leaves them unchecked: the bad block alert 0x953 passes here
        // although it carries "(Unknown)". The texts have their own test below.
        for (const u32 alert : row.alerts) alerts.push_back(Alert(alert, kDriveOne));
        EXPECT_THAT(rig.Notifications(), ElementsAreArray(alerts));
        EXPECT_THAT(Walks(rig.Requests()), ElementsAreArray(row.walks));
        if (!row.walks.empty()) {
            EXPECT_EQ(alertsBeforeFirstRequest, 0u);
        }
        EXPECT_EQ(ProgressOf(1), row.progress);
        // The other drive must stay without progress, which shows that the value went to the drive
        // that the event names.
        EXPECT_EQ(ProgressOf(0), std::nullopt);
    }
}

TEST_F(LdEvents, ProgressEventsSetTheirValueAndTheFinishedOneRemovesIt) {
    for (const u32 code : {MR_EVT_LD_BGI_PROGRESS, MR_EVT_LD_CC_PROGRESS, MR_EVT_LD_INIT_PROGRESS,
                           MR_EVT_LD_RECON_PROGRESS}) {
        SCOPED_TRACE(code);
        SL_EVENT_DETAIL_T event = Event(code, MR_EVT_ARGS_LD_PROG);
        // Progress is a fraction of 0xFFFF: 0x8000 is 32768 of 65535, which gives 50 per cent.
        event.evtDetail.args.ldProg.prog.progress = 0x8000;
        Translate(event);
        EXPECT_EQ(ProgressOf(1), 50u);

        // The full value must take the progress away instead of showing 100.
        event.evtDetail.args.ldProg.prog.progress = 0xFFFF;
        Translate(event);
        EXPECT_EQ(ProgressOf(1), std::nullopt);
        EXPECT_THAT(rig.Notifications(), IsEmpty());
        // Progress events come often during a task, and they change the stored value without an
        // alert or a request.
        EXPECT_THAT(rig.Requests(), IsEmpty());
    }
}

TEST_F(LdEvents, TheDriveIsFoundWhereverItsArgumentPutsIt) {
    struct Case {
        u8 argType;
        // In bytes from the start of the arguments: a block address or strip of 8 bytes moves the
        // drive to 8, for instance.
        size_t offset;  // of the drive in the arguments
    };
    for (const Case c :
         {Case{MR_EVT_ARGS_LD, 0}, Case{MR_EVT_ARGS_LD_COUNT, 0}, Case{MR_EVT_ARGS_LD_PROG, 0},
          Case{MR_EVT_ARGS_LD_STATE, 0}, Case{MR_EVT_ARGS_LD_PROP, 0}, Case{MR_EVT_ARGS_NONE, 8},
          Case{MR_EVT_ARGS_LD_LBA, 8}, Case{MR_EVT_ARGS_LD_STRIP, 8},
          Case{MR_EVT_ARGS_LD_LBA_PD_LBA, 16}, Case{MR_EVT_ARGS_PD_LBA_LD, 12}}) {
        SCOPED_TRACE(static_cast<int>(c.argType));
        // The event starts with target id 0 and only the bytes at the offset say 1, so looking in
        // the wrong place finds drive 0 and fails.
        SL_EVENT_DETAIL_T event = Event(MR_EVT_LD_INIT_START_FAST, c.argType, 0);
        const u16 targetId = 1;
        std::memcpy(&event.evtDetail.args.bytes[c.offset], &targetId, sizeof targetId);
        Translate(event);
        EXPECT_THAT(rig.TakeNotifications(), ElementsAre(Alert(0x80D, kDriveOne)));
        EXPECT_EQ(ProgressOf(1), 0u);
        // Puts a value other than 0 back, so that the next case has to set the 0 itself.
        PlantProgress(1, 40);
    }
}

TEST_F(LdEvents, AnArgumentThatNamesNoDriveSendsNothingButStillRediscovers) {
    PlantProgress(1, 40);
    // The walks do not need the drive, so they run as usual, while the alert and the end of the
    // progress, which do need it, are left out.
    Translate(Event(MR_EVT_LD_CC_DONE, MR_EVT_ARGS_LD_OWNER));
    EXPECT_THAT(rig.Notifications(), IsEmpty());
    EXPECT_EQ(ProgressOf(1), 40u);
    EXPECT_THAT(Walks(rig.Requests()), ElementsAreArray(kObjectVdsDisks));
}

TEST_F(LdEvents, ADegradedMirrorLosesRedundancyAfterTheRediscovery) {
    PlantProgress(1, 40);
    SL_EVENT_DETAIL_T event = Event(MR_EVT_LD_STATE_CHANGE, MR_EVT_ARGS_LD_STATE);
    // The states say what happened, not the code alone: with the plain argument in the table the
    // same code sends no alert.
    event.evtDetail.args.ldState.prevState = MR_LD_STATE_OPTIMAL;
    event.evtDetail.args.ldState.newState = MR_LD_STATE_DEGRADED;
    Translate(event);
    // Two alerts for one change, the new state first and the lost redundancy second.
    EXPECT_THAT(rig.Notifications(), ElementsAre(Alert(0x84B, kDriveOne), Alert(0x809, kDriveOne)));
    EXPECT_EQ(alertsBeforeFirstRequest, 0u);
    EXPECT_THAT(Walks(rig.Requests()), ElementsAreArray(kController));
    EXPECT_EQ(ProgressOf(1), std::nullopt);
}

TEST_F(LdEvents, TextsGoWithTheFirmwaresDescriptionAndTheUnknownBadBlocks) {
    SL_EVENT_DETAIL_T event = Event(MR_EVT_PD_INSERTED);
    // The field is filled before the short text is copied in, so reading past the terminator would
    // bring x characters into the alert.
    std::memset(event.evtDetail.description, 'x', sizeof event.evtDetail.description);
    std::strcpy(event.evtDetail.description, "Drive 1 has no version");
    Translate(event);
    std::memset(event.evtDetail.description, 'w', sizeof event.evtDetail.description);
    Translate(event);  // a full field has no terminator
    Translate(Event(MR_EVT_LD_LOG_MEDIUM_ERROR));
    Translate(Event(MR_EVT_LD_SECURED));
    // The third alert has a text of its own, since the event does not tell which blocks are bad,
    // and the fourth must have none.
    EXPECT_THAT(rig.Notifications(),
                ElementsAre(Alert(0x8DA, kDriveOne, {"Drive 1 has no version"}),
                            Alert(0x8DA, kDriveOne, {std::string(128, 'w')}),
                            Alert(0x953, kDriveOne, {"(Unknown)"}), Alert(0x959, kDriveOne, {})));
}

SL_EVENT_DETAIL_T WithProperties(SL_EVENT_DETAIL_T event, const char* newName, u8 newCache,
                                 u8 newDiskCache) {
    auto& change = event.evtDetail.args.ldProp;
    std::strcpy(change.prevProp.name, "data");
    change.prevProp.defaultCachePolicy = MR_LD_CACHE_WRITE_BACK | MR_LD_CACHE_READ_AHEAD;
    change.prevProp.diskCachePolicy = 1;
    // The new properties start as a copy of the old ones, so only the three that the caller passes
    // can differ.
    change.newProp = change.prevProp;
    // Without this, bytes of the old name could stay behind the terminator of a shorter new one.
    std::memset(change.newProp.name, 0, sizeof change.newProp.name);
    std::strcpy(change.newProp.name, newName);
    change.newProp.defaultCachePolicy = newCache;
    change.newProp.diskCachePolicy = newDiskCache;
    return event;
}

TEST_F(LdEvents, ChangedPropertiesSayWhatChanged) {
    const SL_EVENT_DETAIL_T event = Event(MR_EVT_LD_PROP_CHANGE, MR_EVT_ARGS_LD_PROP);
    constexpr u8 kBefore = MR_LD_CACHE_WRITE_BACK | MR_LD_CACHE_READ_AHEAD;
    struct Case {
        const char* name;
        u8 cache;
        u8 diskCache;
        std::vector<u32> alerts;
        std::vector<std::string> walks;
    };
    // The two cases that change the write policy run the virtual disk and disk walks a second
    // time; a change of the disk cache alone does not.
    const std::vector<std::string> twice{"object", "vds", "disks", "vds", "disks"};
    // A new name wins: the first case also changes both caches but gives only 0x8DA. Otherwise a
    // read change gives 0x892, a write change 0x846 and a disk cache change 0x897, in that order.
    // Where nothing compared has changed, as in the third case, 0x897 is sent as well.
    const Case cases[] = {
        {"renamed", MR_LD_CACHE_READ_ADAPTIVE, 2, {0x8DA}, kObjectVdsDisks},
        {"data", kBefore, 2, {0x897}, kObjectVdsDisks},
        {"data", kBefore, 1, {0x897}, kObjectVdsDisks},
        {"data",
         MR_LD_CACHE_READ_ADAPTIVE | MR_LD_CACHE_WRITE_BACK_WITHOUT_BATTERY |
             MR_LD_CACHE_WRITE_BACK,
         2,
         {0x892, 0x846, 0x897},
         twice},
        {"data", MR_LD_CACHE_READ_AHEAD, 1, {0x846}, twice},
        {"data", kBefore | 0x02, 1, {0x897}, kObjectVdsDisks},  // write adaptive is not compared
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alerts.front());
        Translate(WithProperties(event, c.name, c.cache, c.diskCache));
        std::vector<NotificationMatcher> alerts;
        for (const u32 alert : c.alerts) alerts.push_back(Alert(alert, kDriveOne, {}));
        EXPECT_THAT(rig.Notifications(), ElementsAreArray(alerts));
        EXPECT_THAT(Walks(rig.Requests()), ElementsAreArray(c.walks));
        rig.Forget();
    }
}

TEST_F(LdEvents, ACacheDriveNoteIsTakenByTheNextCreationOrDeletion) {
    // The note is a single flag, so it covers one event: the first creation is told as 0x96D and
    // the second as an ordinary 0x805.
    sasmok::cache->isSSC = 1;
    Translate(Event(MR_EVT_LD_CREATED));
    Translate(Event(MR_EVT_LD_CREATED));
    EXPECT_THAT(rig.TakeNotifications(), ElementsAre(Alert(0x96D), Alert(0x805)));

    RemoveFromController(1);
    sasmok::cache->isSSC = 1;
    Translate(Event(MR_EVT_LD_DELETED));
    EXPECT_EQ(sasmok::cache->isSSC, 0u);
    EXPECT_FALSE(rig.VirtualDisk(0, 1));
    // The deleted cache's size change is old news; the next one is not.
    Translate(Event(MR_EVT_LD_SSC_SIZE_CHANGED, MR_EVT_ARGS_LD, 0));
    // The first size change was swallowed after the deletion, so this progress shows that the
    // second one is handled in full: it alerts and removes the 40.
    PlantProgress(0, 40);
    Translate(Event(MR_EVT_LD_SSC_SIZE_CHANGED, MR_EVT_ARGS_LD, 0));
    EXPECT_THAT(
        rig.Notifications(),
        ElementsAre(Alert(0x96E, kDriveOne), Alert(0x96C, {{SSPROP_LOGICAL_DRIVE_NUMBER_U32, 0}})));
    EXPECT_EQ(ProgressOf(0), std::nullopt);
}

TEST_F(LdEvents, ADeletedCacheDoesNotSilenceTheNextSessionsSizeChange) {
    RemoveFromController(1);
    sasmok::cache->isSSC = 1;
    Translate(Event(MR_EVT_LD_DELETED));
    // Booting starts a new session. If the wait for the deleted cache's size change outlived it,
    // the alert expected below would be swallowed.
    ASSERT_EQ(Boot(kTwoMirrors), 0u);
    Translate(Event(MR_EVT_LD_SSC_SIZE_CHANGED, MR_EVT_ARGS_LD, 0));
    EXPECT_THAT(rig.Notifications(), ElementsAre(Alert(0x96C)));
}

TEST_F(LdEvents, ADeletionTakesTheDriveAndItsRemovedMembersFromTheStore) {
    RemoveFromController(1);
    // Disk 2 is one of the two members of drive 1. Giving it this state in the store is what makes
    // the deletion take it along.
    rig.Plant(SS_OBJ_ARRAY_DISK, rig.Disk(0, 2).With({{SSPROP_STATE_U64, 0x400}}));
    rig.Forget();
    Translate(Event(MR_EVT_LD_DELETED));
    EXPECT_THAT(rig.Notifications(), ElementsAre(Alert(0x806, kDriveOne, {})));
    EXPECT_FALSE(rig.VirtualDisk(0, 1));
    EXPECT_FALSE(rig.Disk(0, 2));
    // Drive 0 and its members have no part in the event, so it must stay.
    EXPECT_TRUE(rig.VirtualDisk(0, 0));
}

TEST_F(LdEvents, ALateDeletionLeavesTheNewerDriveOfTheSameNumber) {
    // The controller has a drive 1 again by the time the event of the old one's deletion comes.
    Translate(Event(MR_EVT_LD_DELETED));
    EXPECT_THAT(rig.Notifications(), ElementsAre(Alert(0x806, kDriveOne)));
    // The alert about the deletion still goes out, but the store follows the controller, which has
    // two drives and not one.
    EXPECT_THAT(rig.VirtualDisk(0, 1), HasProperties({{SSPROP_LOGICAL_DRIVE_NUMBER_U32, 1}}));
    EXPECT_THAT(rig.Objects(SS_OBJ_VIRTUAL_DISK), testing::SizeIs(2));
}

TEST_F(LdEvents, APassThroughDiskIsDeletedAsItsOwnObject) {
    RemoveFromController(1);
    SL_EVENT_DETAIL_T event = Event(MR_EVT_LD_DELETED);
    // The flag sends the alert to an object of another type under the same number; the stored
    // virtual disk is removed all the same.
    event.evtDetail.args.ld.isEPD = 1;
    Translate(event);
    const Set passThrough{{SSPROP_OBJECT_TYPE_U32, SS_OBJ_EPD_DISK},
                          {SSPROP_LOGICAL_DRIVE_NUMBER_U32, 1}};
    EXPECT_THAT(rig.Notifications(), ElementsAre(Alert(0x806, passThrough)));
    EXPECT_FALSE(rig.VirtualDisk(0, 1));

    // Only the first alert of a list goes to the pass-through object; bad blocks name no text.
    rig.Forget();
    // The event is reused with its flag still set, but moves to drive 0, as drive 1 is gone by
    // now.
    event.evtDetail.code = MR_EVT_LD_RECON_DONE;
    event.evtDetail.args.ld.targetId = 0;
    Translate(event);
    event.evtDetail.code = MR_EVT_LD_LOG_MEDIUM_ERROR;
    Translate(event);
    const Set driveZero{{SSPROP_LOGICAL_DRIVE_NUMBER_U32, 0}};
    // Replacing the number in both sets gives the same drive 0 once as pass-through object and
    // once as virtual disk. The last alert must have no text, where an ordinary drive would get
    // "(Unknown)".
    EXPECT_THAT(rig.Notifications(), ElementsAre(Alert(0x82A, passThrough.With(driveZero)),
                                                 Alert(0x807, kDriveOne.With(driveZero)),
                                                 Alert(0x953, passThrough.With(driveZero), {})));
}

}  // namespace
}  // namespace standin
