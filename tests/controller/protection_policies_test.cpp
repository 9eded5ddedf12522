/*
 * Sends the SetProtectionPolicies command and checks what it leaves behind: the text of the
 * settings keys, the policy in sasmok::cache, the posted method and the completion. The fixture
 * boots first and then forgets the traffic of the start, so a test sees only what its own requests
 * caused. Counts and warning levels travel in pairs, and a missing half or a failed write ends the
 * command with 2050 and nothing posted. Restart ends the plugin and starts it again, which shows
 * that the policy can be rebuilt from the settings.
 */
#include "sasmok/sasmok.h"
#include "tests/controller/posted.h"
#include "tests/support/internals_test.h"

namespace standin {
namespace {

using enum mokcmds;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr char kSection[] = "ProtectionPolicies";
constexpr const char* kLevelKeys[] = {"RAID1", "RAID5", "RAID6", "RAID10", "RAID50", "RAID60"};

class ProtectionPolicies : public InternalsTest {
  protected:
    ProtectionPolicies() {
        Boot();
        rig.Forget();
    }

    u32 Change(const Set& request) { return rig.Send(SetProtectionPolicies, {.param0 = request}); }
    std::optional<std::string> Key(const char* key) const { return rig.Setting(kSection, key); }
    sasmok::ProtectionPolicy Policy() const { return sasmok::cache->policy.Get(); }

    // ElementsAre wants exactly one posted method and one completion, so call this after a single
    // successful Change, with no other command since the last Forget.
    void ExpectChanged() {
        EXPECT_THAT(PostedMethods(rig), ElementsAre(Posted{0, 0x8EF}));
        EXPECT_THAT(Completions(rig), ElementsAre(Completion(0)));
        EXPECT_EQ(rig.UnreturnedCommandSets(), 0u);
    }

    void Restart() {
        EXPECT_EQ(rig.Terminate(), 0u);
        EXPECT_EQ(rig.Initialize(), 0u);
    }
};

// Everything that the command may be asked.
const Set kFullRequest{
    {SSPROP_RALLDHSCNT, 1},   {SSPROP_RALLWARNLEVEL, 1}, {SSPROP_INCLUDE_GHS_IN_VDSTATE, 1},
    {SSPROP_R1DHSCNT, 2},     {SSPROP_R1WARNLEVEL, 3},   {SSPROP_R5DHSCNT, 1},
    {SSPROP_R5WARNLEVEL, 2},  {SSPROP_R6DHSCNT, 2},      {SSPROP_R6WARNLEVEL, 2},
    {SSPROP_R10DHSCNT, 1},    {SSPROP_R10WARNLEVEL, 1},  {SSPROP_R50DHSCNT, 3},
    {SSPROP_R50WARNLEVEL, 1}, {SSPROP_R60DHSCNT, 4},     {SSPROP_R60WARNLEVEL, 2},
    {SSPROP_GHSCNT, 2},       {SSPROP_GHSWARNLEVEL, 3},
};

TEST_F(ProtectionPolicies, APairForAllLevelsIsWrittenForEachLevel) {
    EXPECT_EQ(Change({{SSPROP_RALLDHSCNT, 2}, {SSPROP_RALLWARNLEVEL, 3}}), 0u);
    ExpectChanged();
    EXPECT_EQ(Key("RAIDALL"), "2,3");
    for (const char* key : kLevelKeys) EXPECT_EQ(Key(key), "2,3") << key;
    // The request says nothing about hot spares, yet their keys are written too, as zeros.
    EXPECT_EQ(Key("GHS"), "0,0");
    EXPECT_EQ(Key("IncludeGHSinVDstate"), "0");
    const sasmok::ProtectionPolicy policy = Policy();
    EXPECT_TRUE(policy.EnableDHSPolicy);
    EXPECT_EQ(policy.ProtPolicyRAID[sasmok::POLICY_RAID50], 2u);
    EXPECT_EQ(policy.WarnlevelRAID[sasmok::POLICY_RAIDALL], 3u);
    EXPECT_FALSE(policy.EnableGHSPolicy);
}

TEST_F(ProtectionPolicies, ALevelOfItsOwnEndsThePairForAllLevelsAndSurvivesARestart) {
    // RAID1 has a pair of its own and gets "1,2". RAID5 is not named and takes "2,3" from the pair
    // for all levels, whose own key then drops to "0,0". The 5 for the hot spares in the state is
    // stored as 1.
    EXPECT_EQ(Change({{SSPROP_RALLDHSCNT, 2},
                      {SSPROP_RALLWARNLEVEL, 3},
                      {SSPROP_R1DHSCNT, 1},
                      {SSPROP_R1WARNLEVEL, 2},
                      {SSPROP_GHSCNT, 1},
                      {SSPROP_GHSWARNLEVEL, 2},
                      {SSPROP_INCLUDE_GHS_IN_VDSTATE, 5}}),
              0u);
    ExpectChanged();
    EXPECT_EQ(Key("RAIDALL"), "0,0");
    EXPECT_EQ(Key("RAID1"), "1,2");
    EXPECT_EQ(Key("RAID5"), "2,3");
    EXPECT_EQ(Key("GHS"), "1,2");
    EXPECT_EQ(Key("IncludeGHSinVDstate"), "1");

    Restart();
    const sasmok::ProtectionPolicy policy = Policy();
    EXPECT_EQ(policy.ProtPolicyRAID[sasmok::POLICY_RAID1], 1u);
    EXPECT_EQ(policy.WarnlevelRAID[sasmok::POLICY_RAID1], 2u);
    EXPECT_EQ(policy.ProtPolicyRAID[sasmok::POLICY_RAID5], 2u);
    EXPECT_EQ(policy.ghscnt, 1u);
    EXPECT_TRUE(policy.EnableGHSPolicy);
    EXPECT_EQ(policy.ghsinvdstate, 1u);
}

TEST_F(ProtectionPolicies, NumbersAreCutToThreeDigits) {
    // The cut is made in the text only: 12345 becomes "123" and 1000 becomes "100", while the
    // cached policy keeps 12345.
    EXPECT_EQ(Change({{SSPROP_R10DHSCNT, 12345}, {SSPROP_R10WARNLEVEL, 1000}}), 0u);
    EXPECT_EQ(Key("RAID10"), "123,100");
    EXPECT_EQ(Policy().ProtPolicyRAID[sasmok::POLICY_RAID10], 12345u);
}

TEST_F(ProtectionPolicies, AnEmptyRequestWritesZerosOnlyWhereNothingIsRequired) {
    // This changes the cached policy without writing a key, so a key found later was written by
    // the command. RAID5 has a count of 4 and stays unwritten, while RAID1 and RAID60 have none
    // and get "0,0".
    sasmok::cache->policy.Change([](sasmok::ProtectionPolicy& policy) {
        policy.ProtPolicyRAID[sasmok::POLICY_RAID5] = 4;
        policy.EnableDHSPolicy = true;
        policy.EnableGHSPolicy = true;
        policy.ghsinvdstate = 1;
    });
    EXPECT_EQ(Change({}), 0u);
    ExpectChanged();
    EXPECT_EQ(Key("RAID1"), "0,0");
    EXPECT_EQ(Key("RAID5"), std::nullopt);
    EXPECT_EQ(Key("RAID60"), "0,0");
    EXPECT_EQ(Key("RAIDALL"), std::nullopt);
    EXPECT_EQ(Key("GHS"), std::nullopt);
    EXPECT_EQ(Key("IncludeGHSinVDstate"), std::nullopt);
}

TEST_F(ProtectionPolicies, ACountWithoutItsWarningLevelPostsNothing) {
    // The last request names RAID60 first, but RAID1 is still stored before the missing warning
    // level of RAID60 ends the command.
    for (const Set& request :
         {Set{{SSPROP_R1DHSCNT, 1}}, Set{{SSPROP_RALLWARNLEVEL, 1}}, Set{{SSPROP_GHSWARNLEVEL, 1}},
          Set{{SSPROP_R60DHSCNT, 1}, {SSPROP_R1DHSCNT, 1}, {SSPROP_R1WARNLEVEL, 1}}}) {
        rig.Forget();
        EXPECT_EQ(Change(request), 2050u) << request;
        EXPECT_THAT(PostedMethods(rig), IsEmpty());
        EXPECT_THAT(rig.Notifications(), IsEmpty());
    }
    // What came before the missing value stays.
    EXPECT_EQ(Key("RAID1"), "1,1");
    EXPECT_EQ(Key("RAID60"), "0,0");
    EXPECT_EQ(Policy().ProtPolicyRAID[sasmok::POLICY_RAID1], 1u);
    EXPECT_EQ(Policy().ProtPolicyRAID[sasmok::POLICY_RAID60], 0u);
}

TEST_F(ProtectionPolicies, AnyFailedWriteFailsTheCommand) {
    // The zeros of an empty request matter too: without them, the next start could lose the rest.
    FailCall(HostCall::SettingsWrite, 1);
    EXPECT_EQ(Change({}), 2050u);
    EXPECT_THAT(PostedMethods(rig), IsEmpty());
    ClearFaults();

    // Each of the sixteen writes of the full request, in turn.
    for (u32 skip = 0; skip < 16; ++skip) {
        rig.Forget();
        // The last argument is the number of writes that succeed before the one that fails: with
        // skip at 5, the sixth write fails.
        FailCall(HostCall::SettingsWrite, 1, skip);
        EXPECT_EQ(Change(kFullRequest), 2050u) << skip;
        EXPECT_THAT(PostedMethods(rig), IsEmpty()) << skip;
        ClearFaults();
    }
    rig.Forget();
    EXPECT_EQ(Change(kFullRequest), 0u);
    EXPECT_THAT(PostedMethods(rig), ElementsAre(Posted{0, 0x8EF}));
    EXPECT_THAT(Completions(rig), ElementsAre(Completion(0)));
    // The request holds the pair 1,1 for all levels, but the levels' own pairs end it, so the key
    // reads "0,0".
    EXPECT_EQ(Key("RAIDALL"), "0,0");
    EXPECT_EQ(Key("RAID60"), "4,2");
}

}  // namespace
}  // namespace standin
