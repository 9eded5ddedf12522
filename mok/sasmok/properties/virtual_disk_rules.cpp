/*
 * Turns the firmware's record of a logical drive into the host's terms: state and status,
 * attributes, name, stripe size and cache policies. HealthOf puts the scan of the member disks
 * first, then the firmware's state with any running operation, and last lets bad blocks worsen the
 * status. The policy functions map firmware codes and bits to single host values. Nothing here
 * sends a request or keeps state, so a result depends only on the arguments and the model tables.
 */
#include "sasmok/properties/virtual_disk_rules.h"

#include <limits>

#include "platform/host/disk_masks.h"
#include "sasmok/core/bits.h"
#include "sasmok/core/bounds.h"
#include "sasmok/core/text.h"
#include "sasmok/models/properties.h"

namespace sasmok {
namespace {

constexpr u8 kLargestStripeCode = 15;

// The order is a priority: with several flags set the first match wins, so a check is reported
// ahead of a background initialisation.
std::optional<u64> RunningState(const MR_LD_PROGRESS& progress) {
    if (progress.active.cc) return SS_STATE_CHECKING_CONSISTENCY;
    if (progress.active.bgi) return SS_STATE_BACKGROUND_INIT;
    if (progress.active.fgi) return SS_STATE_INITIALIZING;
    if (progress.active.recon) return SS_STATE_RECONSTRUCTING;
    return std::nullopt;
}

// A running operation hides every state but a failure, and never the status.
VirtualDiskHealth FirmwareHealth(const MR_LD_INFO& info) {
    const std::optional<u64> running = RunningState(info.progInfo);
    switch (info.ldConfig.params.state) {
        // `running` is left out here, so an offline drive reads as failed even with a progress
        // flag set. MethodsOf relies on this state to withhold the settings.
        case MR_LD_STATE_OFFLINE: return {SS_STATE_FAILED, SS_HEALTH_CRITICAL};
        case MR_LD_STATE_PARTIALLY_DEGRADED:
            return {running.value_or(SS_STATE_PARTIALLY_DEGRADED), SS_HEALTH_NON_CRITICAL};
        case MR_LD_STATE_DEGRADED:
            return {running.value_or(SS_STATE_DEGRADED), SS_HEALTH_NON_CRITICAL};
        case MR_LD_STATE_OPTIMAL: return {running.value_or(SS_STATE_READY), SS_HEALTH_NORMAL};
        default: return {running.value_or(0), SS_HEALTH_UNKNOWN};
    }
}

}  // namespace

bool HasBadBlocks(const VirtualDiskFacts& drive) {
    // The firmware's flag is ignored on models outside the set, so it neither worsens their health
    // nor offers to clear the blocks.
    return drive.params().badBlocksExist && MODELS_VD_SECURITY.Contains(drive.model);
}

VirtualDiskHealth HealthOf(const VirtualDiskFacts& drive) {
    if (drive.members.badBlockTableFull) return {SS_STATE_BAD_BLOCK_TABLE_FULL, SS_HEALTH_CRITICAL};
    VirtualDiskHealth health = FirmwareHealth(drive.info);
    // Only the status changes. An optimal, idle drive with bad blocks is still ready, though
    // critical, and so can still be reconfigured.
    if (HasBadBlocks(drive)) health.status = SS_HEALTH_CRITICAL;
    return health;
}

u32 AttributesOf(const VirtualDiskFacts& drive) {
    return BitsIf(drive.params().encryptionType == MR_LD_ENCRYPTION_FDE, ATTRIB_VDISK_SECURED) |
           BitsIf(MODELS_VD_SECURITY.Contains(drive.model), ATTRIB_VDISK_SECURITY_KNOWN);
}

std::string NameOf(const VirtualDiskFacts& drive, u8 targetId) {
    const std::string_view own = FixedText(drive.info.ldConfig.properties.name);
    // On storelib an empty name falls back to the generated one, such as "Virtual Disk3" for
    // target 3. Elsewhere only an isEPD drive keeps its own name, even an empty one.
    const bool keepsOwn =
        drive.onStorelib ? !own.empty() : drive.params().characteristics.isEPD != 0;
    return keepsOwn ? std::string(own) : Format("%s%d", "Virtual Disk", targetId);
}

std::optional<u32> StripeSizeOf(const VirtualDiskFacts& drive) {
    if (drive.level == SS_RAID1 && MODELS_VD_NO_RAID1_STRIPE.Contains(drive.model)) {
        return std::nullopt;
    }
    const u8 code = drive.params().stripeSize;
    // The code is a power of two: 7 gives 128 blocks and 15 gives 32768. Codes of 0 or above 15
    // give 0, which differs from the empty result for drives without a stripe.
    return code == 0 || code > kLargestStripeCode ? 0 : 1U << code;
}

u32 DiskCachePolicyOf(const VirtualDiskFacts& drive, u32 protocol) {
    const u8 code = drive.info.ldConfig.properties.diskCachePolicy;
    // Shifting a 32-bit value by 32 or more is undefined, so such codes become 0.
    const u32 policy = code < std::numeric_limits<u32>::digits ? 1U << code : 0;
    // Only "unchanged" is translated by protocol, and not on models that report it as it is.
    if (policy != DISK_CACHE_UNCHANGED || MODELS_VD_DISK_CACHE_AS_IS.Contains(drive.model)) {
        return policy;
    }
    // Left unchanged, the drives keep the setting that they are shipped with.
    switch (protocol) {
        case SS_BUS_SAS: return DISK_CACHE_DISABLED;
        case SS_BUS_SATA: return DISK_CACHE_ENABLED;
        default: return policy;
    }
}

u32 WritePolicyOf(u8 cachePolicy) {
    // The stronger bit is tested first: with both set, the answer is forced write-back.
    // ReadPolicyOf puts adaptive first in the same way.
    if (cachePolicy & MR_LD_CACHE_WRITE_BACK_WITHOUT_BATTERY) return WRITE_POLICY_FORCED_WRITE_BACK;
    if (cachePolicy & MR_LD_CACHE_WRITE_BACK) return WRITE_POLICY_WRITE_BACK;
    return WRITE_POLICY_WRITE_THROUGH;
}

u32 ReadPolicyOf(u8 cachePolicy) {
    if (cachePolicy & MR_LD_CACHE_READ_ADAPTIVE) return READ_POLICY_ADAPTIVE;
    if (cachePolicy & MR_LD_CACHE_READ_AHEAD) return READ_POLICY_READ_AHEAD;
    return READ_POLICY_NO_READ_AHEAD;
}

}  // namespace sasmok
