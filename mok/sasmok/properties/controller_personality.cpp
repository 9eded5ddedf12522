// Whether a controller acts as a RAID controller or as an adapter, and what it does by itself with
// a new disk.

#include "sasmok/core/log.h"
#include "sasmok/core/requests.h"
#include "sasmok/core/sasutil.h"
#include "sasmok/properties/controller_queries.h"
#include "sasmok/properties/controller_read.h"

namespace sasmok {
namespace {

// Compares the whole value and does not test a bit. It goes by what ReadPersonalities has stored,
// so it means little before that has run.
bool InEnhancedHbaMode(const ControllerRead& read) {
    return read.personality == MR_CTRL_PERSONALITY_ENHANCED_HBA;
}

// The firmware's mask can allow several options at once; a mask of 0 allows none of them.
bool Allows(const MR_AUTO_CFG_PARAMETER& parameters, MR_AUTO_CFG_OPTIONS option) {
    return (parameters.allowedCfgOptions & BitOf(option)) != 0;
}

void ReadPersonalities(ControllerRead& read) {
    MR_CTRL_PERSONALITY_INFO info;
    if (ReadDcmd(read.cid, MR_DCMD_CTRL_PERSONALITY_GET, &info) != 0) {
        DebugPrint(
            "SASMOK: GetControllerProps: Could not retrieve personality infor for controller %u",
            read.cid);
        // Leaves read.personality as it was and publishes nothing, and ReadPersonality still
        // carries on with its other steps.
        return;
    }
    read.personality = info.personalityBitmap;
    DebugPrint("SASMOK: GetControllerProps: personality is %u", read.personality);
    PutU32(read.set, SSPROP_CTRL_PERSONALITY_U32, read.personality);
    read.operations1 |= BitsIf(info.supportPersonalityChange == 1, CONTROLLER1_CHANGE_PERSONALITY);
    // Both bits can be set, by different entries. They go out with the supported operations and
    // are removed from the current ones by DropUnavailableOperations.
    for (const auto& entry : info.supportedPersonalities) {
        const u8 other = entry.personalityBitmap;
        read.operations1 |= BitsIf(other == MR_CTRL_PERSONALITY_ENHANCED_HBA,
                                   CONTROLLER1_ENHANCED_HBA_PERSONALITY) |
                            BitsIf(other == MR_CTRL_PERSONALITY_HBA, CONTROLLER1_HBA_PERSONALITY);
    }
}

void OfferAutomaticRaid0(ControllerRead& read, const MR_AUTO_CFG_PARAMETER& parameters) {
    // The one-time option counts only if the user may configure the choice; the lasting option is
    // enough by itself.
    const bool listed =
        Allows(parameters, MR_CFG_SINGLE_PD_R0) || (Allows(parameters, MR_CFG_USER_CONFIGURABLE) &&
                                                    Allows(parameters, MR_CFG_SINGLE_PD_R0_ONCE));
    // Firmware that lists no options at all can do it when it has the larger number of drives.
    const bool implied = parameters.allowedCfgOptions == 0 && !read.InHbaMode() &&
                         !InEnhancedHbaMode(read) && read.info.adapterOperations2.supportMaxExtLDs;
    // If the mask has some options but not the right ones, the operation is not offered, even with
    // supportMaxExtLDs, because implied needs a mask of 0.
    if (!listed && !implied) return;
    DebugPrint("SASMOK: GetControllerProps: Enabled Auto configure RAID 0 for Controller cid[%u]%s",
               read.cid, listed ? "" : " using supportMaxExtLDs");
    read.operations1 |= CONTROLLER1_AUTO_CONFIGURE_RAID0;
}

// Each behaviour has its own condition, and the number of bits returned decides later whether the
// setting is offered: DropUnavailableOperations removes it when there are fewer than two.
u32 AvailableBehaviours(const ControllerRead& read, const MR_AUTO_CFG_PARAMETER& parameters) {
    const auto& features = read.info.adapterOperations2;
    // The RAID personality can always switch the automatism off, while enhanced HBA mode needs a
    // firmware feature for it. Any other personality cannot.
    const bool off = read.personality == MR_CTRL_PERSONALITY_RAID ||
                     (InEnhancedHbaMode(read) && features.supportEPDWithAutoConfigOff);
    const bool nonRaid = Allows(parameters, MR_CFG_EPD_PASSTHROUGH);
    const bool raid0 = Allows(parameters, MR_CFG_SINGLE_PD_R0) && !features.cannotSetAutoR0Mode;
    DebugPrint("SASMOK: GetControllerProps: behaviors available: off=%d non-RAID=%d RAID0=%d", off,
               nonRaid, raid0);
    return BitsIf(off, FAMILY_AUTO_CONFIG_OFF) | BitsIf(nonRaid, FAMILY_AUTO_CONFIG_NON_RAID) |
           BitsIf(raid0, FAMILY_AUTO_CONFIG_RAID0);
}

void ReadAutoConfiguration(ControllerRead& read) {
    MR_AUTO_CFG_PARAMETER parameters;
    if (getCtrlAutoConfigParams(read.cid, &parameters) != 0) return;
    // Comes before the checks below because automatic RAID 0 can be on offer even where the
    // behaviour is not configurable.
    OfferAutomaticRaid0(read, parameters);
    if (!Allows(parameters, MR_CFG_USER_CONFIGURABLE)) return;
    if (!read.info.adapterOperations2.supportNoneModeParams) return;
    DebugPrint("SASMOK: GetControllerProps: current behavior is %u", parameters.autoCfgOption);
    PutU16(read.set, SSPROP_AUTOCONFIG_BEHAVIOR_U16, parameters.autoCfgOption);
    // Set here without regard to how many behaviours there are; the next line records them so that
    // a later step can judge.
    read.operations1 |= CONTROLLER1_SET_AUTO_CONFIG_BEHAVIOR;
    read.family |= AvailableBehaviours(read, parameters);
}

// A run in progress is ended by its own event, never by a discovery.
void PublishAutoConfigurationProgress(const ControllerRead& read) {
    // Looks at the set already stored for this controller and not at the one being built, since
    // only the stored one can know of a run that started earlier.
    const OwnedSet stored = FindController(read.cid);
    if (FindU32(stored.get(), SSPROP_AUTOCONFIG_PROGRESS_STATE_U32) != AUTOCONFIG_IN_PROGRESS) {
        PutU32(read.set, SSPROP_AUTOCONFIG_PROGRESS_STATE_U32, AUTOCONFIG_IDLE);
    }
}

void ReadAllowedOperations(const ControllerRead& read) {
    MR_CONFIG_ALLOWED_OPS allowed;
    // The property is put only when making such a disk is allowed. There is no 0 for the other
    // cases, so a failed query and a refusal look the same.
    if (getCtrlConfigAllowedOperations(read.cid, &allowed) != 0 || !allowed.makeEPD) return;
    PutU32(read.set, SSPROP_CTRL_MAKE_EPD_ALLOWED_U32, 1);
    DebugPrint(
        "SASMOK:sasConvertRAIDtoNonRAID: Convert the RAID capable disk to Non-RAID disk in "
        "enhanced mode");
}

}  // namespace

// The personality must be read first, because the automatic configuration and the enhanced mode
// check below both depend on it. A failure in one of these steps does not prevent the next.
void ReadPersonality(ControllerRead& read) {
    if (!read.Is(PERSONALITY_MODELS)) return;
    ReadPersonalities(read);
    ReadAutoConfiguration(read);
    PublishAutoConfigurationProgress(read);
    if (read.info.adapterOperations2.supportDiskCacheSettingForSysPDs) {
        setDiskWriteCachePolicy(&read.nonRaidCache, read.set);
    }
    if (InEnhancedHbaMode(read) || read.Is(ALLOWED_OPS_MODELS)) ReadAllowedOperations(read);
    // Every model that gets past the first check is marked as having a personality, even if the
    // firmware did not return it.
    read.family |=
        FAMILY_HAS_PERSONALITY | BitsIf(read.Is(ALLOWED_OPS_MODELS), FAMILY_CONFIG_ALLOWED_OPS);
}

}  // namespace sasmok
