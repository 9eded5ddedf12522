// The stripe sizes and cache policies that a new virtual disk may be given, and their defaults.

#include "platform/host/disk_masks.h"
#include "sasmok/properties/controller_read.h"

namespace sasmok {
namespace {

// Bit n of a stripe mask stands for 2^n blocks.
constexpr u32 kLargestStripeBit = 15;
// Bit 7 stands for 2^7 = 128 blocks, which is 64 KiB with blocks of 512 bytes.
constexpr u32 kStripe64KiB = 0x80;

// Rejects 0 and anything above 15, which also keeps the shifts below within the width of the mask.
bool IsStripeBit(u32 bit) { return bit >= 1 && bit <= kLargestStripeBit; }

// A maximum below the minimum sets no limit.
u32 StripeSizes(u32 min, u32 max) {
    u32 mask = 0;
    // From 3 to 5 this gives 0x08 + 0x10 + 0x20 = 0x38. A minimum of 0 or above 15 fails at once
    // and gives an empty mask.
    for (u32 bit = min; IsStripeBit(bit); ++bit) {
        mask |= 1U << bit;
        // Testing for equality is what makes a smaller maximum mean "no limit": with a minimum of
        // 7 and a maximum of 0 the loop runs on to bit 15 and gives 0xFF80.
        if (bit == max) break;
    }
    return mask;
}

u32 DefaultStripeSize(const std::optional<MR_MFC_DEFAULTS>& defaults) {
    if (!defaults) return 0;
    // Defaults that could not be had give 0, but defaults with an unusable stripe size, such as 0,
    // fall back to 64 KiB.
    return IsStripeBit(defaults->stripeSize) ? 1U << defaults->stripeSize : kStripe64KiB;
}

// The old models are decided before the defaults are looked at, so what their firmware reports has
// no effect. Without defaults the model alone decides.
u32 DefaultReadPolicy(const ControllerRead& read) {
    if (read.Is(OLD_POLICY_MODELS)) return READ_POLICY_NO_READ_AHEAD;
    if (!read.defaults) {
        return read.Is(ADAPTIVE_READ_FALLBACK_MODELS) ? READ_POLICY_ADAPTIVE
                                                      : READ_POLICY_READ_AHEAD;
    }
    switch (read.defaults->readAhead) {
        case MR_MFC_READ_AHEAD_ALWAYS: return READ_POLICY_READ_AHEAD;
        case MR_MFC_READ_AHEAD_ADAPTIVE:
            if (read.Is(NO_CACHE_MODELS)) return READ_POLICY_NO_READ_AHEAD;
            // The adaptive default is passed on only for models in this set; the others get plain
            // read-ahead in its place.
            return read.Is(ADAPTIVE_READ_MODELS) ? READ_POLICY_ADAPTIVE : READ_POLICY_READ_AHEAD;
        default: return READ_POLICY_NO_READ_AHEAD;
    }
}

u32 DefaultWritePolicy(const ControllerRead& read) {
    // Write-through needs all three: a model outside the old set, defaults that were read, and a
    // clear write-back flag in them.
    const bool writeBack = read.Is(OLD_POLICY_MODELS) || !read.defaults || read.defaults->writeBack;
    return writeBack ? WRITE_POLICY_WRITE_BACK : WRITE_POLICY_WRITE_THROUGH;
}

u32 ReadPolicies(const ControllerRead& read) {
    if (read.Is(NO_CACHE_MODELS)) return READ_POLICY_NO_READ_AHEAD;
    return READ_POLICY_NO_READ_AHEAD | READ_POLICY_READ_AHEAD |
           BitsIf(!read.Is(READ_MASK_14_MODELS), READ_POLICY_ADAPTIVE);
}

u32 WritePolicies(const ControllerRead& read) {
    if (read.Is(NO_CACHE_MODELS)) return WRITE_POLICY_WRITE_THROUGH;
    return WRITE_POLICY_WRITE_THROUGH | WRITE_POLICY_WRITE_BACK | WRITE_POLICY_FORCED_WRITE_BACK;
}

}  // namespace

void PublishStripeSizes(ControllerRead& read) {
    const auto& options = read.info.stripeSizeOptions;
    // The firmware's range is used for MegaRAID models only; the rest offer the single size of 64
    // KiB.
    PutMask32(read.set, SSPROP_STRIPE_SIZES_MASK_U32,
              read.Is(MEGARAID_MODELS) ? StripeSizes(options.min, options.max) : kStripe64KiB);
    PutMask32(read.set, SSPROP_DEFAULT_STRIPE_SIZE_MASK_U32, DefaultStripeSize(read.defaults));
}

void PublishCachePolicies(ControllerRead& read) {
    if (read.Is(MEGARAID_MODELS)) {
        PutMask32(read.set, SSPROP_DEFAULT_READ_POLICY_U32, DefaultReadPolicy(read));
        PutMask32(read.set, SSPROP_DEFAULT_WRITE_POLICY_U32, DefaultWritePolicy(read));
        PutMask32(read.set, SSPROP_READ_POLICIES_MASK_U32, ReadPolicies(read));
        PutMask32(read.set, SSPROP_WRITE_POLICIES_MASK_U32, WritePolicies(read));
    }
    // Stands outside the condition, because the cache on the disks themselves can be controlled
    // without a cache on the controller.
    PutMask32(read.set, SSPROP_DISK_CACHE_POLICY_MASK_U32,
              DISK_CACHE_ENABLED | DISK_CACHE_DISABLED |
                  BitsIf(read.Is(DISK_CACHE_UNCHANGED_MODELS), DISK_CACHE_UNCHANGED));
}

}  // namespace sasmok
