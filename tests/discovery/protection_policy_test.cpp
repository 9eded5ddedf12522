/*
 * Tests the protection policy at three depths. The rules are checked as a plain function,
 * JudgeProtection, which takes a policy and the facts of one drive and returns a verdict. The
 * evaluation is checked on planted virtual disks, where it counts spares, sends alerts and writes
 * the verdict back to the store. A last test goes through a full discovery. Outside the rule tests
 * the policy is read from sasmok::cache, so it has to be set there before the evaluation runs.
 */
#include "sasmok/discovery/protection_policy.h"

#include <future>

#include "sasmok/core/store.h"
#include "sasmok/discovery/policy_rules.h"
#include "sasmok/discovery/senders.h"
#include "tests/discovery/planted_arrays.h"

namespace standin {
namespace {

using sasmok::ProtectionFacts;
using sasmok::ProtectionPolicy;
using sasmok::ProtectionVerdict;
using testing::ElementsAre;
using testing::IsEmpty;

// Warning levels 1, 2 and 3 lead to these three alerts in this order.
constexpr u32 kInfo = 2383;
constexpr u32 kWarning = 2384;
constexpr u32 kCritical = 2385;
constexpr u32 kGlobalSparesOnly = 0x1F0E;
constexpr std::nullopt_t kKept = std::nullopt;

// Two dedicated spares for a RAID1.
ProtectionPolicy Dedicated(u32 level, ProtectionPolicy policy = {}) {
    // The policy passed in is extended, not replaced, so Dedicated(2, Global(3, false)) asks for
    // both kinds of spare.
    policy.EnableDHSPolicy = true;
    policy.ProtPolicyRAID[sasmok::POLICY_RAID1] = 2;
    policy.WarnlevelRAID[sasmok::POLICY_RAID1] = level;
    return policy;
}

// One global spare.
ProtectionPolicy Global(u32 level, bool inStatus) {
    // With inStatus false a shortage is still alerted but leaves the virtual disk's status alone:
    // Global(3, false) ends in status 2, Global(3, true) in status 4.
    return {.EnableGHSPolicy = true, .ghsinvdstate = inStatus, .ghscnt = 1, .ghswarnlevel = level};
}

TEST(ProtectionRules, EachShortfallHasItsAlertAndStatus) {
    struct Case {
        const char* what;
        ProtectionPolicy policy;
        ProtectionFacts drive;  // by default a ready RAID1 of normal status
        ProtectionVerdict verdict;
    };
    // A verdict lists the policy state, the alert and the status. The policy state is 0 for enough
    // spares, 1 for too few, 2 where no policy applies and 3 for RAID0. In "one short" the policy
    // wants 2 spares and finds 1 at level 2, which gives state 1, kWarning and status 3. With
    // kWarning already sent, only the status is left to set; raising the level to 3 makes the
    // alert new again.
    const Case cases[] = {
        {"RAID0", Global(3, true), {.raidLevel = SS_RAID0}, {3, 0, kKept}},
        {"no policy", {}, {}, {2, kKept, 2}},
        {"none for this level", Dedicated(2), {.raidLevel = SS_RAID5}, {2, kKept, 2}},
        {"enough", Dedicated(2), {.dedicatedSpares = 2}, {0, kKept, 2}},
        {"one short", Dedicated(2), {.dedicatedSpares = 1}, {1, kWarning, 3}},
        {"already alerted", Dedicated(2), {.previousAlert = kWarning}, {kKept, kKept, 3}},
        {"level raised", Dedicated(3), {.previousAlert = kWarning}, {1, kCritical, 4}},
        {"busy", Dedicated(2), {.state = SS_STATE_INITIALIZING}, {1, kWarning, 2}},
        {"busy, critical", Dedicated(3), {.state = SS_STATE_INITIALIZING}, {1, kCritical, 4}},
        {"unknown warning level", Dedicated(4), {}, {}},
        {"global, not in status", Global(3, false), {}, {1, kCritical, 2}},
        {"global, in status", Global(3, true), {}, {1, kCritical, 4}},
        {"global, enough", Global(3, true), {.globalSpares = 1}, {0, kKept, 2}},
        {"both, global worse", Dedicated(2, Global(3, false)), {}, {1, kCritical, 3}},
        {"both, dedicated worse",
         Dedicated(2, Global(1, true)),
         {.state = SS_STATE_DEGRADED},
         {1, kWarning, 2}},
        {"failed, info", Global(1, true), {.ownStatus = 4}, {1, kInfo, 4}},
        {"failed, warning", Global(2, true), {.ownStatus = 4}, {1, kWarning, 4}},
        {"unknown health, info", Dedicated(1), {.ownStatus = 1}, {1, kInfo, 1}},
        {"global only, no policy", Dedicated(3), {.model = kGlobalSparesOnly}, {2, kKept, kKept}},
        {"global only, any level",
         Global(2, true),
         {.model = kGlobalSparesOnly, .raidLevel = SS_RAID_SSD_CACHE},
         {1, kWarning, 3}},
        {"global only, failed",
         Global(1, true),
         {.model = kGlobalSparesOnly, .ownStatus = 4},
         {1, kInfo, 4}},
        {"global only, mended",
         Global(2, true),
         {.model = kGlobalSparesOnly, .globalSpares = 1, .previousAlert = kWarning},
         {0, kKept, 2}},
        {"global only, silenced",
         Global(0, true),
         {.model = kGlobalSparesOnly, .previousAlert = kWarning},
         {1, 0, 2}},
    };
    // Each case is copied so that the defaults can be filled in. A fact that is empty or zero
    // counts as not given, so the table cannot express a real zero for these three.
    for (Case c : cases) {
        if (!c.drive.raidLevel) c.drive.raidLevel = SS_RAID1;
        if (!c.drive.state) c.drive.state = SS_STATE_READY;
        if (!c.drive.ownStatus) c.drive.ownStatus = 2;
        // The result can be empty, and an empty one equals no verdict. The case with the unknown
        // warning level therefore expects a default verdict, not a missing one.
        EXPECT_EQ(JudgeProtection(c.policy, c.drive), c.verdict) << c.what;
    }
}

TEST(ProtectionRules, EachRaidLevelHasItsOwnRequirement) {
    // The seventh entry, 99 spares at level 3, belongs to none of the levels below. Reading it by
    // mistake would show as a critical alert or an impossible requirement.
    const ProtectionPolicy policy{.EnableDHSPolicy = true,
                                  .ProtPolicyRAID = {1, 2, 3, 4, 5, 6, 99},
                                  .WarnlevelRAID = {1, 1, 1, 1, 1, 1, 3}};
    // Levels 0x200 and 0x80000 share the requirement of 4 spares. Each level is tried at its exact
    // limit and one below: 0x40 is satisfied with 2 spares and alerts with 1.
    const std::pair<u32, u32> requirements[] = {{0x4, 1},     {0x40, 2},  {0x80, 3},   {0x200, 4},
                                                {0x80000, 4}, {0x800, 5}, {0x40000, 6}};
    for (const auto& [level, spares] : requirements) {
        ProtectionFacts drive{.raidLevel = level, .dedicatedSpares = spares};
        EXPECT_EQ(JudgeProtection(policy, drive)->policyState, 0u) << level;
        --drive.dedicatedSpares;
        EXPECT_EQ(JudgeProtection(policy, drive)->alert, kInfo) << level;
    }
    // A level without a requirement gets no verdict at all here, although the model that knows
    // only global spares does judge it in the table above.
    EXPECT_FALSE(JudgeProtection(policy, {.raidLevel = SS_RAID_SSD_CACHE}));
}

// Plants one healthy RAID1, number 3 on kRaid, for the evaluation to work on. Its saved status
// starts out equal to its status of 2, the value it has to return to once a shortage is over.
class PolicyEvaluation : public PlantedArrays {
  protected:
    PolicyEvaluation() {
        mirror = rig.Plant(SS_OBJ_VIRTUAL_DISK, On(kRaid, {{SSPROP_LOGICAL_DRIVE_NUMBER_U32, 3},
                                                           {SSPROP_DEVICEID_U32, 3},
                                                           {SSPROP_CONTROLLER_MODEL_U32, 0x1F47},
                                                           {SSPROP_RAIDLEVEL_U32, SS_RAID1},
                                                           {SSPROP_STATE_U64, SS_STATE_READY},
                                                           {SSPROP_STATUS_U32, 2},
                                                           {SSPROP_SAVED_VD_STATUS_U32, 2}}));
    }

    static SetMatcher Outcome(u32 policyState, u32 status) {
        return HasProperties(
            {{SSPROP_PROTECTION_POLICY_STATE_U32, policyState}, {SSPROP_STATUS_U32, status}});
    }

    // Bit 0x100 marks a dedicated spare and bit 0x80 a global one.
    const Set dedicatedSpare{{SSPROP_ATTRIBUTES_MASK_U32, 0x100}};
    const Set globalSpare{{SSPROP_ATTRIBUTES_MASK_U32, 0x80}};
    Set mirror;
};

TEST_F(PolicyEvaluation, AShortfallIsAlertedOnceAndEndsWithTheMissingSpare) {
    sasmok::cache->policy.Set(Dedicated(2));
    PlantMember(1, {3}, dedicatedSpare);
    PlantMember(2, {4}, dedicatedSpare);  // another virtual disk's
    // This member belongs to the right virtual disk but is no spare. Only disk 1 counts, which
    // leaves one spare where two are required.
    PlantMember(3, {3});
    sasmok::CheckProtectionPolicyforALLVDs();
    // The second check finds the same shortage and must stay silent, so the two runs together give
    // one alert.
    sasmok::CheckProtectionPolicyforALLVDs();
    EXPECT_THAT(rig.TakeNotifications(),
                ElementsAre(Alert(kWarning, {{SSPROP_GLOBAL_CONTROLLERNUM_U32, 5},
                                             {SSPROP_LOGICAL_DRIVE_NUMBER_U32, 3}})));
    EXPECT_THAT(VirtualDisk(3), Outcome(1, 3));

    PlantMember(4, {3}, dedicatedSpare);
    // Disk 4 is the second spare. The status goes back from 3 to 2 without an alert, and the
    // earlier alert does not show up because TakeNotifications removed it.
    sasmok::CheckProtectionPolicyforALLVDs();
    EXPECT_THAT(rig.Notifications(), IsEmpty());
    EXPECT_THAT(VirtualDisk(3), Outcome(0, 2));
}

TEST_F(PolicyEvaluation, LosingTheControllersLastGlobalSpareIsAlertedAfterTheLoss) {
    sasmok::cache->policy.Set(Global(3, true));
    PlantDisk(kRaid, 1, 1, globalSpare);
    // This spare is on another controller and must not make up for the one lost below.
    PlantDisk(kAdapter, 1, 1, globalSpare);
    sasmok::CheckProtectionPolicyforALLVDs();
    // Nothing here asks for a new check: sending the removal leads to it. The spare has to be gone
    // from the store before the count, or it would still be counted and no critical alert would
    // follow.
    sasmok::SendSasADUpdates({.ctrlId = kRaid,
                              .channel = 1,
                              .deviceId = 1,
                              .slot = 1,
                              .enclosureId = 2,
                              .alert = 0x89A,
                              .removal = sasmok::RemovalMode::Delete});
    EXPECT_THAT(rig.Alerts(), ElementsAre(0x89A, kCritical));
    EXPECT_THAT(VirtualDisk(3), Outcome(1, 4));
}

TEST_F(PolicyEvaluation, SparesThatCannotBeCountedAreNoShortfall) {
    sasmok::cache->policy.Set(Dedicated(3, Global(3, true)));
    for (u32 skip = 0; skip < 3; ++skip) {
        // The failing list call moves one further each time, so each of three lookups fails once.
        // Taking a failed lookup for zero spares would raise a false critical alert and change the
        // stored disk.
        FailCall(HostCall::List, 1, skip);
        EXPECT_EQ(sasmok::getHSProtectionPolicyProps(HostSet(mirror)), 0xFFFFFFFF);
    }
    EXPECT_THAT(rig.Notifications(), IsEmpty());
    EXPECT_EQ(VirtualDisk(3), mirror);
}

TEST_F(PolicyEvaluation, AnotherPluginsVirtualDisksAreLeftAlone) {
    const Set theirs{{SSPROP_OWNER_PLUGIN_U32, 2}, {SSPROP_GLOBAL_CONTROLLERNUM_U32, 7}};
    const Set drive =
        rig.Plant(SS_OBJ_VIRTUAL_DISK, mirror.With(theirs), rig.Plant(SS_OBJ_CONTROLLER, theirs));
    sasmok::CheckProtectionPolicyforALLVDs();
    EXPECT_EQ(rig.Object(SS_OBJ_VIRTUAL_DISK, theirs), drive);
    // No policy is set, so state 2 is the expected outcome. It also proves that the check did run
    // while leaving the other plugin's disk as it was.
    EXPECT_THAT(VirtualDisk(3), Outcome(2, 2));
}

TEST_F(PolicyEvaluation, ItWaitsForADeleteAndDoesNotUndoIt) {
    const HostSet keys(mirror);
    // The test holds the mutex as a delete would. The evaluation has to wait for it and must look
    // the virtual disk up afterwards; writing back a copy taken earlier would bring the deleted
    // disk back.
    std::unique_lock deleting(sasmok::cache->discoveryMutex);
    auto result = std::async(std::launch::async, sasmok::getHSProtectionPolicyProps, keys.get());
    EXPECT_EQ(result.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
    sasmok::DeleteWithChildren(keys);
    // Unlocking has to come before result.get(), which would otherwise wait forever for a thread
    // that needs the mutex.
    deleting.unlock();
    EXPECT_EQ(result.get(), 0xFFFFFFFF);
    EXPECT_FALSE(VirtualDisk(3));
}

using DiscoveredPolicy = InternalsTest;

TEST_F(DiscoveredPolicy, ASpannedDiskIsJudgedAsOneAndItsVerdictOutlastsRediscovery) {
    Initialize(R"({"controllers": [{"enclosures": [{"drives": [{"count": 5}]}],
        "virtualDisks": [{"level": "RAID10", "slots": [0, 1, 2, 3], "spares": [4]}]}]})");
    ProtectionPolicy policy{.EnableDHSPolicy = true};
    policy.WarnlevelRAID[sasmok::POLICY_RAID10] = 2;
    // The spans are mirrors, and the one spare serves both.
    policy.WarnlevelRAID[sasmok::POLICY_RAID1] = 3;
    // This stricter RAID1 rule is a trap: if the spans were judged one by one, the single spare
    // would fall short of 2 at level 3 and give a critical alert instead of the expected warning.
    policy.ProtPolicyRAID[sasmok::POLICY_RAID1] = 2;
    const auto discoverWith = [&](u32 required) {
        policy.ProtPolicyRAID[sasmok::POLICY_RAID10] = required;
        sasmok::cache->policy.Set(policy);
        rig.Discover();
        return rig.VirtualDisk(0, 0)[SSPROP_STATUS_U32];
    };
    // One spare against two required gives status 3, and the repeat shows that rediscovery neither
    // resets it nor alerts again. Requiring just 1 then brings the status back to 2, so three
    // discoveries leave one alert.
    EXPECT_EQ(discoverWith(2), 3);
    EXPECT_EQ(discoverWith(2), 3);
    EXPECT_EQ(discoverWith(1), 2);
    EXPECT_THAT(rig.Notifications(),
                ElementsAre(Alert(kWarning, {{SSPROP_LOGICAL_DRIVE_NUMBER_U32, 0}})));
}

}  // namespace
}  // namespace standin
