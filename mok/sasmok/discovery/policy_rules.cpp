/*
 * Works out which state, alert and status a virtual disk should carry once its spares are measured
 * against the policy, without touching the store. JudgeProtection sorts the disk by RAID level and
 * model, the dedicated and global counts each become a Shortfall or nothing, and Violated turns
 * the one that remains into a verdict. A verdict field left empty means that the stored value
 * stays. The previous alert is an input, so the same shortfall met twice yields a status but no
 * second alert.
 */
#include "sasmok/discovery/policy_rules.h"

#include <algorithm>

#include "platform/host/codes.h"
#include "platform/host/disk_masks.h"
#include "platform/host/objects.h"
#include "sasmok/models/discovery.h"

namespace sasmok {
namespace {

// The order matters: levels are compared by severity, index kReports and are cast straight from
// policy settings 0 to 3.
enum WarningLevel : u32 { kSilent, kInfo, kWarning, kCritical };

struct Report {
    u32 alert;
    u32 status;
};

// By WarningLevel.
constexpr Report kReports[] = {
    {0, 0},
    {SS_ALERT_PROTECTION_POLICY_INFO, SS_HEALTH_NORMAL},
    {SS_ALERT_PROTECTION_POLICY_WARNING, SS_HEALTH_NON_CRITICAL},
    {SS_ALERT_PROTECTION_POLICY_CRITICAL, SS_HEALTH_CRITICAL},
};

// The levels at which the lack of spares is alerted, and at which it shows in the status.
struct Shortfall {
    WarningLevel alerted;
    WarningLevel shown;
};

// A setting above 3 counts as kSilent, which keeps the result a valid index into kReports.
WarningLevel LevelOf(u32 setting) {
    return setting <= kCritical ? static_cast<WarningLevel>(setting) : kSilent;
}

std::optional<PolicySlot> SlotOf(u32 raidLevel) {
    switch (raidLevel) {
        case SS_RAID1: return POLICY_RAID1;
        case SS_RAID5: return POLICY_RAID5;
        case SS_RAID6: return POLICY_RAID6;
        case SS_RAID10:
        case SS_RAID1E: return POLICY_RAID10;
        case SS_RAID50: return POLICY_RAID50;
        case SS_RAID60: return POLICY_RAID60;
        default: return std::nullopt;
    }
}

// With the dedicated policy off the requirement is 0, which an unsigned count always meets, so
// DedicatedShortfall then finds nothing.
u32 DedicatedSparesRequired(const ProtectionPolicy& policy, PolicySlot slot) {
    return policy.EnableDHSPolicy ? policy.ProtPolicyRAID[slot] : 0;
}

std::optional<Shortfall> DedicatedShortfall(const ProtectionPolicy& policy, PolicySlot slot,
                                            const ProtectionFacts& drive) {
    if (drive.dedicatedSpares >= DedicatedSparesRequired(policy, slot)) return std::nullopt;
    const WarningLevel level = LevelOf(policy.WarnlevelRAID[slot]);
    // A critical shortage shows in the status whatever the state; lower levels show only on a
    // ready or online disk. With 1 spare of 2 required at kWarning, a disk in another state gets
    // {kWarning, kSilent}: alerted, but its own status is kept.
    const bool idle = drive.state == SS_STATE_READY || drive.state == SS_STATE_ONLINE;
    return Shortfall{level, idle || level == kCritical ? level : kSilent};
}

std::optional<Shortfall> GlobalShortfall(const ProtectionPolicy& policy,
                                         const ProtectionFacts& drive) {
    if (!policy.EnableGHSPolicy || drive.globalSpares >= policy.ghscnt) return std::nullopt;
    const WarningLevel level = LevelOf(policy.ghswarnlevel);
    return Shortfall{level, policy.ghsinvdstate ? level : kSilent};
}

// The more severe of the two decides; the global one shows in the status only when asked to.
std::optional<Shortfall> Worse(std::optional<Shortfall> dedicated,
                               std::optional<Shortfall> global) {
    if (!dedicated || !global) return dedicated ? dedicated : global;
    // On a tie the global shortfall is taken, with the higher shown level of the two: dedicated
    // {kWarning, kWarning} and global {kWarning, kSilent} give {kWarning, kWarning}.
    if (global->alerted < dedicated->alerted) return dedicated;
    return Shortfall{global->alerted, std::max(global->shown, dedicated->shown)};
}

// A shortfall can make a virtual disk look worse, never better.
u32 StatusWith(WarningLevel shown, u32 ownStatus) {
    return shown <= kInfo ? ownStatus : std::max(kReports[shown].status, ownStatus);
}

ProtectionVerdict Violated(const Shortfall& shortfall, const ProtectionFacts& drive) {
    // The empty verdict leaves the state, alert and status on record untouched.
    if (shortfall.alerted == kSilent) return {};
    const u32 alert = kReports[shortfall.alerted].alert;
    const u32 status = StatusWith(shortfall.shown, drive.ownStatus);
    if (alert == drive.previousAlert) return {.status = status};
    return {PROTECTION_VIOLATED, alert, status};
}

ProtectionVerdict JudgeGlobalSpares(const ProtectionPolicy& policy, const ProtectionFacts& drive) {
    const std::optional<Shortfall> shortfall = GlobalShortfall(policy, drive);
    ProtectionVerdict verdict;
    if (!shortfall) {
        verdict.policyState = policy.EnableGHSPolicy ? PROTECTION_SATISFIED : PROTECTION_NO_POLICY;
    } else if (shortfall->alerted != kSilent) {
        return Violated(*shortfall, drive);
    } else if (drive.previousAlert != 0) {
        // The shortfall persists but its level is now silent. Alert 0 clears the one on record
        // without raising anything, so the next evaluation finds no previous alert and changes
        // nothing.
        verdict = {PROTECTION_VIOLATED, 0};
    }
    // Undoes what an alerted shortfall may have done to the status. The old alert number may stay
    // stored once the state is no longer PROTECTION_VIOLATED, because
    // GetVirtualDiskProtectionAlert then ignores it.
    if (drive.previousAlert != 0) verdict.status = drive.ownStatus;
    return verdict;
}

ProtectionVerdict JudgeAllSpares(const ProtectionPolicy& policy, PolicySlot slot,
                                 const ProtectionFacts& drive) {
    const std::optional<Shortfall> shortfall =
        Worse(DedicatedShortfall(policy, slot, drive), GlobalShortfall(policy, drive));
    if (shortfall) return Violated(*shortfall, drive);
    const bool hasPolicy = policy.EnableGHSPolicy || DedicatedSparesRequired(policy, slot) > 0;
    return {.policyState = hasPolicy ? PROTECTION_SATISFIED : PROTECTION_NO_POLICY,
            .status = drive.ownStatus};
}

}  // namespace

std::optional<ProtectionVerdict> JudgeProtection(const ProtectionPolicy& policy,
                                                 const ProtectionFacts& drive) {
    if (drive.raidLevel == SS_RAID0) return ProtectionVerdict{PROTECTION_NOT_REDUNDANT, 0};
    // Tested before SlotOf, so these models are judged even at a RAID level that has no slot.
    if (MODELS_GLOBAL_SPARE_POLICY_ONLY.Contains(drive.model)) {
        return JudgeGlobalSpares(policy, drive);
    }
    const std::optional<PolicySlot> slot = SlotOf(drive.raidLevel);
    if (!slot) return std::nullopt;
    return JudgeAllSpares(policy, *slot, drive);
}

}  // namespace sasmok
