#include "sasmok/controller/power_saving.h"

#include <cstring>

#include "sasmok/sasmok.h"
#include "tests/controller/posted.h"
#include "tests/support/internals_test.h"

namespace standin {
namespace {

using enum mokcmds;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;
using testing::SizeIs;

constexpr u32 ON = 1;
constexpr u32 OFF = 2;

// The controller under test is the second, so that a default of 0 would miss it.
constexpr char kMachine[] = R"({"controllers": [{}, {}]})";

class PowerSaving : public InternalsTest {
  protected:
    PowerSaving() {
        Boot(kMachine);
        rig.Forget();
    }

    u32 Change(const Set& request) {
        return rig.Send(SetChangeControllerProperties,
                        {.param0 = rig.Controller(1), .param1 = request});
    }

    MR_CTRL_PROP Properties() const { return rig.controller(1).Model().info.properties; }
    std::string Pending() const { return sasmok::cache->pDSWstrDSWPropertiesChanges; }

    void ExpectOutcome(u32 alert, u32 status) {
        EXPECT_THAT(PostedMethods(rig), ElementsAre(Posted{status, alert}));
        EXPECT_THAT(Completions(rig), ElementsAre(Completion(status)));
        EXPECT_EQ(rig.UnreturnedCommandSets(), 0u);
    }
};

TEST_F(PowerSaving, TheChangedSettingsAreNamedInTheAlertOfTheFirmwaresEvent) {
    // The firmware's events reach the plug-in once it watches for them.
    EXPECT_EQ(rig.StartMonitoring(), 0u);
    rig.Forget();
    EXPECT_EQ(Change({{SSPROP_SPINDOWN_UNCONFIGURED_U32, ON},
                      {SSPROP_SPINDOWN_HOTSPARES_U32, ON},
                      {SSPROP_SPINDOWN_DELAY_U32, 45},
                      {SSPROP_DISABLEVDPSINTERVAL_U32, 0x105}}),
              0u);
    ExpectOutcome(0x9A0, 0);
    const MR_CTRL_PROP properties = Properties();
    EXPECT_EQ(properties.enableSpinDownUnconfigured, 1u);
    EXPECT_EQ(properties.disableSpinDownHS, 0u);
    EXPECT_EQ(properties.spinDownTime, 45);
    EXPECT_EQ(properties.disableLdPSInterval, 5);
    EXPECT_THAT(rig.Notifications(),
                Contains(Alert(0x95E, {},
                               {"Spin Down Unconfigured Drives,Spin Down Hot Spares,"
                                "Time Interval for Spin Down,"
                                "Time Interval for Cofigured Drives Spin Up,"})));
    EXPECT_EQ(Pending(), "");
    // Written with the block's sequence number.
    const std::vector<RecordedRequest> writes = rig.Requests(SL_SET_CTRL_PROPERTIES);
    ASSERT_THAT(writes, SizeIs(1));
    EXPECT_EQ(writes[0].record.ctrlId, rig.controller(1).id());
}

TEST_F(PowerSaving, AppliedSettingsThatChangeNothingAreWrittenButNotNamed) {
    // Hot spares are not spun down, and the delay is 30 minutes, already.
    EXPECT_EQ(Change({{SSPROP_SPINDOWN_HOTSPARES_U32, OFF}, {SSPROP_SPINDOWN_DELAY_U32, 30}}), 0u);
    ExpectOutcome(0x9A0, 0);
    EXPECT_THAT(rig.Requests(SL_SET_CTRL_PROPERTIES), SizeIs(1));
    EXPECT_THAT(rig.Alerts(), Not(Contains(0x95E)));
}

TEST_F(PowerSaving, TheNamesAreLeftForTheEventBeforeTheWriteAndTakenBackWhenItFails) {
    std::string atWrite;
    rig.controller(1).Before(SL_SET_CTRL_PROPERTIES,
                             [&](const RecordedRequest&) { atWrite = Pending(); });
    EXPECT_EQ(Change({{SSPROP_SPINDOWN_UNCONFIGURED_U32, ON}}), 0u);
    EXPECT_EQ(atWrite, "Spin Down Unconfigured Drives,");

    rig.Forget();
    std::strcpy(sasmok::cache->pDSWstrDSWPropertiesChanges, "Start Time,");
    sasmok::cache->balancedpowersaving = 0;
    rig.controller(1).Refuse(SL_SET_CTRL_PROPERTIES, MFI_STAT_INVALID_CMD, 1);
    EXPECT_EQ(Change({{SSPROP_DEFAULTVDPSPOLICY_T10_U32, ON},
                      {SSPROP_SPINDOWN_CONFIGURED_U32, OFF},
                      {SSPROP_SPINDOWN_UNCONFIGURED_U32, OFF}}),
              0xFFFFFFFFu);
    ExpectOutcome(3058, 0xFFFFFFFF);
    EXPECT_EQ(Pending(), "Start Time,");
    EXPECT_EQ(sasmok::cache->balancedpowersaving, 0u);
    EXPECT_EQ(Properties().defaultLdPSPolicy, MR_LD_PS_POLICY_NONE);
}

TEST_F(PowerSaving, IdleCAloneChangesNothingAndIsStillReportedAsSet) {
    EXPECT_EQ(Change({{SSPROP_DEFAULTVDPSPOLICY_T10_U32, ON}}), 0u);
    ExpectOutcome(0x9A0, 0);
    EXPECT_THAT(rig.Requests(SL_SET_CTRL_PROPERTIES), IsEmpty());
}

TEST_F(PowerSaving, ABlockThatCannotBeReadFailsTheCommand) {
    rig.controller(1).Refuse(SL_GET_CTRL_PROPERTIES, MFI_STAT_INVALID_CMD, 1);
    EXPECT_EQ(Change({{SSPROP_SPINDOWN_DELAY_U32, 10}}), 2050u);
    ExpectOutcome(3058, 0xFFFFFFFF);
    EXPECT_THAT(rig.Requests(SL_SET_CTRL_PROPERTIES), IsEmpty());
}

TEST_F(PowerSaving, TheWindowStartsAtMinutesAfterMidnightAndAnythingElseIsRefused) {
    const struct {
        const char* text;
        u16 minutes;
        u32 status;
    } rows[] = {
        {"01:30:PM", 810, 0},
        {"12:15:AM", 15, 0},
        {"12:15:PM", 735, 0},
        {"11:59:PM", 1439, 0},
        {"7:05", 425, 0},
        {"ab:cd:PM", 0, 0xFFFFFFFF},
        {"13:00:PM", 0, 0xFFFFFFFF},
        {"10:60:AM", 0, 0xFFFFFFFF},
        {"010:30:AM", 0, 0xFFFFFFFF},
        {"", 0, 0},
    };
    for (const auto& row : rows) {
        rig.Forget();
        rig.controller(1).Change(
            [](standin::Controller& c) { c.info.properties.disableLdPSTime = 1; });
        EXPECT_EQ(Change({{SSPROP_DISABLEVDPSTIME_STRING, row.text}}), row.status) << row.text;
        if (row.status == 0) {
            EXPECT_EQ(Properties().disableLdPSTime, row.minutes) << row.text;
            ExpectOutcome(0x9A0, 0);
        } else {
            EXPECT_EQ(Properties().disableLdPSTime, 1) << row.text;
            ExpectOutcome(3058, 0xFFFFFFFF);
            EXPECT_THAT(rig.Requests(SL_SET_CTRL_PROPERTIES), IsEmpty());
        }
    }
    // Nothing is written, even with another setting beside it.
    rig.Forget();
    EXPECT_EQ(Change({{SSPROP_DISABLEVDPSTIME_STRING, "99"}, {SSPROP_SPINDOWN_DELAY_U32, 5}}),
              0xFFFFFFFFu);
    EXPECT_THAT(rig.Requests(SL_SET_CTRL_PROPERTIES), IsEmpty());
    EXPECT_EQ(Properties().spinDownTime, 30);
}

TEST_F(PowerSaving, TheQualityOfServiceFlagIsStoredOnTheControllerAlone) {
    EXPECT_EQ(Change({{SSPROP_QOS_UI_ENABLE_U32, 1}}), 0u);
    ExpectOutcome(0x9A0, 0);
    EXPECT_EQ(rig.Controller(1).U32(SSPROP_QOS_UI_ENABLE_U32), 1u);
    EXPECT_FALSE(rig.Controller(0).Has(SSPROP_QOS_UI_ENABLE_U32));
    EXPECT_THAT(rig.Requests(SL_SET_CTRL_PROPERTIES), IsEmpty());
}

// Idle C and spin-down of configured disks choose the policy together.
TEST_F(PowerSaving, EachPairOfIdleCAndSpinDownHasItsPolicy) {
    constexpr char kIdleCFirst[] =
        "Automatic Disk Power Saving(Idle C),Spin Down Configured Drives,";
    constexpr char kSpinDownFirst[] =
        "Spin Down Configured Drives,Automatic Disk Power Saving(Idle C),";
    const struct {
        u32 idleC;
        u32 spinDown;
        u8 before;
        u8 after;
        u32 balanced;
        const char* named;  // "" for none
        int count;
    } rows[] = {
        {ON, ON, MR_LD_PS_POLICY_NONE, 10, 0, kIdleCFirst, 1},
        {ON, ON, MR_LD_PS_POLICY_T10, 10, 0, "", 1},
        {ON, ON, MR_LD_PS_POLICY_MAX, 10, 0, "", 1},
        {ON, ON, 10, 10, 0, "", 1},
        {ON, OFF, 10, MR_LD_PS_POLICY_NONE, 1, kIdleCFirst, 1},
        {ON, OFF, MR_LD_PS_POLICY_NONE, MR_LD_PS_POLICY_NONE, 1, "", 1},
        {OFF, ON, MR_LD_PS_POLICY_NONE, MR_LD_PS_POLICY_MAX, 0, kIdleCFirst, 1},
        {OFF, ON, MR_LD_PS_POLICY_MAX, MR_LD_PS_POLICY_MAX, 0, "", 1},
        {OFF, OFF, 10, MR_LD_PS_POLICY_NONE, 0, kSpinDownFirst, 1},
        {OFF, OFF, MR_LD_PS_POLICY_NONE, MR_LD_PS_POLICY_NONE, 0, "", 1},
        {3, ON, 10, 10, 7, "", 0},
        {ON, 0, 10, 10, 7, "", 0},
    };
    for (const auto& row : rows) {
        const HostSet request({{SSPROP_DEFAULTVDPSPOLICY_T10_U32, row.idleC},
                               {SSPROP_SPINDOWN_CONFIGURED_U32, row.spinDown}});
        _mokmulti block{.param1 = request.get()};
        MR_CTRL_PROP properties{.defaultLdPSPolicy = row.before};
        sasmok::cache->balancedpowersaving = 7;
        int count = 0;
        std::string changes;
        EXPECT_EQ(sasmok::sasProcessDSWControllerProperties(&block, count, changes, properties),
                  0u);
        EXPECT_EQ(properties.defaultLdPSPolicy, row.after) << row.idleC << row.spinDown;
        EXPECT_EQ(sasmok::cache->balancedpowersaving, row.balanced) << row.idleC << row.spinDown;
        EXPECT_EQ(changes, row.named) << row.idleC << row.spinDown;
        EXPECT_EQ(count, row.count) << row.idleC << row.spinDown;
    }
}

TEST(CalendarTime, ValuesOutOfTheirRangeAreNoTime) {
    EXPECT_NE(sasmok::dateToTimeT(12, 31, 2026, 23, 59), sasmok::badTime());
    EXPECT_EQ(sasmok::dateToTimeT(3, 1, 2026, 10, 1) - sasmok::dateToTimeT(3, 1, 2026, 9, 0), 3660);
    for (const auto& [month, day, hour, minute] : {std::array{0, 1, 0, 0},
                                                   {13, 1, 0, 0},
                                                   {1, 0, 0, 0},
                                                   {1, 32, 0, 0},
                                                   {1, 1, 24, 0},
                                                   {1, 1, -1, 0},
                                                   {1, 1, 0, 60}}) {
        EXPECT_EQ(sasmok::dateToTimeT(month, day, 2026, hour, minute), sasmok::badTime());
    }
    EXPECT_EQ(sasmok::badTime(), -1);
}

}  // namespace
}  // namespace standin
