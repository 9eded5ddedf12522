#include "sasmok/controller/controller_properties.h"

#include "platform/host/controller_masks.h"
#include "sasmok/sasmok.h"
#include "tests/controller/posted.h"
#include "tests/support/internals_test.h"

namespace standin {
namespace {

using enum mokcmds;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

constexpr u32 ON = 1;
constexpr u32 OFF = 2;

// The controller under test is the second: a command that fell back on controller 0 would change
// the first. Copyback and both kinds of copyback on predictive failure are on, abort on error too.
constexpr char kMachine[] = R"({"controllers": [{}, {"properties": {
    "rebuildRate": 30, "ccRate": 40, "bgiRate": 50, "reconRate": 60,
    "abortCCOnError": 1, "copyBackDisabled": 0, "SMARTerEnabled": 1, "SSDSMARTerEnabled": 1,
    "restoreHotSpareOnInsertion": 0, "loadBalanceMode": 0, "diskCacheSettingForSysPDs": 0}}]})";

class ControllerProperties : public InternalsTest {
  protected:
    ControllerProperties() {
        Boot(kMachine);
        rig.Forget();
    }

    // As published, and able to change its load balance.
    Set Controller() const {
        return rig.Controller(1).With({{SSPROP_CTRL_METHOD_MASK_U32, 0xC0000}});
    }

    u32 Change(const Set& request, const Set& controller) {
        return rig.Send(SetChangeControllerProperties, {.param0 = controller, .param1 = request});
    }
    u32 Change(const Set& request) { return Change(request, Controller()); }
    u32 SetRates(const Set& request, const Set& controller) {
        return rig.Send(SetControllerRate, {.param0 = controller, .param1 = request});
    }
    u32 SetRates(const Set& request) { return SetRates(request, rig.Controller(1)); }

    MR_CTRL_PROP Properties() const { return rig.controller(1).Model().info.properties; }

    // One completion came back, with `status`, and the command set with it.
    void ExpectCompletedOnce(u32 status) {
        EXPECT_THAT(Completions(rig), ElementsAre(Completion(status)));
        EXPECT_EQ(rig.UnreturnedCommandSets(), 0u);
    }
};

TEST_F(ControllerProperties, TheFirstRateOfTheRequestIsWrittenWithTheBlocksSequenceNumber) {
    const u16 seqNum = Properties().seqNum;
    EXPECT_EQ(SetRates({{SSPROP_CHECK_CONSISTENCY_RATE_U32, 70}, {SSPROP_REBUILD_RATE_U32, 80}}),
              0u);
    EXPECT_THAT(PostedMethods(rig), ElementsAre(Posted{0, 0x85E}));
    ExpectCompletedOnce(0);
    EXPECT_EQ(Properties().rebuildRate, 80);
    EXPECT_EQ(Properties().ccRate, 40);
    const std::vector<RecordedRequest> writes = rig.Requests(SL_SET_CTRL_PROPERTIES);
    ASSERT_THAT(writes, SizeIs(1));
    EXPECT_EQ(writes[0].record.ctrlId, rig.controller(1).id());
    EXPECT_EQ(writes[0].record.genericRef.seqNum, seqNum);
    // The firmware tells of the rate that it changed, and of nothing else.
    const std::vector<MR_EVT_DETAIL> events = rig.controller(1).Model().log.events;
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().code, MR_EVT_CTRL_REBUILD_RATE_CHANGED);
    EXPECT_STREQ(events.back().description, "Rebuild rate changed to 80%");
}

TEST_F(ControllerProperties, EachRateHasItsAlertAndARequestWithoutOneOnlyEndsTheCommand) {
    const struct {
        PropertyId rate;
        u32 alert;
        u8 MR_CTRL_PROP::*field;
    } rows[] = {
        {SSPROP_PATROL_READ_RATE_U32, 0x8BA, &MR_CTRL_PROP::patrolReadRate},
        {SSPROP_BGI_RATE_U32, 0x8B9, &MR_CTRL_PROP::bgiRate},
        {SSPROP_CHECK_CONSISTENCY_RATE_U32, 0x8BB, &MR_CTRL_PROP::ccRate},
        {SSPROP_RECONSTRUCTION_RATE_U32, 0x8DB, &MR_CTRL_PROP::reconRate},
    };
    for (const auto& row : rows) {
        rig.Forget();
        EXPECT_EQ(SetRates({{row.rate, 15}}), 0u) << row.alert;
        EXPECT_THAT(PostedMethods(rig), ElementsAre(Posted{0, row.alert}));
        EXPECT_EQ(Properties().*row.field, 15);
    }
    rig.Forget();
    EXPECT_EQ(SetRates({}), 0u);
    EXPECT_THAT(PostedMethods(rig), ElementsAre(Posted{0, 0}));
    ExpectCompletedOnce(0);
}

TEST_F(ControllerProperties, ABlockChangedSinceItWasReadIsRefusedAsOutOfSync) {
    rig.controller(1).Change([](standin::Controller& c) { c.info.properties.seqNum = 7; });
    rig.controller(1).Before(SL_SET_CTRL_PROPERTIES, [&](const RecordedRequest&) {
        rig.controller(1).Change([](standin::Controller& c) { c.info.properties.seqNum += 3; });
    });
    EXPECT_EQ(SetRates({{SSPROP_REBUILD_RATE_U32, 80}}), 2182u);
    EXPECT_THAT(PostedMethods(rig), ElementsAre(Posted{2182, 3058}));
    ExpectCompletedOnce(2182);
    EXPECT_EQ(Properties().rebuildRate, 30);
}

TEST_F(ControllerProperties, RatesOfAControllerThatCannotBeReadOrNamedAreNotWritten) {
    rig.controller(1).Refuse(SL_GET_CTRL_PROPERTIES, MFI_STAT_INVALID_CMD, 1);
    EXPECT_EQ(SetRates({{SSPROP_REBUILD_RATE_U32, 80}}), 2050u);
    EXPECT_THAT(PostedMethods(rig), ElementsAre(Posted{2050, 3058}));
    ExpectCompletedOnce(2050);

    rig.Forget();
    rig.controller(1).Refuse(SL_SET_CTRL_PROPERTIES, MFI_STAT_INVALID_PARAMETER, 1);
    EXPECT_EQ(SetRates({{SSPROP_REBUILD_RATE_U32, 80}}), 2050u);
    EXPECT_THAT(PostedMethods(rig), ElementsAre(Posted{2050, 3058}));

    rig.Forget();
    EXPECT_EQ(SetRates({{SSPROP_REBUILD_RATE_U32, 80}},
                       rig.Controller(1).Without({SSPROP_CONTROLLERNUM_U32})),
              2050u);
    EXPECT_THAT(PostedMethods(rig), ElementsAre(Posted{2050, 3058}));
    EXPECT_THAT(rig.Requests(), IsEmpty());
    EXPECT_EQ(Properties().rebuildRate, 30);
}

TEST_F(ControllerProperties, EveryKindOfChangeHasItsAlertAndOnlyTheFirstCompletesTheCommand) {
    EXPECT_EQ(Change({{SSPROP_PERSISTENT_HOTSPARE_U32, ON},
                      {SSPROP_ABORT_CC_ON_ERROR_U32, OFF},
                      {SSPROP_LOAD_BALANCE_MODE_U32, OFF},
                      {SSPROP_SMART_COPYBACK_U32, OFF},
                      {SSPROP_NONRAID_DISK_CACHE_POLICY_U32, u32{MR_DISK_CACHE_DISABLED}},
                      {SSPROP_REBUILD_RATE_U32, 90}}),
              0u);
    EXPECT_THAT(PostedMethods(rig),
                ElementsAre(Posted{0, 0x8BD}, Posted{0, 0x992}, Posted{0, 0x8B6}, Posted{0, 0x8B2},
                            Posted{0, 0x95A}));
    ExpectCompletedOnce(0);

    const MR_CTRL_PROP properties = Properties();
    EXPECT_EQ(properties.restoreHotSpareOnInsertion, 1);
    EXPECT_EQ(properties.abortCCOnError, 0);
    EXPECT_EQ(properties.loadBalanceMode, 1);
    EXPECT_EQ(properties.SMARTerEnabled, 0u);
    EXPECT_EQ(properties.SSDSMARTerEnabled, 0u);
    EXPECT_EQ(properties.diskCacheSettingForSysPDs, MR_DISK_CACHE_DISABLED);
    EXPECT_EQ(properties.rebuildRate, 90);
    EXPECT_EQ(properties.ccRate, 40);
    // One write, without a sequence number.
    const std::vector<RecordedRequest> writes = rig.Requests(SL_SET_CTRL_PROPERTIES);
    ASSERT_THAT(writes, SizeIs(1));
    EXPECT_EQ(writes[0].record.genericRef.seqNum, 0);
    EXPECT_EQ(writes[0].record.ctrlId, rig.controller(1).id());
}

TEST_F(ControllerProperties, SwitchingCopybackOffSwitchesCopybackOnPredictionOffWithIt) {
    EXPECT_EQ(Change({{SSPROP_COPYBACK_DISABLED_U32, OFF}, {SSPROP_SMART_COPYBACK_U32, ON}}), 0u);
    EXPECT_THAT(PostedMethods(rig), ElementsAre(Posted{0, 0x8BC}, Posted{0, 0x8B6}));
    ExpectCompletedOnce(0);
    EXPECT_EQ(Properties().copyBackDisabled, 1u);
    EXPECT_EQ(Properties().SMARTerEnabled, 0u);
    EXPECT_EQ(Properties().SSDSMARTerEnabled, 0u);

    // While copyback is off, copyback on prediction cannot be switched on.
    rig.Forget();
    EXPECT_EQ(Change({{SSPROP_SMART_COPYBACK_U32, ON}}), 0u);
    EXPECT_THAT(PostedMethods(rig), IsEmpty());
    EXPECT_EQ(Properties().SMARTerEnabled, 0u);
}

// Copyback comes back first, so copyback on prediction may come back with it.
TEST_F(ControllerProperties, WhatIsOffIsSwitchedBackOnInOneWrite) {
    EXPECT_EQ(Change({{SSPROP_COPYBACK_DISABLED_U32, OFF}, {SSPROP_LOAD_BALANCE_MODE_U32, OFF}}),
              0u);
    rig.Forget();
    EXPECT_EQ(Change({{SSPROP_COPYBACK_DISABLED_U32, ON},
                      {SSPROP_SMART_COPYBACK_U32, ON},
                      {SSPROP_LOAD_BALANCE_MODE_U32, ON}}),
              0u);
    EXPECT_THAT(PostedMethods(rig),
                ElementsAre(Posted{0, 0x8BC}, Posted{0, 0x8B6}, Posted{0, 0x8B2}));
    ExpectCompletedOnce(0);
    const MR_CTRL_PROP properties = Properties();
    EXPECT_EQ(properties.copyBackDisabled, 0u);
    EXPECT_EQ(properties.SMARTerEnabled, 1u);
    EXPECT_EQ(properties.SSDSMARTerEnabled, 1u);
    EXPECT_EQ(properties.loadBalanceMode, 0);
    EXPECT_THAT(rig.Requests(SL_SET_CTRL_PROPERTIES), SizeIs(1));
}

TEST_F(ControllerProperties, ARequestThatChangesNothingWritesAndPostsNothing) {
    const Set unchanged[] = {
        {{SSPROP_ABORT_CC_ON_ERROR_U32, ON},
         {SSPROP_COPYBACK_DISABLED_U32, ON},
         {SSPROP_SMART_COPYBACK_U32, ON},
         {SSPROP_PERSISTENT_HOTSPARE_U32, OFF},
         {SSPROP_LOAD_BALANCE_MODE_U32, ON},
         {SSPROP_REBUILD_RATE_U32, 30},
         {SSPROP_NONRAID_DISK_CACHE_POLICY_U32, 0}},
        // Zero asks for nothing.
        {{SSPROP_ABORT_CC_ON_ERROR_U32, 0}, {SSPROP_PERSISTENT_HOTSPARE_U32, 0}},
        {},
    };
    for (const Set& request : unchanged) {
        rig.Forget();
        EXPECT_EQ(Change(request), 0u) << request;
        EXPECT_THAT(PostedMethods(rig), IsEmpty());
        EXPECT_THAT(rig.Requests(SL_SET_CTRL_PROPERTIES), IsEmpty());
    }
}

TEST_F(ControllerProperties, WhatThePersonalityOrTheMaskForbidsIsIgnored) {
    // Without the load-balance bits in its mask, and in HBA personality.
    const Set hba =
        rig.Controller(1).With({{SSPROP_CTRL_PERSONALITY_U32, u32{MR_CTRL_PERSONALITY_HBA}},
                                {SSPROP_CTRL_METHOD_MASK_U32, 0}});
    EXPECT_EQ(Change({{SSPROP_ABORT_CC_ON_ERROR_U32, OFF},
                      {SSPROP_COPYBACK_DISABLED_U32, OFF},
                      {SSPROP_LOAD_BALANCE_MODE_U32, OFF}},
                     hba),
              0u);
    EXPECT_THAT(PostedMethods(rig), IsEmpty());
    EXPECT_EQ(Properties().abortCCOnError, 1);
    EXPECT_EQ(Properties().copyBackDisabled, 0u);
    EXPECT_EQ(Properties().loadBalanceMode, 0);
}

TEST_F(ControllerProperties, RatesAndTheHotSpareAloneAreTheControllersPropertiesChange) {
    EXPECT_EQ(Change({{SSPROP_BGI_RATE_U32, 11}, {SSPROP_RECONSTRUCTION_RATE_U32, 12}}), 0u);
    EXPECT_THAT(PostedMethods(rig), ElementsAre(Posted{0, 0x8AA}));
    ExpectCompletedOnce(0);
    EXPECT_EQ(Properties().bgiRate, 11);
    EXPECT_EQ(Properties().reconRate, 12);

    rig.Forget();
    EXPECT_EQ(
        Change({{SSPROP_PERSISTENT_HOTSPARE_U32, ON}, {SSPROP_CHECK_CONSISTENCY_RATE_U32, 13}}),
        0u);
    EXPECT_THAT(PostedMethods(rig), ElementsAre(Posted{0, 0x95A}, Posted{0, 0x8AA}));
    ExpectCompletedOnce(0);

    // A switch that is on goes off for anything but "on".
    rig.Forget();
    EXPECT_EQ(Change({{SSPROP_PERSISTENT_HOTSPARE_U32, 7}}), 0u);
    EXPECT_THAT(PostedMethods(rig), ElementsAre(Posted{0, 0x95B}, Posted{0, 0x8AA}));
    EXPECT_EQ(Properties().restoreHotSpareOnInsertion, 0);
}

TEST_F(ControllerProperties, AFixedViewCannotBeSwitchedAloneButWithOtherChanges) {
    const Set fixed = Controller().With({{SSPROP_CONTROLLER_MODEL_U32, 0x1FD4}});
    EXPECT_EQ(Change({{SSPROP_MULTIPATH_U32, OFF}}, fixed), 2052u);
    EXPECT_THAT(PostedMethods(rig), ElementsAre(Posted{2052, 3058}));
    ExpectCompletedOnce(2052);
    EXPECT_THAT(rig.Requests(SL_SET_CTRL_PROPERTIES), IsEmpty());

    rig.Forget();
    EXPECT_EQ(Change({{SSPROP_MULTIPATH_U32, OFF}, {SSPROP_REBUILD_RATE_U32, 45}}, fixed), 0u);
    EXPECT_THAT(PostedMethods(rig), ElementsAre(Posted{0, 0x942}));
    ExpectCompletedOnce(0);
    EXPECT_EQ(Properties().rebuildRate, 45);
}

TEST_F(ControllerProperties, SwitchingTheViewOffRediscoversTheControllerBeforeTheWrite) {
    EXPECT_EQ(Change({{SSPROP_MULTIPATH_U32, OFF}}), 0u);
    EXPECT_THAT(PostedMethods(rig), ElementsAre(Posted{0, 0x942}));
    ExpectCompletedOnce(0);
    // Nothing in the block changed.
    EXPECT_THAT(rig.Requests(SL_SET_CTRL_PROPERTIES), IsEmpty());
    EXPECT_THAT(rig.Requests(RequestMatch(SL_GET_CTRL_INFO).OnController(rig.controller(1).id())),
                testing::Not(IsEmpty()));

    // A view that is already off stays as it is.
    rig.Forget();
    EXPECT_EQ(Change({{SSPROP_MULTIPATH_U32, OFF}},
                     Controller().With({{SSPROP_MULTIPATH_U32, MULTIPATH_VIEW_OFF}})),
              0u);
    EXPECT_THAT(PostedMethods(rig), IsEmpty());
}

TEST_F(ControllerProperties, FailuresOfTheBlockAreTheHostsErrorAndTheCommandsFailure) {
    rig.controller(1).Refuse(SL_GET_CTRL_PROPERTIES, MFI_STAT_INVALID_CMD, 1);
    EXPECT_EQ(Change({{SSPROP_ABORT_CC_ON_ERROR_U32, OFF}}), 2050u);
    EXPECT_THAT(PostedMethods(rig), ElementsAre(Posted{0xFFFFFFFF, 3058}));
    ExpectCompletedOnce(0xFFFFFFFF);

    rig.Forget();
    rig.controller(1).Refuse(SL_SET_CTRL_PROPERTIES, MFI_STAT_INVALID_CMD, 1);
    EXPECT_EQ(Change({{SSPROP_ABORT_CC_ON_ERROR_U32, OFF}}), 2050u);
    EXPECT_THAT(PostedMethods(rig), ElementsAre(Posted{0xFFFFFFFF, 3058}));
    EXPECT_EQ(Properties().abortCCOnError, 1);
}

TEST_F(ControllerProperties, AControllerThatIsNotNamedIsNotTouched) {
    EXPECT_EQ(Change({{SSPROP_ABORT_CC_ON_ERROR_U32, OFF}},
                     Controller().Without({SSPROP_CONTROLLERNUM_U32})),
              2050u);
    EXPECT_THAT(PostedMethods(rig), IsEmpty());
    EXPECT_THAT(rig.Notifications(), IsEmpty());
    EXPECT_THAT(rig.Requests(), IsEmpty());
    EXPECT_EQ(rig.controller(0).Model().info.properties.abortCCOnError, 0);
}

TEST_F(ControllerProperties, WhenTheFirstPostFailsTheNextOneCompletesTheCommand) {
    FailCall(HostCall::QueuePut, 1);
    EXPECT_EQ(Change({{SSPROP_COPYBACK_DISABLED_U32, OFF}}), 0u);
    EXPECT_THAT(PostedMethods(rig), ElementsAre(Posted{0, 0x8BC}, Posted{0, 0x8B6}));
    ExpectCompletedOnce(0);

    // A plain alert before the one that completes does not take the command set.
    rig.Forget();
    FailCall(HostCall::QueuePut, 1);
    EXPECT_EQ(Change({{SSPROP_PERSISTENT_HOTSPARE_U32, ON}, {SSPROP_REBUILD_RATE_U32, 5}}), 0u);
    EXPECT_THAT(PostedMethods(rig), ElementsAre(Posted{0, 0x95A}, Posted{0, 0x8AA}));
    ExpectCompletedOnce(0);
}

TEST_F(ControllerProperties, WhicheverAllocationFailsTheEndIsToldAtMostOnceAndNothingIsLeft) {
    const Set request{{SSPROP_COPYBACK_DISABLED_U32, OFF},
                      {SSPROP_PERSISTENT_HOTSPARE_U32, ON},
                      {SSPROP_REBUILD_RATE_U32, 90}};
    ClearFaults();
    EXPECT_EQ(Change(request), 0u);
    const u64 allocations = AllocationsAttempted();
    ASSERT_GT(allocations, 0u);
    constexpr u64 kSamples = 40;
    for (u64 nth = 1; nth <= allocations; nth += allocations / kSamples + 1) {
        SCOPED_TRACE("allocation " + std::to_string(nth));
        Boot(kMachine);
        rig.Forget();
        FailAllocation(nth);
        Change(request);
        EXPECT_LE(Completions(rig).size(), 1u);
        EXPECT_EQ(rig.Leftovers(), "");
    }
}

TEST_F(ControllerProperties, EachCombinationOfFirmwareReportedChangesHasItsAlert) {
    const struct {
        u32 change;
        u32 alert;
    } rows[] = {
        {0, 0},     {1, 2237},  {2, 2236},  {3, 2231},  {4, 2230},       {5, 2229},
        {6, 2228},  {7, 2227},  {8, 2226},  {9, 2225},  {10, 2224},      {11, 2223},
        {12, 2222}, {13, 2221}, {14, 2220}, {15, 2219}, {16, 2370},      {20, 2370},
        {31, 2370}, {32, 2450}, {33, 0},    {64, 0},    {0xFFFFFFFF, 0},
    };
    for (const auto& row : rows) {
        sasmok::cache->aen_new = 99;
        sasmok::sasSetChangeControllerPropertiesAEN(row.change);
        EXPECT_EQ(sasmok::cache->aen_new, row.alert) << row.change;
    }
}

}  // namespace
}  // namespace standin
