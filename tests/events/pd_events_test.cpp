/*
 * Checks which alerts a disk event draws and what it makes the program rediscover, against a
 * simulated controller booted from a JSON description. A test builds an event, often after
 * changing the simulated drives, and hands it to Translate, which clears old records, marks the
 * disk with a new serial number and runs ProcessSlEventLocalePd until the rig is idle. AlertsSent
 * then reads the notifications, while Rediscoveries works from the recorded requests and the
 * stored serial number. Both must be called before the next Translate, which discards what the
 * last event left behind.
 */
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "sasmok/core/alert_suppression.h"
#include "sasmok/core/state_word.h"
#include "sasmok/events/sasaen.h"
#include "sasmok/sasmok.h"
#include "tests/support/internals_test.h"

namespace standin {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;
using testing::Not;
using testing::SizeIs;

// One RAID controller: a RAID5 on slots 0 to 2 of enclosure 32 (id 1 on connector 0), whose
// dedicated spare is in slot 5; a global spare in slot 4, free disks in slots 3 and 6, and disk 7
// directly on connector 1.
constexpr char kMachine[] = R"({"controllers": [{
    "enclosures": [{"slots": 8, "drives": [{"count": 4}, {"state": "spare"}, {}, {}]}],
    "drives": [{"connector": 1}],
    "virtualDisks": [{"level": "RAID5", "slots": [0, 1, 2], "spares": [5]}]}]})";

// The enclosure's device id, which is how events name it. Alert keys carry SSPROP_ENCLOSUREID_U32
// instead, which is 1 on this machine.
constexpr u8 kEnclosure = 32;

// The fields are device id, enclosure and slot. The slot doubles as the device id, which holds for
// the enclosure's disks in kMachine; a disk added by a test, such as device 12 in slot 7, has to
// be written out.
constexpr MR_EVT_ARG_PD InSlot(u8 slot) { return {slot, kEnclosure, slot}; }

class PdEvents : public InternalsTest {
  protected:
    void SetUp() override {
        Boot(kMachine);
        // The suppression is kept outside the fixture. An entry left by an earlier test could stop
        // a health alert from rediscovering its disk here.
        sasmok::ClearMapAlertSuppression();
    }

    SL_EVENT_DETAIL_T Event(u32 code, u8 argType, MR_EVT_ARG_PD pd,
                            std::string_view description = "") const {
        SL_EVENT_DETAIL_T event{};
        event.ctrlId = rig.controller(0).id();
        event.evtDetail.code = code;
        event.evtDetail.cl.locale = MR_EVT_LOCALE_PD;
        event.evtDetail.argType = argType;
        // The disk goes to the start of the argument union. Tests of sense data, progress and
        // state changes fill in the rest around it, while those of block addresses and disk pairs
        // write their whole argument over it.
        event.evtDetail.args.pd = pd;
        // copy() adds no terminating null and stops at the size of the array, so a shorter text is
        // ended by the zeros that event{} left there.
        description.copy(event.evtDetail.description, sizeof event.evtDetail.description);
        return event;
    }

    SL_EVENT_DETAIL_T DiskEvent(u32 code, MR_EVT_ARG_PD pd = InSlot(3)) const {
        return Event(code, MR_EVT_ARGS_PD, pd);
    }

    // Translates it with nothing recorded before.
    void Translate(const SL_EVENT_DETAIL_T& event) {
        // Work still running from the boot or an earlier event could add records after they are
        // cleared. Hence the order: wait, clear, mark, translate, and wait again before the caller
        // looks at the results.
        rig.WaitUntilIdle();
        rig.Forget();
        TakeRequests();
        // The id is read from the start of the argument union whatever the argument type. For a
        // block address it is a part of the address, so the marked disk need not be the one the
        // event means.
        MarkDisk(event.evtDetail.args.pd.deviceId);
        sasmok::ProcessSlEventLocalePd(event);
        rig.WaitUntilIdle();
    }

    // A disk rediscovered alone shows a serial number that the firmware changed silently.
    void MarkDisk(u16 deviceId) {
        marked_ = deviceId;
        // Each event gets a serial number of its own. If the first event stored MARK1 and the
        // second rediscovers nothing, the store still shows MARK1 while mark_ is MARK2, so the old
        // rediscovery is not counted again.
        mark_ = "MARK" + std::to_string(++marks_);
        rig.controller(0).Change([&](Controller& controller) {
            // The id may belong to no drive, as when the event names an enclosure or a disk
            // already pulled. Then no drive changes, but marked_ and mark_ are set all the same.
            if (Drive* drive = FindDrive(controller, deviceId)) drive->identity.serial = mark_;
        });
    }

    // What was rediscovered, told by the requests that only each walk sends.
    std::set<std::string> Rediscoveries() {
        const std::vector<RecordedRequest> requests = TakeRequests();
        const auto count = [&](SL_COMMAND command) {
            return std::ranges::count_if(requests, [&](const RecordedRequest& request) {
                return request.kind == RequestKind(command);
            });
        };
        // A controller walk also sends one request of each kind counted below, so those kinds must
        // exceed this number to prove a walk of their own. One SL_GET_DRIVER_VER next to
        // SL_GET_CTRL_LIST gives 1 > 1 and adds nothing; without the list it gives 1 > 0 and adds
        // "controller object".
        const long controller = count(SL_GET_CTRL_LIST) > 0 ? 1 : 0;
        std::set<std::string> walks;
        if (controller) walks.insert("controller");
        if (count(SL_GET_DRIVER_VER) > controller) walks.insert("controller object");
        if (count(SL_LD_DISTRIBUTION) > controller) walks.insert("virtual disks");
        const bool all = count(SL_GET_PD_LIST) > controller;
        if (all) walks.insert("disks");
        // A walk of one disk is told by the new serial number reaching the store. The wider walks
        // would bring it there too, so "disk" is reported only when neither of them ran.
        if (!all && !controller &&
            rig.Disk(0, marked_).String(SSPROP_SERIAL_NUMBER_STRING) == mark_) {
            walks.insert("disk");
        }
        return walks;
    }

    std::vector<Notification> AlertsSent() {
        std::vector<Notification> alerts;
        // Taking the notifications also drops those that are not alerts, so a test that needs the
        // alerts twice has to keep the returned list.
        for (Notification& each : rig.TakeNotifications()) {
            if (each.IsAlert()) alerts.push_back(std::move(each));
        }
        return alerts;
    }

    static std::vector<u32> Numbers(const std::vector<Notification>& alerts) {
        std::vector<u32> numbers;
        // Dereferences the alert number without a check, so the list must hold alerts only, as the
        // one from AlertsSent does.
        for (const Notification& each : alerts) numbers.push_back(*each.alert);
        return numbers;
    }

    std::vector<u32> TranslateAndList(const SL_EVENT_DETAIL_T& event) {
        Translate(event);
        return Numbers(AlertsSent());
    }

    // The object that the program has stored for the device id, not the simulated drive. It tests
    // as false when the disk is not stored.
    Set Disk(u32 deviceId) const { return rig.Disk(0, deviceId); }

    // The disk marked for the latest event, with its serial number in mark_ and the count that
    // keeps the marks distinct in marks_.
    u16 marked_ = 0;
    std::string mark_;
    u32 marks_ = 0;
};

// Keys of an alert on a disk of the enclosure, and on the controller.
Set OnDisk(u32 slot) {
    return {{SSPROP_OBJECT_TYPE_U32, SS_OBJ_ARRAY_DISK},
            {SSPROP_CHANNEL_U32, 0},
            {SSPROP_ENCLOSUREID_U32, 1},
            {SSPROP_SLOT_U32, slot}};
}
const Set kOnController{{SSPROP_OBJECT_TYPE_U32, SS_OBJ_CONTROLLER}};
// Logical drive 0 is the RAID5 of kMachine, the machine's only virtual disk.
const Set kOnVirtualDisk{{SSPROP_OBJECT_TYPE_U32, SS_OBJ_VIRTUAL_DISK},
                         {SSPROP_LOGICAL_DRIVE_NUMBER_U32, 0}};

// ---- The rows of the table

struct Row {
    u32 code;
    std::vector<u32> alerts;
    std::set<std::string> rediscoveries;
};

const std::set<std::string> kController{"controller"};
const std::set<std::string> kNone{};

TEST_F(PdEvents, EachCodeRaisesItsAlertOnTheDiskAndRediscoversWhatItChanged) {
    // Code 999 stands for one that has no entry of its own and falls back to 0x8DA without a
    // rediscovery. Alerts and walks are independent: a completed firmware download rediscovers the
    // controller silently, while a started clear sends 0x8C9 and walks nothing.
    const Row rows[] = {
        {MR_EVT_BOOT, {0x8DA}, kNone},
        {MR_EVT_PD_CLEAR_ABORTED, {0x8CE}, kController},
        {MR_EVT_PD_CLEAR_FAILED, {0x8DE}, kController},
        {MR_EVT_PD_CLEAR_STARTED, {0x8C9}, kNone},
        {MR_EVT_PD_FORMAT_COMPLETE, {0x8DD}, kController},
        {MR_EVT_PD_ERR, {0x92A}, kController},
        {MR_EVT_PD_HS_SMART_POLL_FAILED, {0x8EA}, {"virtual disks", "disk"}},
        {MR_EVT_PD_NOT_SUPPORTED, {0x8A3}, kController},
        {MR_EVT_PD_PR_CORRECTED, {0x8DF}, kController},
        {MR_EVT_PD_PR_UNCORRECTABLE, {0x8E0}, kController},
        {MR_EVT_PD_PREDICTIVE_THRESHOLD_EXCEEDED, {0x82E}, {"virtual disks", "disk"}},
        {MR_EVT_PD_PUNCTURE, {0x8E1}, kController},
        {MR_EVT_PD_RBLD_ABORT_BY_USER, {0x81A}, kNone},
        {MR_EVT_PD_RBLD_DONE_PD, {0x82C}, kController},
        {MR_EVT_PD_RBLD_FAILED_BAD_SOURCE, {0x92B}, kController},
        {MR_EVT_PD_RBLD_FAILED_BAD_TARGET, {0x92C}, kController},
        {MR_EVT_PD_RBLD_RESUME, {0x8E2}, kController},
        {MR_EVT_PD_RBLD_START_AUTO, {0x811}, {"virtual disks", "disks"}},
        {MR_EVT_PD_RBLD_STOP_BY_OWNERSHIP_LOSS, {0x8E3}, kController},
        {MR_EVT_PD_REASSIGN_WRITE_FAILED, {0x92D}, kController},
        {MR_EVT_PD_RECOVER_MEDIUM_ERROR, {0x92E}, kController},
        {MR_EVT_PD_REC_CORRECTING, {0x8DA}, kController},
        {MR_EVT_PD_REDUNDANT_PATH_BROKEN, {0x8EB}, kController},
        {MR_EVT_PD_REDUNDANT_PATH_RESTORED, {0x8EC}, kController},
        {MR_EVT_PD_DEDICATED_SPARE_NO_LONGER_USEFUL, {0x89D}, kController},
        {MR_EVT_PD_UNUSABLE, {0x820}, kController},
        {MR_EVT_PD_SPARE_DEDICATED_NOT_USEFUL_FOR_ALL_ARRAYS, {0x8E4}, kNone},
        {MR_EVT_PD_SPARE_GLOBAL_CREATED, {0x832}, kNone},
        {MR_EVT_PD_SPARE_GLOBAL_DISABLED, {0x833}, kNone},
        {MR_EVT_PD_SPARE_GLOBAL_NOT_COVERING_ALL_ARRAYS, {0x8E5}, kNone},
        {MR_EVT_PD_TOO_SMALL_FOR_AUTO_REBUILD, {0x901}, kController},
        {MR_EVT_PD_BBM_LOG_80_PERCENT_FULL, {0x902}, kNone},
        {MR_EVT_SATA_BAD_BLOCK_REMAPED, {0x91B}, kController},
        {MR_EVT_PD_MARK_MISSING, {0x92F}, kController},
        {MR_EVT_PD_REPLACE_MISSING, {0x930}, kController},
        {MR_EVT_PD_SPARE_DEDICATED_IMPORTED_AS_GLOBAL, {0x93E}, kController},
        {MR_EVT_PD_NO_REBUILD_HDD_SSD_MIX_NOT_ALLOWED_IN_LD, {0x93F}, kController},
        {MR_EVT_PD_COMMAND_TIMEOUT, {0x965}, kNone},
        {MR_EVT_PD_COPYBACK_ABORT_BY_USER, {0x888}, kController},
        {MR_EVT_PD_COPYBACK_FAILED, {0x887}, kController},
        {MR_EVT_PD_COPYBACK_ABORT_FOR_SPARE, {0x889}, kController},
        {MR_EVT_PD_COPYBACK_ABORT_FOR_REBUILD, {0x895}, kController},
        {MR_EVT_PD_TOO_SMALL_FOR_COPYBACK, {0x896}, kController},
        {MR_EVT_PD_NO_COPYBACK_SAS_SATA_MIX_NOT_ALLOWED_IN_LD, {0x898}, kController},
        {MR_EVT_PD_FW_DOWNLOAD_COMPLETE, {}, kController},
        {MR_EVT_PD_LOCK_KEY_REQUIRED, {}, kController},
        {MR_EVT_PD_ERASE_SUCCESSFUL, {0x956}, kController},
        {MR_EVT_PD_POWER_STATE_CHANGE, {0x95F}, {"disks"}},
        {MR_EVT_PD_COD_STALE, {0x960}, kNone},
        {MR_EVT_PD_POWER_STATE_CHANGE_FAILED, {0x962}, kNone},
        {MR_EVT_PD_ERASE_FAILED, {0x996}, kController},
        {MR_EVT_PD_TEMP_CRITICAL, {0x83D}, {"virtual disks", "disk"}},
        {MR_EVT_PD_DEGRADED_MEDIA_POOR_PERFORMANCE, {0x803}, {"virtual disks", "disk"}},
        {MR_EVT_PD_PR_PROGRESS, {}, kNone},
        {MR_EVT_PD_REMOVED_EXT, {}, kNone},
        {MR_EVT_PD_FW_DOWNLOAD_FAILED, {}, kNone},
        {999, {0x8DA}, kNone},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        // All rows name disk 3, and a health alert may be kept from rediscovering a disk a second
        // time. Without clearing, the result of a row could depend on the rows before it.
        sasmok::ClearMapAlertSuppression();
        Translate(DiskEvent(row.code));
        const std::vector<Notification> alerts = AlertsSent();
        EXPECT_THAT(Numbers(alerts), ElementsAreArray(row.alerts));
        for (const Notification& alert : alerts) {
            // The number is compared with itself here, having been checked above. What this adds
            // is that the alert names the disk by channel, enclosure and slot.
            EXPECT_THAT(alert, Alert(*alert.alert, OnDisk(3)));
        }
        EXPECT_EQ(Rediscoveries(), row.rediscoveries);
    }
}

TEST_F(PdEvents, TheFirmwaresTextGoesWithTheAlertsThatAskForIt) {
    for (const u32 code :
         std::vector<u32>{MR_EVT_VERSION, MR_EVT_PD_ERR, MR_EVT_PD_REC_CORRECTING, 999}) {
        Translate(Event(code, MR_EVT_ARGS_PD, InSlot(6), "Seen by the firmware"));
        const std::vector<Notification> alerts = AlertsSent();
        ASSERT_EQ(alerts.size(), 1u) << code;
        // The firmware's text is looked for as the last string, so others may stand before it.
        EXPECT_EQ(alerts[0].strings.back(), "Seen by the firmware") << code;
    }
}

TEST_F(PdEvents, AnUnlistedEventAboutTheEnclosureItselfOnlyRediscoversTheController) {
    // A device id equal to the enclosure's, with slot 0xFF, means the enclosure itself. The same
    // code on an ordinary disk draws 0x8DA.
    EXPECT_THAT(TranslateAndList(DiskEvent(999, {kEnclosure, kEnclosure, 0xFF})), IsEmpty());
    EXPECT_EQ(Rediscoveries(), kController);
    // Here the disk is an ordinary one, and it is the argument type that turns the unlisted code
    // into a mere rediscovery.
    EXPECT_THAT(TranslateAndList(Event(999, MR_EVT_ARGS_PD_ERR, InSlot(3))), IsEmpty());
    EXPECT_EQ(Rediscoveries(), kController);
}

TEST_F(PdEvents, AControllerThatIsNotStoredIsNeitherToldNorRediscovered) {
    SL_EVENT_DETAIL_T event = DiskEvent(MR_EVT_PD_ERR);
    // Only controller 0 is booted. Translate still marks its disk 3, so a walk wrongly sent there
    // would show up in the rediscoveries.
    event.ctrlId = 7;
    EXPECT_THAT(TranslateAndList(event), IsEmpty());
    EXPECT_EQ(Rediscoveries(), kNone);
}

// ---- Progress

TEST_F(PdEvents, ProgressStartsFollowsTheEventAndEnds) {
    MR_EVT_ARG_PD disk = InSlot(6);
    Translate(DiskEvent(MR_EVT_PD_CLEAR_STARTED, disk));
    EXPECT_EQ(Disk(6).U32(SSPROP_PROGRESS_U32), 0u);

    SL_EVENT_DETAIL_T event = Event(MR_EVT_PD_CLEAR_PROGRESS, MR_EVT_ARGS_PD_PROG, disk);
    // Progress counts over the 16-bit range, so 32768 is half of it and is stored as 50.
    event.evtDetail.args.pdProg.prog.progress = 32768;
    EXPECT_THAT(TranslateAndList(event), IsEmpty());
    EXPECT_EQ(Disk(6).U32(SSPROP_PROGRESS_U32), 50u);

    // Without a progress argument there is no value to take.
    EXPECT_THAT(TranslateAndList(DiskEvent(MR_EVT_PD_CLEAR_PROGRESS, disk)), IsEmpty());
    EXPECT_EQ(Disk(6).U32(SSPROP_PROGRESS_U32), 50u);

    EXPECT_THAT(TranslateAndList(DiskEvent(MR_EVT_PD_CLEAR_SUCCESSFUL, disk)), ElementsAre(0x8DD));
    // The property is taken away at the end, not left at its last value or set to 100.
    EXPECT_THAT(Disk(6), Lacks({SSPROP_PROGRESS_U32}));
}

// ---- Removal

TEST_F(PdEvents, APulledDiskIsDeletedOrKeptAsAPlaceholderAfterItsSparesAlert) {
    struct Case {
        u8 slot;
        std::vector<u32> alerts;
        bool stays;
    };
    // Slot 6 is free, slot 5 the dedicated spare, slot 4 the global spare and slot 0 a member of
    // the RAID5. The rows share one boot, so a disk pulled in one row is still gone in the next.
    const Case cases[] = {
        {6, {0x801}, false},
        {5, {0x801, 0x89C}, false},
        {4, {0x801, 0x89A}, true},
        {0, {0x801}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<u32>(c.slot));
        // The drive has to leave the controller before the event is translated, or the walk over
        // the disks would find it again.
        rig.controller(0).Change([&](Controller& controller) { PullDrive(controller, c.slot); });
        // The global spare also serves as a member.
        if (c.slot == 4) {
            // The mask is planted in the stored object, as the handler must already see it when
            // the event arrives. It is what makes this row end with a placeholder, where the
            // dedicated spare is deleted.
            rig.Plant(SS_OBJ_ARRAY_DISK, Disk(4).With({{SSPROP_ATTRIBUTES_MASK_U32, 0x2490}}));
        }
        Translate(DiskEvent(MR_EVT_PD_REMOVED, InSlot(c.slot)));
        const std::vector<Notification> alerts = AlertsSent();
        EXPECT_THAT(Numbers(alerts), ElementsAreArray(c.alerts));
        EXPECT_EQ(Rediscoveries(), std::set<std::string>{"disks"});
        // Only the last alert changes the disk; a member is marked removed rather than deleted.
        EXPECT_FALSE(alerts.front().keys.U64(SSPROP_STATE_U64).has_value() && alerts.size() > 1);
        if (c.stays) {
            // A disk that stays is reported with state 0x400 in its last alert.
            EXPECT_EQ(alerts.back().keys.U64(SSPROP_STATE_U64), 0x400u) << alerts.back();
        } else {
            EXPECT_FALSE(Disk(c.slot));
        }
    }
}

TEST_F(PdEvents, ATapeInTheSlotOfAPulledDiskIsNotTakenForIt) {
    Boot(R"({"controllers": [{"library": "storelibir",
        "drives": [{"type": "tape", "slot": 2}],
        "enclosures": [{"drives": [{"slot": 2, "deviceId": 9}]}]}]})");
    // The tape and disk 9 both sit in slot 2, the tape directly attached and the disk in the
    // enclosure. Both must be stored, or the removal below would prove nothing about telling them
    // apart.
    ASSERT_EQ(rig.Objects(SS_OBJ_TAPE).size(), 1u);
    ASSERT_TRUE(Disk(9));

    rig.controller(0).Change([](Controller& controller) { PullDrive(controller, 9); });
    Translate(DiskEvent(MR_EVT_PD_REMOVED, {9, kEnclosure, 2}));
    EXPECT_THAT(AlertsSent(),
                ElementsAre(Alert(0x801, {{SSPROP_OBJECT_TYPE_U32, SS_OBJ_ARRAY_DISK}})));
    EXPECT_FALSE(Disk(9));
    EXPECT_EQ(rig.Objects(SS_OBJ_TAPE).size(), 1u);

    // The description gives the tape no device id, so it is read from the stored object. This has
    // to come before the removal, which deletes that object.
    const u16 tape = *rig.Objects(SS_OBJ_TAPE).at(0).U32(SSPROP_DEVICEID_U32);
    rig.controller(0).Change([&](Controller& controller) { PullDrive(controller, tape); });
    Translate(DiskEvent(MR_EVT_PD_REMOVED, {tape, MR_ENCL_NONE, 2}));
    EXPECT_THAT(AlertsSent(), ElementsAre(Alert(0x801, {{SSPROP_OBJECT_TYPE_U32, SS_OBJ_TAPE}})));
    EXPECT_THAT(rig.Objects(SS_OBJ_TAPE), IsEmpty());
}

TEST_F(PdEvents, AnInsertedTapeIsToldOfAsATapeAndNotAskedToStopBlinking) {
    Boot(R"({"controllers": [{"library": "storelibir",
        "drives": [{"type": "tape", "slot": 2}]}]})");
    const u16 tape = *rig.Objects(SS_OBJ_TAPE).at(0).U32(SSPROP_DEVICEID_U32);
    Translate(DiskEvent(MR_EVT_PD_INSERTED, {tape, MR_ENCL_NONE, 2}));
    EXPECT_THAT(AlertsSent(), ElementsAre(Alert(0x804, {{SSPROP_OBJECT_TYPE_U32, SS_OBJ_TAPE}})));
    // An inserted disk is sent this request, as AnInsertedDiskIsToldOfStopsBlinkingAndIsPublished
    // shows; a tape must not be.
    EXPECT_THAT(rig.controller(0).Requests(SL_STOP_LOCATE_PD), IsEmpty());
    EXPECT_EQ(Rediscoveries(),
              (std::set<std::string>{"controller object", "virtual disks", "disks"}));
    // The tape was already published by the boot, and the walks after its insertion must not add
    // it a second time.
    EXPECT_EQ(rig.Objects(SS_OBJ_TAPE).size(), 1u);
}

// ---- Enclosure processors

TEST_F(PdEvents, AnEnclosureProcessorWithoutAPlaceIsReportedOnTheController) {
    // Equal device and enclosure ids mark an enclosure processor. The machine has no enclosure 40,
    // so there is no stored enclosure to name.
    EXPECT_THAT(TranslateAndList(DiskEvent(MR_EVT_PD_REMOVED, {40, 40, 0xFF})), ElementsAre(0x8F9));
    EXPECT_THAT(rig.Notifications(), IsEmpty());
    EXPECT_EQ(Rediscoveries(), std::set<std::string>{"disks"});
}

TEST_F(PdEvents, AnInsertedEnclosureProcessorIsAlsoHotplugged) {
    Translate(DiskEvent(MR_EVT_PD_INSERTED, {kEnclosure, kEnclosure, 0xFF}));
    const Set onEnclosure{{SSPROP_OBJECT_TYPE_U32, SS_OBJ_ENCLOSURE}, {SSPROP_ENCLOSUREID_U32, 1}};
    // The order counts: first the processor's own alert, then the hotplug. Both name the enclosure
    // by id 1, although the event gave 32.
    EXPECT_THAT(AlertsSent(), ElementsAre(Alert(0x8F8, onEnclosure), Alert(0x88E, onEnclosure)));
    EXPECT_EQ(Rediscoveries(),
              (std::set<std::string>{"controller object", "virtual disks", "disks"}));
}

// ---- Insertion

TEST_F(PdEvents, AnInsertedDiskIsToldOfStopsBlinkingAndIsPublished) {
    Drive drive;
    drive.deviceId = 12;
    drive.enclosure = kEnclosure;
    drive.slot = 7;
    drive.locating = true;
    // Slot 7 is the one left empty in kMachine. The drive must be on the controller before the
    // event, since the walks publish only what they find there.
    rig.controller(0).Change([&](Controller& controller) { controller.drives.push_back(drive); });
    Translate(DiskEvent(MR_EVT_PD_INSERTED, {12, kEnclosure, 7}));
    EXPECT_THAT(AlertsSent(), ElementsAre(Alert(0x804, OnDisk(7))));
    // Exactly one request is expected, addressed by device id 12 and not by slot 7.
    EXPECT_THAT(rig.controller(0).Requests(SL_STOP_LOCATE_PD),
                ElementsAre(Request(SL_STOP_LOCATE_PD, 12)));
    EXPECT_EQ(Rediscoveries(),
              (std::set<std::string>{"controller object", "virtual disks", "disks"}));
    EXPECT_TRUE(Disk(12));
}

TEST_F(PdEvents, ADirectlyAttachedDiskIsToldOfToo) {
    rig.controller(0).Change([](Controller& controller) {
        Drive drive;
        drive.deviceId = 13;
        drive.wiring.connector = 1;
        controller.drives.push_back(drive);
    });
    Translate(DiskEvent(MR_EVT_PD_INSERTED, {13, MR_ENCL_NONE, 0}));
    const std::vector<Notification> alerts = AlertsSent();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_THAT(alerts[0], Alert(0x804, {{SSPROP_SLOT_U32, 0}}));
    // The matcher above is given only the slot, so the missing enclosure id is checked by itself.
    // MR_ENCL_NONE in the event must not be turned into an enclosure key.
    EXPECT_FALSE(alerts[0].keys.U32(SSPROP_ENCLOSUREID_U32));
    EXPECT_TRUE(Disk(13));
}

// Events name the enclosure by its device id, which this controller does not file it under.
TEST_F(PdEvents, AnEnclosureFiledUnderItsListIndexIsFoundByTheEventsDeviceId) {
    Boot(R"({"controllers": [{"flags": {"supportEnclEnumeration": false},
        "enclosures": [{"index": 4, "slots": 8,
                        "drives": [{"count": 4}, {"state": "spare"}, {}, {}]}],
        "virtualDisks": [{"level": "RAID5", "slots": [0, 1, 2], "spares": [5]}]}]})");
    const Set enclosure = rig.Object(SS_OBJ_ENCLOSURE, {{SSPROP_DEVICEID_U32, kEnclosure}});
    // The list index 4 has to differ from the device id 32. If they were equal, a lookup by the
    // wrong one of them would pass unnoticed.
    ASSERT_EQ(enclosure.U32(SSPROP_ENCLOSURE_INDEX_U32), 4u);
    // Without enumeration the enclosure has the first id on its connector.
    ASSERT_EQ(enclosure.U32(SSPROP_ENCLOSUREID_U32), 0u);
    rig.controller(0).Change([](Controller& controller) {
        Drive drive;
        drive.deviceId = 12;
        drive.enclosure = kEnclosure;
        drive.slot = 7;
        controller.drives.push_back(drive);
    });
    Translate(DiskEvent(MR_EVT_PD_INSERTED, {12, kEnclosure, 7}));
    // OnDisk assumes enclosure id 1, which With replaces by the 0 that this enclosure has.
    EXPECT_THAT(AlertsSent(),
                ElementsAre(Alert(0x804, OnDisk(7).With({{SSPROP_ENCLOSUREID_U32, 0}}))));

    Translate(Event(MR_EVT_PD_SPARE_DEDICATED_CREATED, MR_EVT_ARGS_PD_SPARE, InSlot(5)));
    // The string gives connector, enclosure id and slot, so the spare is 0:0:5 here and 0:1:5 on
    // kMachine.
    EXPECT_THAT(AlertsSent(), ElementsAre(Alert(0x893, kOnVirtualDisk, {"0:0:5"})));

    const Set onEnclosure{{SSPROP_OBJECT_TYPE_U32, SS_OBJ_ENCLOSURE}, {SSPROP_ENCLOSUREID_U32, 0}};
    Translate(DiskEvent(MR_EVT_PD_REMOVED, {kEnclosure, kEnclosure, 0xFF}));
    EXPECT_THAT(AlertsSent(), ElementsAre(Alert(0x8F9, onEnclosure)));
}

TEST_F(PdEvents, ASolidStateSataDiskDrawsAWarningWhereItsMediaMayBeMisreported) {
    struct Case {
        const char* controller;
        u8 reportedMedia;
        std::vector<u32> alerts;
    };
    // The added drive is a SATA solid-state disk in every row; what varies is the medium it
    // reports. Model 0x1F47 draws 0x94E only when the disk passes for a hard disk, a storelibir
    // controller even when it reports SSD, and 0x1FE2 not even for the wrong medium.
    const Case cases[] = {
        {R"("model": "0x1F47")", MR_PD_MEDIA_HDD, {0x804, 0x94E}},
        {R"("model": "0x1F47")", MR_PD_MEDIA_SSD, {0x804}},
        {R"("library": "storelibir")", MR_PD_MEDIA_SSD, {0x804, 0x94E}},
        {R"("model": "0x1FE2")", MR_PD_MEDIA_HDD, {0x804}},  // exempt
    };
    for (const Case& c : cases) {
        // Each row boots its own controller, so drive 12 is always new to it and the previous
        // row's drive is gone.
        Boot(std::string(R"({"controllers": [{)") + c.controller + R"(, "drives": [{}]}]})");
        rig.controller(0).Change([&](Controller& controller) {
            Drive drive;
            drive.deviceId = 12;
            drive.slot = 1;
            drive.interface = MR_PD_INTERFACE_SATA;
            drive.media = MR_PD_MEDIA_SSD;
            drive.reportedMedia = c.reportedMedia;
            controller.drives.push_back(drive);
        });
        EXPECT_THAT(TranslateAndList(DiskEvent(MR_EVT_PD_INSERTED, {12, MR_ENCL_NONE, 1})),
                    ElementsAreArray(c.alerts))
            << c.controller << " " << static_cast<u32>(c.reportedMedia);
    }
}

// A disk that comes in a new sled brings the sled: the controller's rediscovery publishes both, and
// nothing else is walked.
TEST_F(PdEvents, ADiskInANewSledIsPublishedWithItsSledByOneRediscovery) {
    Boot(R"({"controllers": [{"model": "0x1FD4",
        "enclosures": [{"sled": true, "slots": 8, "drives": [{}]}]}]})");
    // Sled and disk are both added before the event, which names only the disk. The program has to
    // notice by itself that enclosure 40 is unknown to it.
    rig.controller(0).Change([](Controller& controller) {
        Enclosure sled{.deviceId = 40, .index = 2, .position = 2, .slots = 8, .sled = true};
        controller.enclosures.push_back(sled);
        Drive drive;
        drive.deviceId = 20;
        drive.enclosure = 40;
        drive.slot = 0;
        controller.drives.push_back(drive);
    });
    Translate(DiskEvent(MR_EVT_PD_INSERTED, {20, 40, 0}));
    EXPECT_THAT(Numbers(AlertsSent()), ElementsAre(0x804));
    // The controller's walk takes in its object and its virtual disks, which are not walked again.
    EXPECT_THAT(rig.Requests(SL_GET_CTRL_LIST), Not(IsEmpty()));
    // Exactly one request each: a second would mean that the object or the virtual disks were
    // walked again after the controller.
    EXPECT_THAT(rig.Requests(SL_GET_DRIVER_VER), SizeIs(1));
    EXPECT_THAT(rig.Requests(SL_LD_DISTRIBUTION), SizeIs(1));
    EXPECT_FALSE(sasmok::cache->ENCL_IS_HOTPLUGGED);
    EXPECT_EQ(rig.Objects(SS_OBJ_ENCLOSURE).size(), 2u);
    EXPECT_TRUE(Disk(20));
}

TEST_F(PdEvents, AnInsertionAfterAnEnclosureHotplugEndsWithTheControllersRediscovery) {
    // With this flag set, an insertion is reported as 0x88E on the controller and not as 0x804 on
    // the disk, and it walks the whole controller.
    sasmok::cache->ENCL_IS_HOTPLUGGED = true;
    Translate(DiskEvent(MR_EVT_PD_INSERTED, InSlot(6)));
    EXPECT_THAT(AlertsSent(), ElementsAre(Alert(0x88E, kOnController)));
    EXPECT_EQ(Rediscoveries(), kController);
    // The flag serves one insertion. Left set, it would make the next disk look like part of the
    // hotplug too.
    EXPECT_FALSE(sasmok::cache->ENCL_IS_HOTPLUGGED);
}

TEST_F(PdEvents, AnEnclosureFoundInTheLastSessionDoesNotMakeTheNextInsertionAHotplug) {
    SL_EVENT_DETAIL_T found = DiskEvent(MR_EVT_ENCL_DISCOVERED_SES, {kEnclosure, kEnclosure, 0xFF});
    // DiskEvent fills in the disk locale, so it is replaced to match the enclosure handler called
    // next.
    found.evtDetail.cl.locale = MR_EVT_LOCALE_ENCL;
    sasmok::ProcessSlEventLocaleEnclosure(found);
    // The new boot must drop what the enclosure event left behind; otherwise the insertion below
    // would draw 0x88E in place of 0x804.
    Boot(kMachine);
    rig.controller(0).Change([](Controller& controller) {
        Drive drive;
        drive.deviceId = 12;
        drive.enclosure = kEnclosure;
        drive.slot = 7;
        controller.drives.push_back(drive);
    });
    Translate(DiskEvent(MR_EVT_PD_INSERTED, {12, kEnclosure, 7}));
    EXPECT_THAT(AlertsSent(), ElementsAre(Alert(0x804, OnDisk(7))));
}

// ---- Sense data and block addresses

TEST_F(PdEvents, SenseDataIsSpelledOutUnlessItIsNews) {
    struct Case {
        u8 length, key, code, qualifier;
        std::vector<std::string> texts;  // none: nothing is sent
    };
    // The values are printed in hexadecimal, padded with a space to two places: key 0x3 becomes "
    // 3" and code 0x11 becomes "11". A length of 0 gives its own text, and code 0x5D with key 0
    // sends no alert.
    const Case cases[] = {
        {18, 0x0, 0x5D, 0x00, {}},
        {0, 0x0, 0x00, 0x00, {"No SCSI sense data received"}},
        {18, 0x3, 0x11, 0x00, {"Sense key:  3 Sense code: 11 Sense qualifier:  0"}},
    };
    for (const Case& c : cases) {
        SL_EVENT_DETAIL_T event = Event(MR_EVT_PD_SENSE, MR_EVT_ARGS_CDB_SENSE, InSlot(6));
        // A reference, so that the bytes land in the event itself. In fixed-format sense data the
        // key is in byte 2, the code in byte 12 and the qualifier in byte 13.
        auto& sense = event.evtDetail.args.cdbSense;
        sense.senseLength = c.length;
        sense.sense[2] = c.key;
        sense.sense[12] = c.code;
        sense.sense[13] = c.qualifier;
        Translate(event);
        const std::vector<Notification> alerts = AlertsSent();
        if (c.texts.empty()) {
            EXPECT_THAT(alerts, IsEmpty());
        } else {
            ASSERT_EQ(alerts.size(), 1u);
            EXPECT_THAT(alerts[0], Alert(0x82F, OnDisk(6)));
            EXPECT_EQ(alerts[0].strings.back(), c.texts[0]);
        }
        EXPECT_EQ(Rediscoveries(), kNone);
    }
}

TEST_F(PdEvents, NewMicrocodeRefreshesTheDisksIdentityAndNothingElse) {
    SL_EVENT_DETAIL_T event = Event(MR_EVT_PD_SENSE, MR_EVT_ARGS_CDB_SENSE, InSlot(6));
    event.evtDetail.args.cdbSense.senseLength = 18;
    event.evtDetail.args.cdbSense.sense[2] = 0x6;
    event.evtDetail.args.cdbSense.sense[12] = 0x3F;
    Translate(event);
    EXPECT_THAT(AlertsSent(), IsEmpty());
    // The new serial number in the store shows that the disk was read again, which the sense data
    // in the test above does not cause.
    EXPECT_EQ(Disk(6).String(SSPROP_SERIAL_NUMBER_STRING), mark_);
}

TEST_F(PdEvents, TheDiskOfABlockAddressIsTheOneAfterTheAddress) {
    // Read from the start of the arguments, the address would name disk 6 in slot 255.
    constexpr u64 lba = 0x00000000FFFF0006;
    SL_EVENT_DETAIL_T event = Event(MR_EVT_PD_BBM_LOG_FULL, MR_EVT_ARGS_PD_LBA, {});
    event.evtDetail.args.pdLba = {.lba = lba, .pd = InSlot(3)};
    Translate(event);
    const std::vector<Notification> alerts = AlertsSent();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_THAT(alerts[0], Alert(0x903, OnDisk(3)));
    // The address is spelled with 16 hexadecimal digits, leading zeros included.
    EXPECT_EQ(alerts[0].strings.back(), "00000000FFFF0006");

    event.evtDetail.code = MR_EVT_PD_REBUILD_MEDIUM_ERROR;
    Translate(event);
    EXPECT_THAT(AlertsSent(), ElementsAre(Alert(0x92E, OnDisk(3))));

    event.evtDetail.code = MR_EVT_PD_PUNCTURE;
    // The disk after the address may also be the enclosure itself. The alert then goes to the
    // controller, as there is no disk to name.
    event.evtDetail.args.pdLba.pd = {kEnclosure, kEnclosure, 0xFF};
    Translate(event);
    EXPECT_THAT(AlertsSent(), ElementsAre(Alert(0x8E1, kOnController)));
}

// ---- State changes, spares and copybacks

TEST_F(PdEvents, AStateChangeSendsTheTablesAlertsInOrder) {
    SL_EVENT_DETAIL_T event = Event(MR_EVT_PD_STATE_CHANGE, MR_EVT_ARGS_PD_STATE, InSlot(6));
    event.evtDetail.args.pdState.prevState = MR_PD_STATE_FAILED;
    event.evtDetail.args.pdState.newState = MR_PD_STATE_ONLINE;
    Translate(event);
    EXPECT_THAT(AlertsSent(), ElementsAre(Alert(0x849, OnDisk(6)), Alert(0x86E, OnDisk(6))));
    EXPECT_EQ(Rediscoveries(), (std::set<std::string>{"virtual disks", "disk"}));

    // This change draws no alert, yet the walks are the same, so the rediscovery must not hang on
    // an alert being sent.
    event.evtDetail.args.pdState.prevState = MR_PD_STATE_UNCONFIGURED_GOOD;
    event.evtDetail.args.pdState.newState = MR_PD_STATE_HOT_SPARE;
    EXPECT_THAT(TranslateAndList(event), IsEmpty());
    EXPECT_EQ(Rediscoveries(), (std::set<std::string>{"virtual disks", "disk"}));
}

TEST_F(PdEvents, ADedicatedSpareGoingOfflineTellsItsVirtualDiskAndThenTheDisk) {
    SL_EVENT_DETAIL_T event = Event(MR_EVT_PD_STATE_CHANGE, MR_EVT_ARGS_PD_STATE, InSlot(5));
    event.evtDetail.args.pdState.prevState = MR_PD_STATE_HOT_SPARE;
    event.evtDetail.args.pdState.newState = MR_PD_STATE_OFFLINE;
    Translate(event);
    // The virtual disk's alert names the spare by its place, 0:1:5, and comes before the disk's
    // own.
    EXPECT_THAT(AlertsSent(),
                ElementsAre(Alert(0x894, kOnVirtualDisk, {"0:1:5"}), Alert(0x802, OnDisk(5))));
}

TEST_F(PdEvents, ADedicatedSpareIsAnnouncedOnItsVirtualDiskAndAGlobalOneOnItself) {
    Translate(Event(MR_EVT_PD_SPARE_DEDICATED_CREATED, MR_EVT_ARGS_PD_SPARE, InSlot(5)));
    EXPECT_THAT(AlertsSent(), ElementsAre(Alert(0x893, kOnVirtualDisk, {"0:1:5"})));
    Translate(Event(MR_EVT_PD_SPARE_GLOBAL_CREATED, MR_EVT_ARGS_PD_SPARE, InSlot(4)));
    EXPECT_THAT(AlertsSent(), ElementsAre(Alert(0x832, OnDisk(4))));
    EXPECT_TRUE(sasmok::StateHasAny(sasmok::INIT_CONFIG_CHANGE));
}

TEST_F(PdEvents, ACopybackIsToldOnTheSourcesVirtualDiskAndItsProgressOnTheDestination) {
    SL_EVENT_DETAIL_T event = Event(MR_EVT_PD_COPYBACK_START, MR_EVT_ARGS_PD_PD, {});
    // Disk 0 is a member of the RAID5 and disk 6 is free, so the virtual disk can be found only
    // through the source. The alert's strings give the destination first.
    event.evtDetail.args.pdPair = {.destPd = InSlot(6), .srcPd = InSlot(0)};
    Translate(event);
    EXPECT_THAT(AlertsSent(), ElementsAre(Alert(0x80C, kOnVirtualDisk, {"0:1:6", "0:1:0"})));
    EXPECT_EQ(Disk(6).U32(SSPROP_PROGRESS_U32), 0u);

    event.evtDetail.code = MR_EVT_PD_COPYBACK_DONE;
    Translate(event);
    EXPECT_THAT(AlertsSent(), ElementsAre(Alert(0x81B, kOnVirtualDisk)));
    // Completion takes the progress away from the destination, where the start had set it to 0.
    EXPECT_THAT(Disk(6), Lacks({SSPROP_PROGRESS_U32}));
    EXPECT_EQ(Rediscoveries(), kController);
}

// ---- Health, certification, patrol read and paths

TEST_F(PdEvents, AHealthAlertRediscoversTheDiskOnceADay) {
    EXPECT_THAT(TranslateAndList(DiskEvent(MR_EVT_PD_TEMP_HIGH)), ElementsAre(0x83D));
    EXPECT_EQ(Rediscoveries(), (std::set<std::string>{"virtual disks", "disk"}));
    // Translate has given the disk a new serial number, so an unchanged store proves that the
    // second alert did not read it again. The suppression must survive between the two calls, so
    // it is not cleared here.
    Translate(DiskEvent(MR_EVT_PD_TEMP_HIGH));
    EXPECT_EQ(Rediscoveries(), kNone);
}

TEST_F(PdEvents, AnUncertifiedDiskIsReportedOnlyWhenTheSettingAsks) {
    for (const char* setting : {"no", "yes"}) {
        // The setting is changed without a new boot, so it has to take effect for the next event.
        // It governs only the alert; the disk is rediscovered with either value.
        rig.SetSetting("general", "NonZarnCertifiedFlag", setting);
        const std::vector<u32> alerts = TranslateAndList(DiskEvent(MR_EVT_PD_NOT_CERTIFIED));
        EXPECT_EQ(alerts,
                  std::string(setting) == "yes" ? std::vector<u32>{0x937} : std::vector<u32>{});
        EXPECT_EQ(Rediscoveries(), std::set<std::string>{"disk"});
    }
}

TEST_F(PdEvents, APatrolReadStoppedByTheHostIsToldOnTheControllerFirst) {
    sasmok::cache->patrolAbortFlag = true;
    Translate(Event(MR_EVT_PD_PR_ABORTED, MR_EVT_ARGS_PD, InSlot(3), "Patrol aborted"));
    EXPECT_THAT(AlertsSent(), ElementsAre(Alert(0x997, kOnController, {"Patrol aborted"}),
                                          Alert(0x98C, OnDisk(3), {"Patrol aborted"})));
    // The flag is used up by the first event. The second one, identical to it, is therefore told
    // only on the disk.
    EXPECT_FALSE(sasmok::cache->patrolAbortFlag);

    Translate(Event(MR_EVT_PD_PR_ABORTED, MR_EVT_ARGS_PD, InSlot(3), "Patrol aborted"));
    EXPECT_THAT(AlertsSent(), ElementsAre(Alert(0x98C, OnDisk(3), {})));
}

TEST_F(PdEvents, APathEventIsToldOnlyWhenTheEnclosureItselfIsMeant) {
    for (const u32 code : std::vector<u32>{MR_EVT_PD_SAS_REDUNDANT_PATH_RESTORED,
                                           MR_EVT_PD_SAS_REDUNDANT_PATH_BROKEN}) {
        // The path event names disk 3 here, so it sends no alert, though the controller is still
        // rediscovered.
        EXPECT_THAT(TranslateAndList(DiskEvent(code)), IsEmpty());
        EXPECT_EQ(Rediscoveries(), kController);
        Translate(DiskEvent(code, {kEnclosure, kEnclosure, 0xFF}));
        const u32 alert = code == MR_EVT_PD_SAS_REDUNDANT_PATH_RESTORED ? 0x8CD : 0x8CA;
        EXPECT_THAT(AlertsSent(), ElementsAre(Alert(alert, kOnController)));
        // The mask joins two bits, and either of them being set fails the check.
        EXPECT_FALSE(
            sasmok::StateHasAny(sasmok::INIT_ENCLOSURE_CHANGE | sasmok::INIT_MULTIPATH_CHANGE));
    }
}

}  // namespace
}  // namespace standin
