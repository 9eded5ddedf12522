/*
 * Feeds controller events straight into sasmok::ProcessSlEventLocaleCtrl on a booted rig and
 * checks the alerts sent, the requests made to the controller and the fields of sasmok::cache that
 * an event uses up. Translate carries each event: it hooks the requests, runs the translation,
 * takes the hook out and waits until the rig is idle, so the assertions after it see settled
 * results. One table covers the plain events; separate tests cover those whose outcome hangs on
 * the event's arguments or on a cache field. Alerts and requests pile up in the rig, so a test
 * that loops must call Forget between its cases.
 */
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "sasmok/events/sasaen.h"
#include "sasmok/sasmok.h"
#include "standin/host/faults.h"
#include "tests/support/internals_test.h"

namespace standin {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

// Enclosures of device ids 32 and 33, whose enclosure ids are 1 and 2.
constexpr char kTwoEnclosures[] = R"({"controllers": [{
    "enclosures": [{"drives": [{"count": 2}]}, {"drives": [{"count": 2}]}]}]})";

// None covers both an empty record and requests without either of the kinds that WalkOf looks for,
// so on its own it does not prove that the controller was left alone.
enum class Walk { None, Controller, Object };

// Which rediscovery the requests are of.
Walk WalkOf(const std::vector<RecordedRequest>& requests) {
    if (requests.empty()) return Walk::None;
    const auto is = [](RequestKind kind) {
        return [kind](const RecordedRequest& request) { return request.kind == kind; };
    };
    // The controller list is looked for first because the wider walk must win. With the two checks
    // swapped, a record holding both kinds would be told as Object.
    if (std::ranges::any_of(requests, is(SL_GET_CTRL_LIST))) return Walk::Controller;
    return std::ranges::any_of(requests, is(SL_GET_DRIVER_VER)) ? Walk::Object : Walk::None;
}

// The type alone is enough to name the controller, since SetUp boots a machine that has just one.
const Set kController{{SSPROP_OBJECT_TYPE_U32, SS_OBJ_CONTROLLER}};

// Each test gets its own booted machine of one controller with two enclosures of two drives, and
// starts with an empty record.
class CtrlEvents : public InternalsTest {
  protected:
    void SetUp() override {
        ASSERT_EQ(Boot(kTwoEnclosures), 0u);
        // Without this, whatever the boot recorded would count towards the first event of a test.
        rig.Forget();
    }

    // The structure is zeroed first, so the arguments are 0 unless a test sets them. That is why
    // the table expects the text of option 0 for the automatic configuration event.
    SL_EVENT_DETAIL_T Event(u32 code, const char* description = "Controller note") const {
        SL_EVENT_DETAIL_T event{};
        event.ctrlId = rig.controller(0).id();
        event.evtDetail.code = code;
        event.evtDetail.cl.locale = MR_EVT_LOCALE_CTRL;
        // The text must fit the field together with its terminator, because strcpy does not look
        // at the size.
        std::strcpy(event.evtDetail.description, description);
        return event;
    }

    // Translates, and notes how many alerts had gone out when the first request was sent.
    void Translate(const SL_EVENT_DETAIL_T& event) {
        // An event that sends no request has to leave this empty; otherwise the count of the event
        // before it would pass for its own.
        alertsBeforeFirstRequest.reset();
        BeforeRequest({}, [this](const RecordedRequest&) {
            // Only the first request finds the optional empty, so the requests after it cannot
            // overwrite the count. A result of 0 means that the rediscovery began before any alert
            // had gone out.
            if (!alertsBeforeFirstRequest) alertsBeforeFirstRequest = rig.Notifications().size();
        });
        sasmok::ProcessSlEventLocaleCtrl(event);
        ClearInterference();
        // Callers read the notifications right after this returns, so what the translation set
        // going has to be finished by then.
        rig.WaitUntilIdle();
    }

    // Empty when the last event sent no request. An empty optional never equals 0u, so comparing
    // with 0u also proves that there was a request at all.
    std::optional<size_t> alertsBeforeFirstRequest;
};

// One event code with the single alert and the walk expected of it. Where described is set, the
// alert must carry the event's description as its only text; otherwise it must carry no text.
struct Row {
    u32 code;
    u32 alert;  // 0 for none
    Walk walk;
    bool described = false;
};

constexpr Walk kYes = Walk::Controller;
constexpr Walk kNo = Walk::None;

// The rows run in this order on one booted machine, so what an event leaves in the cache is still
// there for the rows below it. To read one: MR_EVT_CTRL_PR_START must send exactly one alert,
// 0x8C2, without texts, and start neither walk.
constexpr Row kRows[] = {
    {MR_EVT_CTRL_ALARM_DISABLED, 0x860, kYes},
    {MR_EVT_CTRL_ALARM_ENABLED, 0x85F, kYes},
    {MR_EVT_CTRL_BGI_RATE_CHANGED, 0x8B9, kYes},
    {MR_EVT_CTRL_CACHE_DISCARDED, 0x88A, kYes},
    {MR_EVT_CTRL_CC_RATE_CHANGED, 0x8BB, kYes},
    {MR_EVT_CTRL_FACTORY_DEFAULTS, 0x923, kYes},
    {MR_EVT_CTRL_MEM_ECC_MULTI_BIT, 0x8F1, kYes},
    {MR_EVT_CTRL_MEM_ECC_SINGLE_BIT, 0x8F2, kYes},
    {MR_EVT_CTRL_PR_DONE, 0x8C3, kYes},
    {MR_EVT_CTRL_PR_RATE_CHANGED, 0x8BA, kYes},
    {MR_EVT_CTRL_PR_START, 0x8C2, kNo},
    {MR_EVT_CTRL_REBUILD_RATE_CHANGED, 0x85E, kYes},
    {MR_EVT_CTRL_RECON_RATE_CHANGED, 0x8DB, kYes},
    {MR_EVT_CTRL_TIME_SET, 0, kNo},
    {MR_EVT_CTRL_USER_ENTERED_DEBUGGER, 0, kNo},
    {MR_EVT_CTRL_MEM_ECC_SINGLE_BIT_WARNING, 0x90F, kYes},
    {MR_EVT_CTRL_MEM_ECC_SINGLE_BIT_CRITICAL, 0x910, kYes},
    {MR_EVT_CTRL_MEM_ECC_SINGLE_BIT_DISABLED, 0x911, kYes},
    {MR_EVT_DIAG_BBU_RETENTION_TEST_STARTED_ON_PREV_BOOT, 0x90B, kNo, true},
    {MR_EVT_DIAG_BBU_RETENTION_PASSED, 0x90B, kNo, true},
    {MR_EVT_DIAG_NVRAM_RET_TEST_STARTED_ON_PREV_BOOT, 0x90B, kNo, true},
    {MR_EVT_DIAG_NVRAM_RENTION_TEST_SUCCESS, 0x90B, kNo, true},
    {MR_EVT_DIAG_SELF_CHECK_TEST_PASS, 0x90B, kNo, true},
    {MR_EVT_DIAG_SELF_CHECK_DONE, 0x90B, kNo, true},
    {MR_EVT_DIAG_DISK_TEST_CANNOT_START, 0x90B, kNo, true},
    {MR_EVT_DIAG_TIME_NOT_SUFFICIENT, 0x90B, kNo, true},
    {MR_EVT_DIAG_BAT_RETENTION_TEST_FAILED, 0x90C, kNo, true},
    {MR_EVT_DIAG_NVRAM_RENTION_TEST_FAILED, 0x90C, kNo, true},
    {MR_EVT_DIAG_SELF_CHECK_TEST_FAIL, 0x90C, kNo, true},
    {MR_EVT_NVRAM_CORRUPT, 0x917, kYes},
    {MR_EVT_NVRAM_MISMATCH, 0x918, kYes},
    {MR_EVT_CTRL_HOTPLUG_DETECTED, 0x91C, kYes},
    {MR_EVT_CTRL_CACHE_DISCARD_BY_USER, 0x938, kNo},
    {MR_EVT_CTRL_BOOT_MISSING_PDS, 0x939, kYes},
    {MR_EVT_CTRL_BOOT_LDS_MISSING, 0, kYes},
    {MR_EVT_CTRL_BOOT_CONFIG_MISSING, 0x93C, kYes},
    {MR_EVT_CTRL_PROP_CHANGED, 0, kNo},  // no power-saving change is pending
    {MR_EVT_CTRL_LOCK_KEY_CREATED, 0, kYes},
    {MR_EVT_CTRL_LOCK_KEY_BACKEDUP, 0, kYes},
    {MR_EVT_CTRL_LOCK_KEY_REKEYED, 0, kYes},
    {MR_EVT_CTRL_LOCK_KEY_DESTROYED, 0x954, kYes},
    {MR_EVT_CTRL_ESCROW_KEY_INVALID, 0x958, kYes},
    {MR_EVT_CTRL_BOOT_LDS_CACHE_PINNED, 0x8D2, kYes},
    {MR_EVT_CTRL_LDS_CACHE_DISCARDED_BY_USER, 0x8D1, kYes},
    {MR_EVT_CTRL_LOCK_KEY_FAILED, 0, kYes},
    {MR_EVT_CTRL_LOCK_KEY_BINDING_UPDATED, 0, kYes},
    {MR_EVT_CTRL_LOCK_KEY_EKM_MODE, 0, kYes},
    {MR_EVT_CTRL_LOCK_KEY_EKM_FAILURE, 0, kYes},
    {MR_EVT_CTRL_AUTO_CFG_OPTION, 0x9B4, Walk::Object},  // option 0
    {MR_EVT_CTRL_AUTO_CFG_PARAMETERS_CHANGED, 0x9B5, kNo},
    {MR_EVT_SYSTEM_SHUTDOWN_REQUIRED, 0x9AE, kNo},
    {MR_EVT_CTRL_SB_KEY_UPDATE_POWER_CYCLE, 0x9AC, kNo},
    {MR_EVT_CTRL_SB_KEY_UPDATE_COMPLETE, 0x9AD, kNo},
    {MR_EVT_CTRL_SB_SOFT_SECURE_MODE, 0x9AF, kNo},
    {MR_EVT_CTRL_FLASH_DISALLOWED_SB_KEY_CHANGE_PENDING, 0x9B0, kNo},
    {MR_EVT_CTRL_LOG_CLEARED, 0, kNo},
    {MR_EVT_BOOT, 0x8DA, kNo, true},
    {MR_EVT_LD_CC_DONE, 0x8DA, kNo, true},
};

TEST_F(CtrlEvents, EachEventRediscoversTheControllerAndThenAlertsIt) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.code);
        Translate(Event(row.code));
        if (row.alert == 0) {
            EXPECT_THAT(rig.Notifications(), IsEmpty());
        } else if (row.code == MR_EVT_CTRL_AUTO_CFG_OPTION) {
            // The text depends on the option in the arguments and not on the description, so this
            // row cannot go through the described flag.
            EXPECT_THAT(rig.Notifications(), ElementsAre(Alert(row.alert, kController, {"Off"})));
        } else {
            // The empty list is passed on purpose: it demands an alert without texts, so a
            // description that slips into a plain alert fails the row.
            const std::vector<std::string> texts = row.described
                                                       ? std::vector<std::string>{"Controller note"}
                                                       : std::vector<std::string>{};
            EXPECT_THAT(rig.Notifications(), ElementsAre(Alert(row.alert, kController, texts)));
        }
        EXPECT_EQ(WalkOf(rig.Requests()), row.walk);
        // Object walks are checked here as well as controller walks. Rows without an alert meet
        // the condition trivially, since there is nothing that could have gone out early.
        if (row.walk != kNo) {
            EXPECT_EQ(alertsBeforeFirstRequest, 0u);
        }
        // ElementsAre and IsEmpty look at the whole record, so an alert left over from one row
        // would fail the next.
        rig.Forget();
    }
}

// The text of a flash event is cut down to the part that begins at the version, so "Flash of new
// firmware image done, v2.130.4" becomes "v2.130.4". Nothing is forgotten between the two events,
// so the matcher checks both alerts and their order.
TEST_F(CtrlEvents, AFlashImageIsToldByItsVersionAndADescriptionWithoutOneStaysWhole) {
    Translate(Event(MR_EVT_CTRL_FLASH_IMAGE, "Flash of new firmware image done, v2.130.4"));
    Translate(Event(MR_EVT_CTRL_FLASH_IMAGE, "Flash of firmware done"));
    EXPECT_THAT(rig.Notifications(),
                ElementsAre(Alert(0x8DA, kController, {"v2.130.4"}),
                            Alert(0x8DA, kController, {"Flash of firmware done"})));
}

// The count goes from 2 to 1 with the first event, stays at 1 while the lock fails, drops to 0
// with the third and stays there with the fourth.
TEST_F(CtrlEvents, EachLogClearTellsAWaitingStopOnceAndTheCountNeverGoesBelowZero) {
    sasmok::cache->LogClearedCount = 2;
    Translate(Event(MR_EVT_CTRL_LOG_CLEARED));
    EXPECT_EQ(sasmok::cache->LogClearedCount, 1u);
    // With the mutex lock failing, the event must leave the count as it is instead of changing it
    // without the lock.
    FailCall(HostCall::MutexLock, 1);
    Translate(Event(MR_EVT_CTRL_LOG_CLEARED));
    EXPECT_EQ(sasmok::cache->LogClearedCount, 1u);
    Translate(Event(MR_EVT_CTRL_LOG_CLEARED));
    // One event more than the count has room for. The count must stop at 0, because an unsigned
    // value lowered further would wrap to a huge number.
    Translate(Event(MR_EVT_CTRL_LOG_CLEARED));
    EXPECT_EQ(sasmok::cache->LogClearedCount, 0u);
    EXPECT_THAT(rig.Notifications(), IsEmpty());
}

TEST_F(CtrlEvents, APendingPowerSavingChangeIsToldOnce) {
    // The pending change is nothing more than this text in the cache. The first event uses it up,
    // so the second one, with the same code, behaves like the table's row for it: no alert and no
    // walk.
    std::strcpy(sasmok::cache->pDSWstrDSWPropertiesChanges, "spin down after 30 minutes");
    Translate(Event(MR_EVT_CTRL_PROP_CHANGED));
    EXPECT_THAT(rig.Notifications(),
                ElementsAre(Alert(0x95E, kController, {"spin down after 30 minutes"})));
    EXPECT_EQ(WalkOf(rig.Requests()), Walk::Controller);
    EXPECT_EQ(alertsBeforeFirstRequest, 0u);
    rig.Forget();
    Translate(Event(MR_EVT_CTRL_PROP_CHANGED));
    EXPECT_EQ(WalkOf(rig.Requests()), Walk::None);
    EXPECT_THAT(rig.Notifications(), IsEmpty());
}

// A key event is judged by the alert code waiting in securityAlert. Creation sends and clears
// 0x967 but leaves 0x969 untouched, and rekeying clears 0x968 without sending it. The EKM mode
// event sends 0x968 or 0x966 and keeps the value.
TEST_F(CtrlEvents, KeyEventsConfirmTheSecurityTransitionThatACommandLeft) {
    struct Case {
        u32 code;
        u32 pending;
        u32 alert;  // 0 for none
        // What securityAlert must hold afterwards, with 0 meaning that the event used it up.
        u32 left;
    };
    const Case cases[] = {
        {MR_EVT_CTRL_LOCK_KEY_CREATED, 0x967, 0x967, 0},
        {MR_EVT_CTRL_LOCK_KEY_CREATED, 0x969, 0, 0x969},
        {MR_EVT_CTRL_LOCK_KEY_REKEYED, 0x968, 0, 0},
        {MR_EVT_CTRL_LOCK_KEY_REKEYED, 0x96B, 0x96B, 0},
        {MR_EVT_CTRL_LOCK_KEY_REKEYED, 0x969, 0x969, 0},
        {MR_EVT_CTRL_LOCK_KEY_EKM_MODE, 0x968, 0x968, 0x968},
        {MR_EVT_CTRL_LOCK_KEY_EKM_MODE, 0x966, 0x966, 0x966},
        {MR_EVT_CTRL_LOCK_KEY_EKM_MODE, 0x96A, 0, 0x96A},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " " << c.pending);
        // Set anew for each case, because several cases leave a value behind.
        sasmok::cache->securityAlert = c.pending;
        Translate(Event(c.code));
        if (c.alert == 0) {
            EXPECT_THAT(rig.Notifications(), IsEmpty());
        } else {
            EXPECT_THAT(rig.Notifications(), ElementsAre(Alert(c.alert, kController, {})));
        }
        EXPECT_EQ(sasmok::cache->securityAlert, c.left);
        // The walk runs whether or not an alert was confirmed.
        EXPECT_EQ(WalkOf(rig.Requests()), Walk::Controller);
        rig.Forget();
    }
}

TEST_F(CtrlEvents, AnAutomaticConfigurationOptionIsNamedAfterTheControllerObjectIsRefreshed) {
    struct Case {
        u32 option;
        const char* text;  // none for no alert
    };
    // Options 1 and 7 have no name and must send no alert, yet the controller object is still
    // refreshed for them.
    for (const Case c : {Case{0, "Off"}, Case{2, "RAID 0"}, Case{6, "Non-RAID disk"},
                         Case{1, nullptr}, Case{7, nullptr}}) {
        SCOPED_TRACE(c.option);
        SL_EVENT_DETAIL_T event = Event(MR_EVT_CTRL_AUTO_CFG_OPTION);
        event.evtDetail.args.words[0] = c.option;
        Translate(event);
        if (c.text) {
            EXPECT_THAT(rig.Notifications(), ElementsAre(Alert(0x9B4, kController, {c.text})));
            // The walk has to come first here too, even though the option itself is in the event.
            EXPECT_EQ(alertsBeforeFirstRequest, 0u);
        } else {
            EXPECT_THAT(rig.Notifications(), IsEmpty());
        }
        EXPECT_EQ(WalkOf(rig.Requests()), Walk::Object);
        rig.Forget();
    }
}

TEST_F(CtrlEvents, NvmeRepairsNameTheEnclosureAndSlotWhenTheEnclosureIsKnown) {
    // The controller id is a parameter so that the last event can name a controller that is not
    // stored.
    const auto nvme = [&](u32 code, u16 enclosure, u16 slot, u32 ctrlId) {
        SL_EVENT_DETAIL_T event = Event(code);
        event.ctrlId = ctrlId;
        // The event gives the enclosure's device id, while the alert must give its enclosure id:
        // 32 becomes "1" and 33 becomes "2".
        event.evtDetail.args.enclIdSlotIdPair = {.enclId = enclosure, .slotId = slot};
        return event;
    };
    const u32 known = rig.controller(0).id();
    Translate(nvme(MR_EVT_PCIE_NVME_INIT_ERROR_DETECTED, 32, 0, known));
    Translate(nvme(MR_EVT_PCIE_NVME_REPAIR_STARTED, 33, 1, known));
    Translate(nvme(MR_EVT_PCIE_NVME_REPAIR_COMPLETED, 33, 9, known));
    Translate(nvme(MR_EVT_PCIE_NVME_REPAIR_FAILED, 33, 10, known));
    // The largest slot number that 16 bits hold must be printed as 65535, not as -1.
    Translate(nvme(MR_EVT_PCIE_NVME_REPAIR_ABORTED, 33, 65535, known));
    // Not found: an enclosure that is not stored, and one of a controller that is not.
    Translate(nvme(MR_EVT_PCIE_NVME_REPAIR_FAILED, 40, 10, known));
    // With an unknown controller the alert still goes out, but names no object and has no texts.
    // With an unknown enclosure, as in the event before, it still names the controller.
    Translate(nvme(MR_EVT_PCIE_NVME_REPAIR_FAILED, 33, 10, known + 77));
    EXPECT_THAT(
        rig.Notifications(),
        ElementsAre(Alert(0x9B6, kController, {"1", "0"}), Alert(0x9B7, kController, {"2", "1"}),
                    Alert(0x9B8, kController, {"2", "9"}), Alert(0x9B9, kController, {"2", "10"}),
                    Alert(0x9BA, kController, {"2", "65535"}), Alert(0x9B9, kController, {}),
                    Alert(0x9B9, {}, {})));
    // The names come from what is already stored: none of the seven events may send a request.
    EXPECT_THAT(rig.Requests(), IsEmpty());
}

}  // namespace
}  // namespace standin
