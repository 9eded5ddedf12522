/*
 * Starts the plug-in with chosen settings and checks what it makes of them, both in the global
 * `cache` and in the settings it writes back. The tests start it through Initialize,
 * InitializeWith or PolicyOf and then read the cache, which exists only after a start that
 * succeeded. Several tests start it more than once to compare one configuration with another.
 */
#include "sasmok/sasmok.h"
#include "tests/support/internals_test.h"

namespace standin {
namespace {

using sasmok::cache;
using testing::Each;
using testing::ElementsAre;

class StartupSettings : public InternalsTest {
  protected:
    using Settings = std::vector<SettingEntry>;

    // Every key of the plug-in's own, so that none is defaulted.
    static Settings Complete() {
        // ThreadStartTimeout is left out, and a start with this set still has to count as a later
        // one. The values mix forms on purpose: "4 seconds" reads as 4, "none" as 0 and "-6" as a
        // negative number.
        return {{"sasmok", "TerminateCommandCompleteTimeout", "1"},
                {"sasmok", "VDtoOSCorrelationTimeout", "2"},
                {"sasmok", "BtmDelayTime", "4 seconds"},
                {"sasmok", "SmartIRPollInterval", "none"},
                {"sasmok", "SmartIRRemindInterval", "-6"},
                {"sasmok", "ReportAlertsOnStart", "oN"},
                {"sasmok", "ReportStartUpEvents", "On"}};
    }

    void InitializeWith(const Settings& settings) {
        Initialize(OneController(), {.settings = settings});
    }

    // Puts the pairs into the ProtectionPolicies section, starts the plug-in and returns the
    // policy by value, so that the result outlasts the next start.
    sasmok::ProtectionPolicy PolicyOf(const std::vector<std::array<std::string, 2>>& entries) {
        Settings settings;
        for (const auto& [key, value] : entries)
            settings.push_back({"ProtectionPolicies", key, value});
        InitializeWith(settings);
        return cache->policy.Get();
    }
};

TEST_F(StartupSettings, AFirstStartWritesTheDefaultsBackAndReplaysNothing) {
    Initialize();
    for (const auto& [key, value] : {std::pair{"TerminateCommandCompleteTimeout", "10"},
                                     {"VDtoOSCorrelationTimeout", "30"},
                                     {"ThreadStartTimeout", "60000"},
                                     {"BtmDelayTime", "5"},
                                     {"SmartIRPollInterval", "600"},
                                     {"SmartIRRemindInterval", "86400"},
                                     {"ReportAlertsOnStart", "On"},
                                     {"ReportStartUpEvents", "On"}}) {
        EXPECT_EQ(rig.Setting("sasmok", key), value) << key;
    }
    // This default takes effect in the cache but is not written back, unlike those above.
    EXPECT_FALSE(rig.Setting("general", "MokDiscoverIntervalInMinutes"));
    EXPECT_EQ(cache->MokDiscoverIntervalInMinutes, 1440u);
    EXPECT_EQ(cache->init, 0x5u);
    EXPECT_FALSE(cache->BootToAen);

    // The second start finds the defaults that the first one wrote, so it no longer counts as a
    // first start and BootToAen turns true.
    rig.Terminate();
    ASSERT_EQ(rig.Initialize(), 0u);
    EXPECT_TRUE(cache->BootToAen);
}

TEST_F(StartupSettings, ValuesAreReadAsDecimalNumbersAndTheStartTimeoutIsNoSignOfAFirstStart) {
    InitializeWith(Complete());
    EXPECT_EQ(cache->cct, 1u);
    EXPECT_EQ(cache->vdtoosTimeout, 2u);
    EXPECT_EQ(cache->BtmDelayTime, 4u);
    EXPECT_EQ(cache->IRSmartPollInterval, 0);
    EXPECT_EQ(cache->IRSmartReminderInterval, -6);
    EXPECT_EQ(cache->init, 0x5u);
    EXPECT_TRUE(cache->BootToAen);
}

TEST_F(StartupSettings, StartUpReportsCanBeSwitchedOff) {
    for (const auto& [given, kept] : {std::pair{"OFF", "OFF"}, {"INSTALL", "On"}}) {
        Settings settings = Complete();
        // Complete() already holds both keys. The expectations follow the entries appended here,
        // not the earlier ones.
        settings.push_back({"sasmok", "ReportStartUpEvents", given});
        settings.push_back({"sasmok", "ReportAlertsOnStart", "yes"});
        InitializeWith(settings);
        EXPECT_FALSE(cache->BootToAen);
        // "INSTALL" is good for one start: this start reports nothing, but the stored value
        // becomes "On" for the next. "OFF" stays as it is.
        EXPECT_EQ(rig.Setting("sasmok", "ReportStartUpEvents"), kept);
        EXPECT_EQ(cache->init, 0x1u);
    }
}

TEST_F(StartupSettings, LogCopiesAreClampedAndNotKeptOnAHypervisor) {
    InitializeWith({{"general", "Autologfilecount", "20,9"}});
    // 20 is cut to 14 and 9 to 5. Below, a single number fills the first place and leaves the
    // second at 0.
    EXPECT_THAT(cache->autologmask, ElementsAre(14, 5));
    InitializeWith({{"general", "Autologfilecount", "3"}});
    EXPECT_THAT(cache->autologmask, ElementsAre(3, 0));

    const RigOptions senseless{.settings = {{"general", "Autologfilecount", ","}}};
    Initialize(R"({"host": {"esx": true}, "controllers": [{}]})", senseless);
    EXPECT_THAT(cache->autologmask, ElementsAre(0, 0));
    // The same value that a hypervisor ignores makes the start fail on another host. The rig is
    // called directly here, so that the error code can be compared.
    rig.Load(OneController(), senseless);
    EXPECT_EQ(rig.Initialize(), 0xFFFFFFFFu);
    EXPECT_EQ(cache, nullptr);
}

TEST_F(StartupSettings, ThePolicyIsReadForEachLevelOrForAll) {
    auto policy = PolicyOf({{"RAID5", "2,3"}, {"RAID60", "1"}, {"GHS", "0,2"}});
    // The first number is the required count and the second the warning level. "2,3" for RAID5
    // lands at index 1 of both arrays, while "1" for RAID60 sets index 5 and leaves its warning
    // level at 0.
    EXPECT_THAT(policy.ProtPolicyRAID, ElementsAre(0, 2, 0, 0, 0, 1, 0));
    EXPECT_THAT(policy.WarnlevelRAID, ElementsAre(0, 3, 0, 0, 0, 0, 0));
    EXPECT_TRUE(policy.EnableDHSPolicy);
    // The count 0 in "0,2" switches the global policy off, although its warning level of 2 is
    // still kept.
    EXPECT_FALSE(policy.EnableGHSPolicy);
    EXPECT_EQ(policy.ghswarnlevel, 2u);

    policy = PolicyOf(
        {{"RAID5", "4,3"}, {"RAIDALL", "2,1"}, {"GHS", "1"}, {"IncludeGHSinVDstate", "1"}});
    // RAIDALL wins over the entry for a single level: RAID5 ends with 2 and 1, not with 4 and 3.
    EXPECT_THAT(policy.ProtPolicyRAID, Each(2));
    EXPECT_THAT(policy.WarnlevelRAID, Each(1));
    EXPECT_TRUE(policy.EnableGHSPolicy);
    EXPECT_EQ(policy.ghscnt, 1u);
    EXPECT_EQ(policy.ghsinvdstate, 1u);
}

TEST_F(StartupSettings, AnIncompletePolicyRequiresNothing) {
    // Both starts are over before the loop begins, which works because PolicyOf returns copies.
    // The first set has no GHS entry, and so its well-formed RAID1 entry is dropped as well.
    for (const auto& policy : {PolicyOf({{"RAID1", "2,3"}, {"IncludeGHSinVDstate", "1"}}),
                               PolicyOf({{"RAID1", "2,3"}, {"RAID5", ""}, {"GHS", "1,1"}})}) {
        EXPECT_THAT(policy.ProtPolicyRAID, Each(0));
        EXPECT_THAT(policy.WarnlevelRAID, Each(0));
        EXPECT_EQ(policy.ghscnt + policy.ghsinvdstate, 0u);
    }
}

}  // namespace
}  // namespace standin
