/*
 * Fills in the record of a new logical drive apart from its layout. FreeTargetId picks a number
 * that the configuration does not use, and NewDriveRecord takes such a number and builds the rest
 * from the template, with the controller, the model or a constant to fall back on for some
 * settings that the template leaves open. The cache policy comes through the function in
 * request.rules, whose signature the two policy functions at the end share.
 */
#include "sasmok/operations/create_settings.h"

#include <bit>
#include <bitset>

#include "platform/host/disk_masks.h"
#include "platform/storelib/controller.h"
#include "sasmok/core/log.h"
#include "sasmok/core/property_sets.h"
#include "sasmok/core/replies.h"
#include "sasmok/core/text.h"
#include "sasmok/models/operations.h"
#include "sasmok/operations/cache_policies.h"

namespace sasmok {
namespace {

constexpr u32 kTargetIds = 256;
// The power of two of a count of blocks: 2 to the 7th is 128 blocks, which at 512 bytes each are
// 64 KiB.
constexpr u8 kStripe64KiB = 7;
constexpr u8 kInitState = 1;

bool InJbodPersonality(const CreateRequest& request) {
    return FindU32(request.controller, SSPROP_CTRL_PERSONALITY_U32) ==
           MR_CTRL_PERSONALITY_ENHANCED_HBA;
}

bool NumbersDownward(const CreateRequest& request) {
    return InJbodPersonality(request) ||
           (request.rules.idOrderByModel &&
            MODELS_CREATE_TARGET_ID_DESCENDING.Contains(request.model));
}

// Only 1 is a yes; a missing flag or any other value is a no.
bool AsksFor(const CreateRequest& request, PropertyId flag) {
    return U32OrZero(request.settings, flag) == 1;
}

u8 DefaultReadBits(u32 model) {
    if (MODELS_DEFAULT_READ_AHEAD.Contains(model)) return MR_LD_CACHE_READ_AHEAD;
    return MODELS_DEFAULT_ADAPTIVE_READ_AHEAD.Contains(model) ? CACHE_ADAPTIVE_READ_AHEAD
                                                              : CACHE_NO_READ_AHEAD;
}

u8 DefaultWriteBits(u32 model) {
    return MODELS_DEFAULT_WRITE_BACK.Contains(model) ? u8{MR_LD_CACHE_WRITE_BACK}
                                                     : CACHE_WRITE_THROUGH;
}

u8 DiskCachePolicy(const CreateRequest& request) {
    const u32 asked = U32OrZero(request.settings, SSPROP_DISK_CACHE_POLICY_U32);
    // Tested first, so disabling wins when both bits are set.
    if (asked & DISK_CACHE_DISABLED) return MR_DISK_CACHE_DISABLED;
    return asked & DISK_CACHE_ENABLED ? MR_DISK_CACHE_ENABLED : MR_DISK_CACHE_UNCHANGED;
}

std::string Name(const CreateRequest& request, u8 targetId) {
    std::string given = FindString(request.settings, SSPROP_NAME_STRING).value_or("");
    // In the JBOD personality a drive that was given no name stays unnamed.
    if (!given.empty() || InJbodPersonality(request)) return given;
    return Format("%s%d", request.rules.namePrefix, targetId);
}

u8 StripeSize(const CreateRequest& request) {
    u32 blocks = U32OrZero(request.settings, SSPROP_STRIPE_SIZE_U32);
    if (blocks == 0) blocks = U32OrZero(request.controller, SSPROP_DEFAULT_STRIPE_SIZE_MASK_U32);
    // The position of the highest bit: 128 has a bit width of 8 and gives 7. A mask with several
    // bits set yields its largest size, so 0x180 gives 8, or 256 blocks.
    return blocks == 0 ? kStripe64KiB : static_cast<u8>(std::bit_width(blocks) - 1);
}

bool HasProtectionInformation(const CreateRequest& request) {
    return request.rules.protectionInformation && MODELS_CREATE_PI.Contains(request.model) &&
           AsksFor(request, SSPROP_VD_PI_ENABLE_U32);
}

bool IsSsdCache(const CreateRequest& request) {
    if (!request.rules.ssdCache) return false;
    // A missing flag is logged and then counts as a no.
    if (!Has(request.settings, SSPROP_SSD_CACHE_VD_U32)) {
        LOG_DETAIL("%s: Failed to get ec flag", request.rules.function);
    }
    return AsksFor(request, SSPROP_SSD_CACHE_VD_U32);
}

}  // namespace

std::optional<u8> FreeTargetId(const CreateRequest& request, const Reply<MR_CONFIG_DATA>& config) {
    std::bitset<kTargetIds> used;
    for (const MR_LD_CONFIG& drive : LogicalDrives(config)) {
        used.set(drive.properties.ldRef.targetId);
    }
    const bool downward = NumbersDownward(request);
    // Counting down starts at MR_MAX_LOGICAL_DRIVES - 1 and never offers a number above it.
    // Counting up starts at 0, so with 0, 1 and 3 in use the result is 2.
    const u32 candidates = downward ? MR_MAX_LOGICAL_DRIVES : kTargetIds;
    for (u32 i = 0; i < candidates; ++i) {
        const u32 targetId = downward ? candidates - 1 - i : i;
        if (!used[targetId]) return static_cast<u8>(targetId);
    }
    return std::nullopt;
}

MR_LD_CONFIG NewDriveRecord(const CreateRequest& request, u8 targetId) {
    MR_LD_CONFIG drive{};
    MR_LD_PROPERTIES& properties = drive.properties;
    properties.ldRef.targetId = targetId;
    // copy() writes no terminator. The record starts zeroed and the last byte is left alone, so a
    // name that is cut short still ends in one.
    Name(request, targetId).copy(properties.name, sizeof properties.name - 1);
    properties.defaultCachePolicy = request.rules.cachePolicy(request.settings, request.model);
    properties.diskCachePolicy = DiskCachePolicy(request);

    MR_LD_PARAMETERS& params = drive.params;
    params.stripeSize = StripeSize(request);
    params.state = MR_LD_STATE_OPTIMAL;
    params.initState = kInitState;
    if (AsksFor(request, SSPROP_SECURE_FLAG_U32)) params.encryptionType = MR_LD_ENCRYPTION_FDE;
    if (HasProtectionInformation(request)) params.piType = MR_LD_PI_ENABLED;
    params.isSSCD = IsSsdCache(request);
    return drive;
}

u8 NewVirtualDiskCachePolicy(const SDOConfig* settings, u32 model) {
    const u32 read = U32OrZero(settings, SSPROP_READ_POLICY_U32);
    const u32 write = U32OrZero(settings, SSPROP_WRITE_POLICY_U32);
    return ReadCacheBits(read).value_or(DefaultReadBits(model)) |
           WriteCacheBits(write).value_or(DefaultWriteBits(model));
}

u8 NewSsdCachePolicy(const SDOConfig* settings, u32 /*model*/) {
    const u32 read = U32OrZero(settings, SSPROP_READ_POLICY_U32);
    // A missing write policy becomes write-back here, but one that is present and for which
    // WriteCacheBits has no bits falls to write-through below.
    const u32 write = FindU32(settings, SSPROP_WRITE_POLICY_U32).value_or(WRITE_POLICY_WRITE_BACK);
    return ReadCacheBits(read).value_or(CACHE_NO_READ_AHEAD) |
           WriteCacheBits(write).value_or(CACHE_WRITE_THROUGH);
}

}  // namespace sasmok
