// When a controller spins its disks down.

#include <ctime>

#include "sasmok/core/log.h"
#include "sasmok/properties/controller_read.h"
#include "sasmok/properties/controller_texts.h"
#include "sasmok/properties/time_of_day.h"
#include "sasmok/sasmok.h"

namespace sasmok {
namespace {

// ModeOf compares the firmware's spin-down time with this; any other time rules out the balanced
// mode.
constexpr u16 kBalancedSpinDownMinutes = 30;

// The value for "none" is ruled out before the bit test, so that no bit in it can be mistaken for
// a policy.
bool HasPolicy(const MR_CTRL_PROP& properties, MR_LD_PS_POLICY bit) {
    return properties.defaultLdPSPolicy != MR_LD_PS_POLICY_NONE &&
           (properties.defaultLdPSPolicy & bit) != 0;
}

// Either scheme is enough here, while HasPolicies asks for the newer one. A controller with
// supportPowerState alone therefore has a spin-down delay but no policies.
bool CanSpinDown(const ControllerRead& read) {
    const auto& features = read.info.adapterOperations2;
    return features.supportPowerSavings || features.supportPowerState;
}

// The newer scheme, which also covers the disks of virtual disks.
bool HasPolicies(const ControllerRead& read) {
    return read.info.adapterOperations2.supportPowerSavings && !read.Is(DSW2_ONLY_MODELS);
}

bool IsOffered(const ControllerRead& read) {
    return read.Is(POWER_SAVING_MODELS) && !read.Is(HBA_MODELS) && !read.InHbaMode() &&
           CanSpinDown(read);
}

u32 SpinDownBits(const ControllerRead& read) {
    // A result of 0 means that the setting does not exist, which differs from "off". Once past
    // this line, exactly one bit of each on/off pair is chosen.
    if (!read.info.adapterOperations2.supportPowerState) return 0;
    const bool unconfigured = read.info.properties.enableSpinDownUnconfigured;
    // The firmware's flag for hot spares says "disable", so it is turned round to match the one
    // for unconfigured disks.
    const bool spares = !read.info.properties.disableSpinDownHS;
    DebugPrint("SASMOK:GetControllerProps: spin down unconfigured disks=%d, hot spares=%d",
               unconfigured, spares);
    return (unconfigured ? DIMMER_SPIN_DOWN_UNCONFIGURED_ON : DIMMER_SPIN_DOWN_UNCONFIGURED_OFF) |
           (spares ? DIMMER_SPIN_DOWN_SPARES_ON : DIMMER_SPIN_DOWN_SPARES_OFF);
}

u32 PolicyBits(const ControllerRead& read) {
    if (!HasPolicies(read)) {
        DebugPrint("SASMOK:GetControllerProps: supportPowerSavings is false");
        return 0;
    }
    const bool t10 = HasPolicy(read.info.properties, MR_LD_PS_POLICY_T10);
    const bool max = HasPolicy(read.info.properties, MR_LD_PS_POLICY_MAX);
    // As with the spin-down bits, both policies are stated as on or off, and only the early return
    // leaves them out.
    return (t10 ? DIMMER_T10_POLICY_ON : DIMMER_T10_POLICY_OFF) |
           (max ? DIMMER_MAX_POLICY_ON : DIMMER_MAX_POLICY_OFF);
}

u32 DimmerMask(const ControllerRead& read, bool balanced) {
    u32 mask = BitsIf(IsOffered(read), DIMMER_SUPPORTED);
    if (!read.InHbaMode()) mask |= SpinDownBits(read) | PolicyBits(read);
    // Must follow the line that collects the bits, since it replaces a T10 "off" from there with
    // "on". It also applies where no policy bits were collected, as in HBA mode.
    if (balanced) mask = (mask & ~DIMMER_T10_POLICY_OFF) | DIMMER_T10_POLICY_ON;
    return mask;
}

// The firmware keeps no mode, only the settings that one stands for.
u32 ModeOf(const MR_CTRL_PROP& properties, bool balanced) {
    const u8 policy = properties.defaultLdPSPolicy;
    const bool unconfigured = properties.enableSpinDownUnconfigured;
    const bool spares = !properties.disableSpinDownHS;
    // No power saving means that all three settings are off. If just one of the two kinds of disk
    // spins down, the next line makes it a custom mode.
    if (!unconfigured && !spares && policy == MR_LD_PS_POLICY_NONE) return POWER_SAVING_NONE;
    if (!unconfigured || !spares) return POWER_SAVING_CUSTOM;
    if (balanced && properties.spinDownTime == kBalancedSpinDownMinutes) {
        // Both comparisons take the whole byte, so each policy counts as a change only when it
        // stands alone. At 30 minutes, T10 alone gives custom, and a policy of "none" gives
        // balanced.
        const bool altered = policy == MR_LD_PS_POLICY_T10 || policy == MR_LD_PS_POLICY_MAX;
        return altered ? POWER_SAVING_CUSTOM : POWER_SAVING_BALANCED;
    }
    // Reached only when both kinds of disk spin down. A time other than 30 minutes can still be
    // the maximum mode if both policy bits are set.
    const bool maximum =
        HasPolicy(properties, MR_LD_PS_POLICY_MAX) && HasPolicy(properties, MR_LD_PS_POLICY_T10);
    return maximum ? POWER_SAVING_MAXIMUM : POWER_SAVING_CUSTOM;
}

void PublishDefaultPolicy(SDOConfig* set, const MR_CTRL_PROP& properties) {
    const u8 policy = properties.defaultLdPSPolicy;
    DebugPrint("SASMOK:GetControllerProps: default power-saving policy is 0x%02X", policy);
    // The controller default and "none" are compared as whole values. The three below are bits, so
    // more than one of them can be 1 at the same time.
    PutU32(set, SSPROP_DEFAULTVDPSPOLICY_CTRL_DEFAULT_U32, policy == MR_LD_PS_POLICY_CTRL_DEFAULT);
    PutU32(set, SSPROP_DEFAULTVDPSPOLICY_NONE_U32, policy == MR_LD_PS_POLICY_NONE);
    PutU32(set, SSPROP_DEFAULTVDPSPOLICY_AUTO_U32, HasPolicy(properties, MR_LD_PS_POLICY_AUTO));
    PutU32(set, SSPROP_DEFAULTVDPSPOLICY_MAX_U32, HasPolicy(properties, MR_LD_PS_POLICY_MAX));
    PutU32(set, SSPROP_DEFAULTVDPSPOLICY_T10_U32, HasPolicy(properties, MR_LD_PS_POLICY_T10));
}

// The hours of the day in which the disks are kept spinning.
void PublishSpinUpWindow(SDOConfig* set, const MR_CTRL_PROP& properties) {
    PutU32(set, SSPROP_DISABLEVDPSINTERVAL_U32, properties.disableLdPSInterval);
    std::tm start{};
    getStartTime(start, properties.disableLdPSTime);
    // Eight characters and the closing null: a start at half past ten in the evening becomes
    // "10:30:PM".
    char text[sizeof "12:00:AM"] = {};
    // A result of 0 means the text did not fit, and the buffer then holds nothing usable, so no
    // property is put.
    if (std::strftime(text, sizeof text, "%I:%M:%p", &start) > 0) {
        PutTextField(set, SSPROP_DISABLEVDPSTIME_STRING, text);
    }
}

}  // namespace

void PublishPowerSaving(ControllerRead& read) {
    const MR_CTRL_PROP& properties = read.info.properties;
    const bool balanced = cache->balancedpowersaving == 1;
    // Goes into read.operations, so this has to run before the masks are published for the bit to
    // be in them.
    read.operations |= BitsIf(IsOffered(read), CONTROLLER_MANAGE_POWER_SAVING);
    if (CanSpinDown(read)) PutU32(read.set, SSPROP_SPINDOWN_DELAY_U32, properties.spinDownTime);

    const u32 dimmer = DimmerMask(read, balanced);
    PutMask32(read.set, SSPROP_DIMMER_PROP_MASK_U32, dimmer);
    if (read.Is(FAMILY_LEVEL_8_MODELS)) printbitset(dimmer);
    if (read.Is(DSW2_ONLY_MODELS)) {
        DebugPrint("SASMOK:GetControllerProps: supports only the older power-saving scheme");
    }

    // The 0 is published too, so that the lack of support is stated. What follows makes sense only
    // for controllers with the newer scheme.
    PutU32(read.set, SSPROP_SUPPORTPOWERSAVINGS_U32, HasPolicies(read));
    if (!HasPolicies(read)) return;
    PutU32(read.set, SSPROP_SUPPORTT10POWERSTATE_U32,
           read.info.adapterOperations2.supportT10PowerState);
    PublishDefaultPolicy(read.set, properties);
    PublishSpinUpWindow(read.set, properties);
    PutU32(read.set, SSPROP_POWER_SAVING_MODE_U32, ModeOf(properties, balanced));
}

}  // namespace sasmok
