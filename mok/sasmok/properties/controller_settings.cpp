// How a controller is set: factory defaults, rates, copyback, multipath and its BIOS.

#include "sasmok/core/log.h"
#include "sasmok/core/requests.h"
#include "sasmok/core/settings.h"
#include "sasmok/core/text.h"
#include "sasmok/properties/connectors.h"
#include "sasmok/properties/controller_queries.h"
#include "sasmok/properties/controller_read.h"

namespace sasmok {
namespace {

// The top of the StorelibIr2 scale, which stands for 100 percent.
constexpr double kIr2FullRate = 255.0;
constexpr u32 kIr2DefaultPercent = 50;
constexpr u32 kMultipathSettingCapacity = 10;
// Compared as a prefix, so a package version of 12.0.1 matches and 12.1 does not.
constexpr std::string_view kVersionWithoutPersistentSpares = "12.0";

// One library gives rates on a scale of its own, with 0 for the default.
u32 RateInPercent(u32 cid, u8 rate) {
    // Other libraries' rates pass through unchanged. For StorelibIr2 the cast drops the fraction:
    // 128 / 255 * 100 is 50.2 and gives 50, 255 gives 100, and 1 gives 0. A raw 0 is caught first
    // and gives 50.
    if (LibraryOf(cid) != Library::StorelibIr2) return rate;
    return rate == 0 ? kIr2DefaultPercent : static_cast<u32>(rate / kIr2FullRate * 100.0);
}

// The model and the firmware must both agree. PublishMultipath and MultipathChoices share this
// test, so the load balance mode and the choices for it appear under the same condition.
bool HasMultipathSettings(const ControllerRead& read) {
    return read.Is(MULTIPATH_SETTING_MODELS) && read.info.adapterOperations.supportMultipath;
}

// The view that was last chosen for the controller with this address, if one was.
std::optional<bool> RememberedMultipathView(u64 sasAddress) {
    const std::optional<std::string> key = MultipathSettingKey(sasAddress);
    if (!key) return std::nullopt;
    const auto value = FindSetting({SETTINGS_MULTIPATH, key->c_str(), kMultipathSettingCapacity});
    if (!value) return std::nullopt;
    // Any stored number other than 0 counts as on.
    return ParseDecimal(*value) != 0;
}

// Takes the view from the set, where PublishMultipath puts it, so that step has to run first. With
// no view in the set neither view bit is given, rather than a guess at one.
u32 MultipathChoices(const ControllerRead& read) {
    u32 mask = 0;
    if (const std::optional<u32> view = FindU32(read.set, SSPROP_MULTIPATH_U32)) {
        mask |= view == MULTIPATH_VIEW_ON ? CTRL_CHANGE_MULTIPATH_VIEW_ON
                                          : CTRL_CHANGE_MULTIPATH_VIEW_OFF;
    }
    if (HasMultipathSettings(read)) {
        // Only MR_LOAD_BALANCE_AUTO counts as balanced; any other mode is reported as off.
        const bool balanced = read.info.properties.loadBalanceMode == MR_LOAD_BALANCE_AUTO;
        mask |= balanced ? CTRL_CHANGE_LOAD_BALANCE_ON : CTRL_CHANGE_LOAD_BALANCE_OFF;
    }
    return mask;
}

// Gives exactly one bit of each on/off pair. The copyback flag is inverted, because the firmware
// stores "disabled": with both SMARTer flags set and the other two clear, the result is
// SMART_COPYBACK_ON, ABORT_CC_OFF and COPYBACK_ON.
u32 ErrorHandlingChoices(const ControllerRead& read) {
    const MR_CTRL_PROP& properties = read.info.properties;
    return (read.CopiesBackOnPrediction() ? CTRL_CHANGE_SMART_COPYBACK_ON
                                          : CTRL_CHANGE_SMART_COPYBACK_OFF) |
           (properties.abortCCOnError ? CTRL_CHANGE_ABORT_CC_ON : CTRL_CHANGE_ABORT_CC_OFF) |
           (properties.copyBackDisabled ? CTRL_CHANGE_COPYBACK_OFF : CTRL_CHANGE_COPYBACK_ON);
}

// Returns 0 when the setting cannot be offered. Otherwise the settable bit comes with exactly one
// of on and off.
u32 PersistentSpareChoice(const ControllerRead& read) {
    if (!read.Is(PERSISTENT_SPARE_MODELS)) return 0;
    if (FixedText(read.info.packageVersion).starts_with(kVersionWithoutPersistentSpares)) return 0;
    const u8 persistent = read.info.properties.restoreHotSpareOnInsertion;
    DebugPrint("SASMOK:GetControllerProps:cinfo.properties.restoreHotSpareOnInsertion=%u",
               persistent);
    DebugPrint("SASMOK:GetControllerProps: persistent hot spares are %s",
               persistent ? "on" : "off");
    return CTRL_CHANGE_PERSISTENT_SPARE_SETTABLE |
           (persistent ? CTRL_CHANGE_PERSISTENT_SPARE_ON : CTRL_CHANGE_PERSISTENT_SPARE_OFF);
}

// A failed read yields MR_BIOS_NO_BOOT_TARGET instead of an error, so ReadBiosSettings has a value
// to publish either way.
u16 BootTarget(u32 cid) {
    MR_BIOS_DATA bios;
    if (const u32 status = ReadDcmd(cid, MR_DCMD_CTRL_BIOS_DATA_GET, &bios)) {
        DebugPrint("SASMOK:GetControllerProps: failed to get the BIOS data, rc=%u", status);
        return MR_BIOS_NO_BOOT_TARGET;
    }
    DebugPrint("SASMOK:GetControllerProps: exit, Boot VD ID %x", bios.bootTargetId);
    return bios.bootTargetId;
}

}  // namespace

// Needs `read.info` filled, since the protection setting comes from there. For other libraries, or
// after a failure, `read.defaults` stays empty and the SAS address is not published by this step.
void ReadFactoryDefaults(ControllerRead& read) {
    if (LibraryOf(read.cid) != Library::Storelib) return;
    MR_MFC_DEFAULTS defaults;
    if (getMFCDefaults(nullptr, read.cid, &defaults) != SS_STATUS_SUCCESS) {
        DebugPrint(
            "SASMOK:GetControllerProps(), not able to get max enclosure chanined from MFC "
            "defaults");
        return;
    }
    // PublishMultipath later takes the SAS address from here to look up the remembered view.
    read.defaults = defaults;
    DebugPrint("SASMOK:GetControllerProps(), max chained enclosures %u",
               defaults.maxChainedEnclosures);
    PutU32(read.set, SSPROP_MAX_CHAINED_ENCLOSURES_U32, defaults.maxChainedEnclosures);
    PutU64(read.set, SSPROP_CTRL_SAS_ADDRESS_U64, defaults.sasAddr);
    DebugPrint("SASMOK:GetControllerProps(), Controller SAS Address %llu has been added",
               Wide(defaults.sasAddr));
    // This is the current setting from the controller's properties, not the enablePI of the
    // factory defaults.
    PutU32(read.set, SSPROP_CTRL_PI_ENABLED_U32, read.info.properties.enablePI);
    read.attributes |= BitsIf(read.info.properties.enablePI, ATTRIB_CTRL_PROTECTION_INFORMATION);
}

void PublishRates(ControllerRead& read) {
    // A rate that the firmware does not let anyone change is left out of the set altogether.
    const auto publish = [&](bool changeable, PropertyId id, u8 rate) {
        if (changeable) PutU32(read.set, id, RateInPercent(read.cid, rate));
    };
    const auto& changeable = read.info.adapterOperations;
    const MR_CTRL_PROP& rates = read.info.properties;
    publish(changeable.rbldRate, SSPROP_REBUILD_RATE_U32, rates.rebuildRate);
    publish(changeable.patrolRate, SSPROP_PATROL_READ_RATE_U32, rates.patrolReadRate);
    publish(changeable.bgiRate, SSPROP_BGI_RATE_U32, rates.bgiRate);
    publish(changeable.ccRate, SSPROP_CHECK_CONSISTENCY_RATE_U32, rates.ccRate);
    publish(changeable.reconRate, SSPROP_RECONSTRUCTION_RATE_U32, rates.reconRate);
    // Logs the raw rates, published or not. For StorelibIr2 the line can therefore show 128 where
    // the host was given 50.
    DebugPrint("SASMOK:GetControllerProps: rates: rebuild=%u patrol=%u bgi=%u cc=%u recon=%u",
               rates.rebuildRate, rates.patrolReadRate, rates.bgiRate, rates.ccRate,
               rates.reconRate);
}

void PublishErrorHandling(ControllerRead& read) {
    const MR_CTRL_PROP& properties = read.info.properties;
    if (read.info.adapterOperations.abortCCOnError) {
        PutU32(read.set, SSPROP_ABORT_CC_ON_ERROR_U32, properties.abortCCOnError);
    }
    // One capability governs both copyback properties. Copyback on a predicted failure is reported
    // as on only when both SMARTer flags are set.
    if (read.info.adapterOperations.revertibleHotSpares) {
        PutU32(read.set, SSPROP_COPYBACK_DISABLED_U32, properties.copyBackDisabled);
        PutU32(read.set, SSPROP_SMART_COPYBACK_U32, read.CopiesBackOnPrediction());
    }
}

void PublishMultipath(ControllerRead& read) {
    if (!HasMultipathSettings(read)) return;
    PutU32(read.set, SSPROP_LOAD_BALANCE_MODE_U32, read.info.properties.loadBalanceMode);
    // The remembered view is filed under the SAS address, so without factory defaults or with
    // address 0 there is nothing to look up. The load balance mode has been published by then.
    if (!read.defaults || read.defaults->sasAddr == 0) return;
    if (const std::optional<bool> on = RememberedMultipathView(read.defaults->sasAddr)) {
        PutU32(read.set, SSPROP_MULTIPATH_U32, *on ? MULTIPATH_VIEW_ON : MULTIPATH_VIEW_OFF);
    }
}

// Depends on earlier steps: `operations`, the personality and, for MultipathChoices, the multipath
// view must be settled before it runs.
void PublishChangeableProperties(ControllerRead& read) {
    if ((read.operations & CONTROLLER_CHANGE_PROPERTIES) && !read.InHbaMode()) {
        PutMask32(read.set, SSPROP_PERSISTENT_HOTSPARE_U32,
                  read.info.properties.restoreHotSpareOnInsertion);
        PutMask32(
            read.set, SSPROP_CTRL_METHOD_MASK_U32,
            MultipathChoices(read) | ErrorHandlingChoices(read) | PersistentSpareChoice(read));
    }
    // Stands outside the condition, so the mask for non-RAID disks is published in HBA mode as
    // well.
    PutMask32(read.set, SSPROP_NONRAID_DISK_CACHE_MASK_U32, read.nonRaidCache);
}

void ReadBiosSettings(ControllerRead& read) {
    PutU16(read.set, SSPROP_BOOT_VD_U16, BootTarget(read.cid));
    u32 behaviour = 0;
    // The model test comes first and spares other models a second BIOS request. The query takes
    // the controller number from `read.set`, not from `read.cid`, so the set must hold it by now.
    if (read.Is(CONTINUE_ON_ERROR_MODELS) && getMRBiosContinueOnError(read.set, &behaviour) == 0) {
        PutU32(read.set, SSPROP_BIOS_CONTINUE_ON_ERROR_U32, behaviour);
    }
}

}  // namespace sasmok
