/*
 * Sends configuration events to ProcessSlEventLocaleConfig and checks the controller alerts, the
 * device walks and the stored objects that result. A hook on the device list request notes for
 * each walk whether INIT_CONFIG_CHANGE was set at that moment. Translate forgets earlier traffic,
 * sends one event and waits until the rig is idle. The last tests cover automatic configuration,
 * whose creator is read from the event's text and whose progress is a property of the stored
 * controller.
 */
#include <cstring>
#include <string>
#include <vector>

#include "sasmok/events/sasaen.h"
#include "sasmok/properties/controller.h"
#include "sasmok/sasmok.h"
#include "tests/support/internals_test.h"

namespace standin {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;

constexpr char kMachine[] = R"({"controllers": [{"drives": [{"count": 2}],
    "virtualDisks": [{"level": "RAID1", "slots": [0, 1], "targetId": 1}]}]})";

constexpr char kDescription[] = "Configuration changed in an unknown way";

// The object that the expected alerts must be about: the controller itself and not one of its
// disks.
const Set kController{{SSPROP_OBJECT_TYPE_U32, SS_OBJ_CONTROLLER},
                      {SSPROP_GLOBAL_CONTROLLERNUM_U32, 0}};

SL_EVENT_DETAIL_T Event(u32 code) {
    SL_EVENT_DETAIL_T event{};
    event.evtDetail.code = code;
    event.evtDetail.cl.locale = MR_EVT_LOCALE_CONFIG;
    std::strcpy(event.evtDetail.description, kDescription);
    return event;
}

SL_EVENT_DETAIL_T AutoCreated(std::string_view creator) {
    SL_EVENT_DETAIL_T event = Event(MR_EVT_CFG_AUTO_CREATED);
    event.evtDetail.argType = MR_EVT_ARGS_STR;
    // Writes no terminator of its own. A shorter name is ended by the zeroed event, while one that
    // fills the field has no end mark, so a reader must keep to the size of the field.
    std::memcpy(event.evtDetail.args.str, creator.data(),
                std::min(creator.size(), sizeof event.evtDetail.args.str));
    return event;
}

class ConfigEvents : public InternalsTest {
  protected:
    ConfigEvents() {
        EXPECT_EQ(Boot(kMachine), 0u);
        // Each walk reads the device list once; note whether it knew of a configuration change.
        rig.controller(0).Before(SL_GET_PD_LIST, [this](const RecordedRequest&) {
            // The flag is sampled during the walk because it is cleared again afterwards, so a
            // test could not see it later.
            walks.push_back((sasmok::cache->init & sasmok::INIT_CONFIG_CHANGE) != 0);
        });
    }

    std::vector<Notification> Translate(const SL_EVENT_DETAIL_T& event) {
        rig.Forget();
        // Without this, the walks of an earlier event would be compared with the next row.
        walks.clear();
        sasmok::ProcessSlEventLocaleConfig(event);
        rig.WaitUntilIdle();
        return rig.Notifications();
    }

    std::optional<u32> Progress() const {
        return rig.Controller(0).U32(SSPROP_AUTOCONFIG_PROGRESS_STATE_U32);
    }
    void PlantProgress(u32 state) const {
        rig.Plant(SS_OBJ_CONTROLLER, {{SSPROP_GLOBAL_CONTROLLERNUM_U32, 0},
                                      {SSPROP_AUTOCONFIG_PROGRESS_STATE_U32, state}});
    }

    std::vector<bool> walks;  // for each, whether it knew of the change
};

TEST_F(ConfigEvents, EachEventIsAControllerAlertAfterItsWalk) {
    const struct Row {
        u32 code, alert;
        std::vector<std::string> texts;
        // An empty list means no walk, false a walk without the change flag, and true a walk with
        // it. Event 219 therefore expects one walk that knew of the change, and 220 one that did
        // not.
        std::vector<bool> walks;
    } rows[] = {
        {219, 0x8C0, {}, {true}}, {220, 0x8BF, {}, {false}}, {263, 0x94B, {}, {}},
        {264, 0x94C, {}, {}},     {366, 0x961, {}, {false}}, {141, 0x8DA, {kDescription}, {false}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_THAT(Translate(Event(row.code)), Contains(Alert(row.alert, kController, row.texts)));
        // The translation may bring other notifications as well, but this must be the only alert.
        EXPECT_EQ(rig.Alerts(), std::vector<u32>{row.alert});
        EXPECT_EQ(walks, row.walks);
        // A flag left set would make later walks take every visit for a configuration change.
        EXPECT_FALSE(sasmok::cache->init & sasmok::INIT_CONFIG_CHANGE);
    }
    EXPECT_THAT(Translate(Event(MR_EVT_FOREIGN_CFG_DETECTED)), IsEmpty());
    EXPECT_THAT(walks, IsEmpty());
}

TEST_F(ConfigEvents, AClearDeletesTheVirtualDisksThatTheControllerNoLongerHas) {
    // Number 9 exists only in the store, while the controller still reports number 1. The clear
    // must therefore go by what the controller has now and not delete every virtual disk.
    rig.Plant(SS_OBJ_VIRTUAL_DISK,
              {{SSPROP_GLOBAL_CONTROLLERNUM_U32, 0}, {SSPROP_LOGICAL_DRIVE_NUMBER_U32, 9}},
              rig.Controller(0));
    ASSERT_TRUE(rig.VirtualDisk(0, 9));

    EXPECT_THAT(Translate(Event(MR_EVT_CFG_CLEARED)), Contains(Alert(0x86D, kController, {})));
    EXPECT_FALSE(rig.VirtualDisk(0, 9));
    // The clear came late: the virtual disk made since then keeps its object.
    EXPECT_TRUE(rig.VirtualDisk(0, 1));
    EXPECT_THAT(walks, ElementsAre(true));
}

TEST_F(ConfigEvents, AnAutomaticConfigurationSaysWhoMadeIt) {
    // Starts from 1 so that a reset to 0 can be seen. The firmware's configuration raises its own
    // alert and leaves the state alone.
    PlantProgress(1);
    EXPECT_THAT(Translate(AutoCreated("firmware")), ElementsAre(Alert(0x9B3, kController, {})));
    EXPECT_EQ(Progress(), 1u);
    // The creator must match exactly: neither a longer word, a shorter one, an empty one nor a
    // trailing space counts as user.
    for (const std::string_view other : {"users", "use", "", "user "}) {
        EXPECT_THAT(Translate(AutoCreated(other)), IsEmpty()) << other;
    }
    // A long name without an end mark must be handled like any other unknown creator.
    EXPECT_THAT(Translate(AutoCreated(std::string(96, 'u'))), IsEmpty());
    EXPECT_EQ(Progress(), 1u);

    // Comes last because it is the one that resets the progress to 0.
    EXPECT_THAT(Translate(AutoCreated("user")), ElementsAre(Alert(0x98F, kController, {})));
    EXPECT_EQ(Progress(), 0u);
    EXPECT_THAT(walks, IsEmpty());
}

TEST_F(ConfigEvents, TheProgressStateChangesOnlyOnAStoredController) {
    const Set before = rig.Controller(0);
    EXPECT_EQ(sasmok::setAutoConfigProgressState(0, 1), 0u);
    // Compares the whole object, so a change to another property would fail as well.
    EXPECT_EQ(rig.Controller(0), before.With({{SSPROP_AUTOCONFIG_PROGRESS_STATE_U32, 1}}));

    const std::size_t objects = rig.Tree().size();
    // Controller 7 is not stored. The call must fail and must not create an object for it, which
    // the unchanged size of the tree shows.
    EXPECT_NE(sasmok::setAutoConfigProgressState(7, 0), 0u);
    EXPECT_EQ(rig.Tree().size(), objects);
    EXPECT_EQ(Progress(), 1u);
}

}  // namespace
}  // namespace standin
