/*
 * Checks the battery commands: the learn mode, the start of a learn cycle and the delay before
 * one. Each test sends a command for the second controller's battery, then looks at three things:
 * the status and alert that were posted, the requests that reached the firmware, and the battery
 * in the firmware's model. The rig is cleared between commands, because the outcome is judged from
 * what has gathered since.
 */
#include "tests/controller/posted.h"
#include "tests/support/plugin_test.h"

namespace standin {
namespace {

using enum mokcmds;
using testing::ElementsAre;
using testing::IsEmpty;

// The battery belongs to the second controller: a command that fell back on controller 0 would
// find none there.
constexpr char kMachine[] = R"({"controllers": [{}, {"battery": {"autoLearnMode": "disabled"}}]})";

class BatteryCommands : public PluginTest {
  protected:
    BatteryCommands() {
        Boot(kMachine);
        rig.Forget();
    }

    u32 Operation(u32 code, const Set& battery) {
        return rig.Send(BatterySimpleOperation, {.param0 = battery, .param1 = code});
    }
    u32 Operation(u32 code) { return Operation(code, rig.Battery(1)); }
    u32 Delay(const Set& request) {
        return rig.Send(Delay_Learn, {.param0 = rig.Battery(1), .param1 = request});
    }

    MR_BBU_PROPERTIES Properties() const { return rig.controller(1).Model().battery->properties; }
    bool Learning() const {
        return rig.controller(1).Model().battery->status.fwStatus.learnCycleActive;
    }

    // The qualification is needed: inside the class the bare name finds this member, which hides
    // the function of the namespace.
    void ExpectOutcome(u32 alert, u32 status) { standin::ExpectOutcome(rig, alert, status); }
};

TEST_F(BatteryCommands, EachOperationChangesTheBatteryAndPostsItsAlert) {
    EXPECT_EQ(Operation(SS_CMD_SET_LEARN_MODE_WARN), 0u);
    ExpectOutcome(0x8A9, 0);
    EXPECT_EQ(Properties().autoLearnMode, MR_BBU_AUTO_LEARN_WARN);
    EXPECT_THAT(rig.Requests(SL_SET_BBU_PROPERTIES), ElementsAre(Request(SL_SET_BBU_PROPERTIES)));
    EXPECT_EQ(rig.Requests(SL_SET_BBU_PROPERTIES).at(0).record.ctrlId,
              rig.controller(1).Model().id);

    rig.Forget();
    EXPECT_EQ(Operation(SS_CMD_SET_LEARN_MODE_AUTO), 0u);
    ExpectOutcome(0x8A8, 0);
    EXPECT_EQ(Properties().autoLearnMode, MR_BBU_AUTO_LEARN_AUTO);

    rig.Forget();
    EXPECT_EQ(Operation(SS_CMD_START_BATTERY_LEARN), 0u);
    ExpectOutcome(0x880, 0);
    EXPECT_TRUE(Learning());
    // A cycle cannot start while one runs; the firmware's reason is not the host's.
    rig.Forget();
    // Relies on the cycle started just above still running. The alert changes to 3058 and the
    // status to 2050, as for the other failures here.
    EXPECT_EQ(Operation(SS_CMD_START_BATTERY_LEARN), 2050u);
    ExpectOutcome(3058, 2050);
}

TEST_F(BatteryCommands, AnUnknownOperationPostsNothingAndSendsNothing) {
    // An unknown code and a missing one get 2052 and no alert, unlike a known operation that
    // fails, which posts 3058 with 2050.
    EXPECT_EQ(Operation(72), 2052u);
    EXPECT_EQ(rig.Send(BatterySimpleOperation, {.param0 = rig.Battery(1), .param1 = nullptr}),
              2052u);
    EXPECT_THAT(rig.Notifications(), IsEmpty());
    EXPECT_THAT(rig.Requests(), IsEmpty());
}

TEST_F(BatteryCommands, ADelayOfAWeekAtMostIsStoredAndTheRestOfThePropertiesStay) {
    EXPECT_EQ(Delay({{SSPROP_LEARN_DELAY_HOURS_U32, 168}}), 0u);
    ExpectOutcome(0x883, 0);
    EXPECT_EQ(Properties().learnDelayInterval, 168);
    EXPECT_EQ(Properties().autoLearnMode, MR_BBU_AUTO_LEARN_DISABLED);

    // A week is 7 * 24 = 168 hours, so 169 is the first value too large. 0x100 + 24 is 280, which
    // cut to a byte would be an acceptable 24, so the limit has to apply to the whole number. The
    // empty set has no delay at all.
    for (const Set& refused : {Set{{SSPROP_LEARN_DELAY_HOURS_U32, 169}},
                               Set{{SSPROP_LEARN_DELAY_HOURS_U32, 0x100 + 24}}, Set{}}) {
        rig.Forget();
        EXPECT_EQ(Delay(refused), 2050u);
        ExpectOutcome(3058, 2050);
        EXPECT_THAT(rig.Requests(), IsEmpty());
    }
    EXPECT_EQ(Properties().learnDelayInterval, 168);
}

TEST_F(BatteryCommands, PropertiesThatCannotBeReadAreNotWritten) {
    // The mode is one field of a record that is read, changed and written back. If the read fails
    // there is nothing to change, and a write would overwrite the other properties.
    rig.controller(1).Refuse(SL_GET_BBU_PROPERTIES, MFI_STAT_INVALID_SEQUENCE_NUMBER);
    EXPECT_EQ(Operation(SS_CMD_SET_LEARN_MODE_WARN), 2050u);
    ExpectOutcome(3058, 2050);
    EXPECT_THAT(rig.Requests(SL_SET_BBU_PROPERTIES), IsEmpty());
    EXPECT_EQ(Properties().autoLearnMode, MR_BBU_AUTO_LEARN_DISABLED);
}

TEST_F(BatteryCommands, ABatteryThatDoesNotNameItsControllerReachesNone) {
    // Falling back on controller 0 would show up as a request, so an empty list proves more than
    // the status does. The delay of 1 hour below is valid, which leaves the missing controller
    // number as the sole cause.
    const Set nameless = rig.Battery(1).Without({SSPROP_CONTROLLERNUM_U32});
    for (const u32 code : {SS_CMD_START_BATTERY_LEARN, SS_CMD_SET_LEARN_MODE_AUTO}) {
        rig.Forget();
        EXPECT_EQ(Operation(code, nameless), 2050u);
        ExpectOutcome(3058, 2050);
        EXPECT_THAT(rig.Requests(), IsEmpty());
    }
    rig.Forget();
    EXPECT_EQ(rig.Send(Delay_Learn,
                       {.param0 = nameless, .param1 = Set{{SSPROP_LEARN_DELAY_HOURS_U32, 1}}}),
              2050u);
    EXPECT_THAT(rig.Requests(), IsEmpty());
}

}  // namespace
}  // namespace standin
