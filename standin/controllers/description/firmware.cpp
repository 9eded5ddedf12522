// What a controller's firmware reports. Most keys are the names of its records' fields.
#include "standin/controllers/description/parts.h"
#include "standin/host/clock.h"

namespace standin {
namespace {

// These words serve twice in ReadPersonality: for the current personality and for each entry of
// the supported ones.
constexpr Word kPersonalities[] = {{"raid", MR_CTRL_PERSONALITY_RAID},
                                   {"hba", MR_CTRL_PERSONALITY_HBA},
                                   {"enhancedHba", MR_CTRL_PERSONALITY_ENHANCED_HBA}};
constexpr Word kBindings[] = {{"none", MR_CTRL_LOCK_KEY_BINDING_NONE},
                              {"local", MR_CTRL_LOCK_KEY_BINDING_LOCAL},
                              {"keyServer", MR_CTRL_LOCK_KEY_BINDING_EKMS}};
constexpr Word kPatrolModes[] = {{"auto", MR_PR_OPMODE_AUTO},
                                 {"manual", MR_PR_OPMODE_MANUAL},
                                 {"disabled", MR_PR_OPMODE_DISABLED}};
constexpr Word kPatrolStates[] = {{"stopped", MR_PR_STATE_STOPPED},
                                  {"active", MR_PR_STATE_ACTIVE},
                                  {"paused", MR_PR_STATE_PAUSED}};
constexpr Word kLearnModes[] = {{"auto", MR_BBU_AUTO_LEARN_AUTO},
                                {"disabled", MR_BBU_AUTO_LEARN_DISABLED},
                                {"warn", MR_BBU_AUTO_LEARN_WARN}};

// Rates here are capability entries of adapterOperations. The keys bgiRate, ccRate, reconRate and
// abortCCOnError turn up again under "properties", where they fill a different record. The two
// don't clash, because each section is read from its own object.
void ReadOperationFlags(JsonObject& object, MR_CTRL_INFO& info) {
    READ_FIELD(object, info.adapterOperations, rbldRate);
    READ_FIELD(object, info.adapterOperations, patrolRate);
    READ_FIELD(object, info.adapterOperations, bgiRate);
    READ_FIELD(object, info.adapterOperations, ccRate);
    READ_FIELD(object, info.adapterOperations, reconRate);
    READ_FIELD(object, info.adapterOperations, alarmControl);
    READ_FIELD(object, info.adapterOperations, spanningAllowed);
    READ_FIELD(object, info.adapterOperations, revertibleHotSpares);
    READ_FIELD(object, info.adapterOperations, abortCCOnError);
    READ_FIELD(object, info.adapterOperations, supportMultipath);
    READ_FIELD(object, info.adapterOperations, supportEnhForeignImport);
}

void ReadSupportFlags(JsonObject& object, MR_CTRL_INFO& info) {
    READ_FIELD(object, info.adapterOperations2, supportEnclEnumeration);
    // ReadController compares the connectors with the phys that the controller's info claims, and
    // does so after the firmware is read. A description that adds connectors may therefore have to
    // set flags here as well.
    READ_FIELD(object, info.adapterOperations2, supportMoreThan8Phys);
    READ_FIELD(object, info.adapterOperations2, supportMoreThan16Phys);
    READ_FIELD(object, info.adapterOperations2, supportExtEnclDrvCount);
    READ_FIELD(object, info.adapterOperations2, supportMaxExtLDs);
    READ_FIELD(object, info.adapterOperations2, supportExtLDAllowedOps);
    READ_FIELD(object, info.adapterOperations2, supportOCEwithNoDriveAddition);
    READ_FIELD(object, info.adapterOperations2, supportSecurity);
    READ_FIELD(object, info.adapterOperations2, supportEKM);
    READ_FIELD(object, info.adapterOperations2, supportCryptoErase);
    READ_FIELD(object, info.adapterOperations2, supportPowerState);
    READ_FIELD(object, info.adapterOperations2, supportPowerSavings);
    READ_FIELD(object, info.adapterOperations2, supportT10PowerState);
    READ_FIELD(object, info.adapterOperations2, supportJBOD);
    READ_FIELD(object, info.adapterOperations2, supportDiskCacheSettingForSysPDs);
    READ_FIELD(object, info.adapterOperations2, supportNoneModeParams);
    READ_FIELD(object, info.adapterOperations2, supportEPDWithAutoConfigOff);
    READ_FIELD(object, info.adapterOperations2, cannotSetAutoR0Mode);
}

// One flat "flags" object feeds several records: both sets of operations, RAID levels, drive
// mixing, hardware, status and, outside the info record, configAllowedOps. The helpers get the
// same object, so a flag added to any of these records needs a name that no other flag here has.
void ReadFlags(JsonObject& object, Controller& controller) {
    MR_CTRL_INFO& info = controller.info;
    ReadOperationFlags(object, info);
    ReadSupportFlags(object, info);
    READ_FIELD(object, info.raidLevels, raidLevel_0);
    READ_FIELD(object, info.raidLevels, raidLevel_1);
    READ_FIELD(object, info.raidLevels, raidLevel_5);
    READ_FIELD(object, info.raidLevels, raidLevel_6);
    READ_FIELD(object, info.raidLevels, raidLevel_1E_RLQ0);
    READ_FIELD(object, info.raidLevels, raidLevel_1E0_RLQ0);
    READ_FIELD(object, info.pdMixSupport, allowSSDMixInLD);
    READ_FIELD(object, info.pdMixSupport, allowMixSSDHDDInLD);
    READ_FIELD(object, info.hwPresent, alarm);
    READ_FIELD(object, info.adapterStatus, cacheIsPinned);
    READ_FIELD(object, controller.configAllowedOps, makeEPD);
}

// These numbers are what the controller reports. The layout reader goes by the constants
// MR_MAX_ROW_SIZE and MR_MAX_SPAN_DEPTH instead, so changing maxArms or maxSpans does not change
// which layouts a description can have.
void ReadLimits(JsonObject& object, Controller& controller) {
    MR_CTRL_INFO& info = controller.info;
    READ_FIELD(object, info, maxArms);
    READ_FIELD(object, info, maxSpans);
    READ_FIELD(object, info, maxArrays);
    READ_FIELD(object, info, maxLDs);
    READ_FIELD(object, info, memorySize);
    READ_FIELD(object, info, maxConfigurableSSCSize);
    // The fields are called just min and max, which would say too little among the other limits,
    // so these two keys are spelled out.
    object.Read("minStripeSize", info.stripeSizeOptions.min);
    object.Read("maxStripeSize", info.stripeSizeOptions.max);
}

// Settings in force, as opposed to the factory values in ReadDefaults. enablePI is a key of both
// sections, and setting it in one leaves the other as it is.
void ReadProperties(JsonObject& object, Controller& controller) {
    MR_CTRL_PROP& properties = controller.info.properties;
    READ_FIELD(object, properties, seqNum);
    READ_FIELD(object, properties, rebuildRate);
    READ_FIELD(object, properties, patrolReadRate);
    READ_FIELD(object, properties, bgiRate);
    READ_FIELD(object, properties, ccRate);
    READ_FIELD(object, properties, reconRate);
    READ_FIELD(object, properties, restoreHotSpareOnInsertion);
    READ_FIELD(object, properties, disableBatteryWarning);
    READ_FIELD(object, properties, abortCCOnError);
    READ_FIELD(object, properties, loadBalanceMode);
    READ_FIELD(object, properties, copyBackDisabled);
    READ_FIELD(object, properties, SMARTerEnabled);
    READ_FIELD(object, properties, SSDSMARTerEnabled);
    READ_FIELD(object, properties, enableSpinDownUnconfigured);
    READ_FIELD(object, properties, disableSpinDownHS);
    READ_FIELD(object, properties, enablePI);
    READ_FIELD(object, properties, autoEnhancedImport);
    READ_FIELD(object, properties, spinDownTime);
    READ_FIELD(object, properties, defaultLdPSPolicy);
    READ_FIELD(object, properties, disableLdPSInterval);
    READ_FIELD(object, properties, disableLdPSTime);
    READ_FIELD(object, properties, diskCacheSettingForSysPDs);
}

// Fills the record of defaults and nothing else. In particular, autoCfgOption here is separate
// from the key of that name in "autoConfig", which belongs to the current automatic configuration.
void ReadDefaults(JsonObject& object, Controller& controller) {
    MR_MFC_DEFAULTS& defaults = controller.defaults;
    READ_FIELD(object, defaults, sasAddr);
    READ_FIELD(object, defaults, stripeSize);
    READ_FIELD(object, defaults, writeBack);
    READ_FIELD(object, defaults, readAhead);
    READ_FIELD(object, defaults, maxChainedEnclosures);
    READ_FIELD(object, defaults, maxLdsPerArray);
    READ_FIELD(object, defaults, allowedDeviceTypes);
    READ_FIELD(object, defaults, autoCfgOption);
    READ_FIELD(object, defaults, enablePI);
    READ_FIELD(object, defaults, enableJBOD);
    READ_FIELD(object, defaults, allowMixing);
    READ_FIELD(object, defaults, fdeOnly);
    READ_FIELD(object, defaults, ldBadBlockManagement);
    READ_FIELD(object, defaults, allowUncertifiedHDDs);
    READ_FIELD(object, defaults, raid1EAsRaid10);
}

void ReadBios(JsonObject& object, Controller& controller) {
    READ_FIELD(object, controller.bios, bootTargetId);
    READ_FIELD(object, controller.bios, doNotExpose);
    READ_FIELD(object, controller.bios, continueOnError);
}

// The mode sits beside the status record, the state and the iteration count inside it. The three
// keys are read independently, so giving a mode does not move the state.
void ReadPatrolRead(JsonObject& object, Controller& controller) {
    object.Read("mode", controller.patrolRead.mode, kPatrolModes);
    object.Read("state", controller.patrolRead.status.state, kPatrolStates);
    object.Read("numIteration", controller.patrolRead.status.numIteration);
}

// A binding comes with a key, unless "lockKeyAssigned" says otherwise.
void ReadSecurity(JsonObject& object, Controller& controller) {
    MR_CTRL_INFO& info = controller.info;
    object.Read("binding", info.lockKeyBinding, kBindings);
    // Worked out after the binding is read and before the flag's own key, and that order matters.
    // With "binding" set to "local" the flag becomes 1; if "lockKeyAssigned" is given as false,
    // the next line puts it back to 0. Swapping the two lines would lose what the description
    // says. Without a "binding", the flag follows the binding that the controller already has.
    info.adapterStatus.lockKeyAssigned = info.lockKeyBinding != MR_CTRL_LOCK_KEY_BINDING_NONE;
    READ_FIELD(object, info.adapterStatus, lockKeyAssigned);
    READ_FIELD(object, info.adapterStatus, lockKeyFailed);
    READ_FIELD(object, info.adapterStatus, lockKeyRebootRequired);
    object.Read("keyId", controller.lockKey.keyId);
    object.Read("passphrase", controller.lockKey.passphrase);
    ReadKey(object, "key", controller.lockKey.key);
    object.Read("suggestedPassphrase", controller.lockKey.suggestedPassphrase);
}

// A key of the controller's description and the function that reads the object under it. The
// pointer is a plain one, so a reader can take nothing beyond the object and the controller. Parts
// that need more, such as the battery with its clock, are read separately in ReadFirmware.
struct Section {
    const char* key;
    void (*read)(JsonObject&, Controller&);
};

// Sections are read in the order of this table, whatever their order in the description. They
// write to different fields, so the order has no effect now; a reader that builds on another
// section's result would have to stand below it. A new section needs a reader and a row.
constexpr Section kSections[] = {
    {"flags", ReadFlags},       {"limits", ReadLimits}, {"properties", ReadProperties},
    {"defaults", ReadDefaults}, {"bios", ReadBios},     {"patrolRead", ReadPatrolRead},
    {"security", ReadSecurity},
};

void ReadPersonality(JsonObject& object, MR_CTRL_PERSONALITY_INFO& personality) {
    object.Read("current", personality.personalityBitmap, kPersonalities);
    std::size_t count = 0;
    for (const JsonValue& item : object.Items("supported")) {
        // Entries fill the fixed array from the front, and the check before each write stops at
        // the first one that has no place.
        if (count == std::size(personality.supportedPersonalities)) item.Fail("one too many");
        // An entry may be a plain number too, for a personality that has no word in the table.
        personality.supportedPersonalities[count++] = {item.WordOrNumber<u8>(kPersonalities)};
    }
    // A change makes sense only with something to change to, so the count decides: "raid" and
    // "hba" give 2 and thus true, "raid" alone or an empty list gives false. The key read next can
    // overrule this, so it has to stay behind the assignment.
    personality.supportPersonalityChange = count > 1;
    READ_FIELD(object, personality, supportPersonalityChange);
}

// Holds the two settings that the current record, the supported records and the defaults have in
// common, so that a key means the same in all three places.
void ReadAutoConfigSettings(JsonObject& object, MR_AUTO_CFG_PARAMETER& record) {
    READ_FIELD(object, record, autoSecureSED);
    READ_FIELD(object, record, disableSESManagement);
}

// The current record, and the settings of the records that the firmware has for each option.
void ReadAutoConfig(JsonObject& object, Controller& controller) {
    // The record must exist by now, since it is dereferenced without a test. ReadFirmware keeps to
    // this by calling from within ReadPart's callback for this very part.
    MR_AUTO_CFG_PARAMETER& autoConfig = *controller.autoConfig;
    READ_FIELD(object, autoConfig, allowedCfgOptions);
    READ_FIELD(object, autoConfig, autoCfgOption);
    ReadAutoConfigSettings(object, autoConfig);
    // The two nested objects take just the shared settings. allowedCfgOptions and autoCfgOption
    // are read for the current record alone.
    object.ReadObject("supported", [&](JsonObject& fields) {
        ReadAutoConfigSettings(fields, controller.keptAutoConfigSettings);
    });
    object.ReadObject("defaults", [&](JsonObject& fields) {
        ReadAutoConfigSettings(fields, controller.autoConfigDefaults);
    });
}

// `now` is the controller's own time at the start, not the host's, and serves to turn a delay into
// a point in time.
void ReadBattery(JsonObject& object, Battery& battery, u32 now) {
    READ_FIELD(object, battery.status.fwStatus, packMissing);
    READ_FIELD(object, battery.status.fwStatus, voltageLow);
    READ_FIELD(object, battery.status.fwStatus, temperatureHigh);
    READ_FIELD(object, battery.status.fwStatus, chargeActive);
    READ_FIELD(object, battery.status.fwStatus, learnCycleRequested);
    READ_FIELD(object, battery.status.fwStatus, learnCycleActive);
    READ_FIELD(object, battery.status.fwStatus, learnCycleFailed);
    READ_FIELD(object, battery.status.fwStatus, learnCycleTimeout);
    READ_FIELD(object, battery.status, isSOHGood);
    READ_FIELD(object, battery.status, autoLearnModeSupport);
    READ_FIELD(object, battery.properties, learnDelayInterval);
    object.Read("autoLearnMode", battery.properties.autoLearnMode, kLearnModes);
    if (const auto seconds = object.Find("nextLearnIn")) {
        // The description gives seconds from the start, the record holds a time. With `now` at
        // 1000, 3600 gives 4600. The number is signed, so a learn cycle can be overdue: -60 gives
        // 940, as the unsigned sum wraps round to the right value. Without the key, the time stays
        // as it was.
        battery.properties.nextLearnTime = now + seconds->As<s32>();
    }
}

// These keys lie directly in the controller's object, not in a section, and are named differently
// from the fields they fill: "firmware" is the package version, and "model" is the PCI subsystem
// device id. CheckConnectorCount later judges the connectors by that model.
void ReadIdentity(JsonObject& object, Controller& controller) {
    object.Read("model", controller.info.pci.subDevId);
    ReadText(object, "name", controller.info.productName);
    ReadText(object, "firmware", controller.info.packageVersion);
    object.Read("driver", controller.driverVersion);
    object.Read("consoleLog", controller.ttyLog);
}

}  // namespace

// Runs after the devices are read and before any virtual disk. Simple keys come first, then the
// sections of the table, then the parts that go through ReadPart.
void ReadFirmware(JsonObject& object, Controller& controller) {
    ReadIdentity(object, controller);
    object.Read("alarmEnabled", controller.alarmEnabled);
    // Has to come before the battery: ControllerTime is handed this controller below, and the next
    // learn time is counted from its result.
    object.Read("clockOffset", controller.clockOffset);
    for (const Section& section : kSections) {
        object.ReadObject(section.key,
                          [&](JsonObject& fields) { section.read(fields, controller); });
    }
    ReadPart(object, "personality", controller.personality, ReadPersonality);
    // The record that the callback receives goes unused, because ReadAutoConfig also fills the
    // kept settings and the defaults, which are held by the controller beside the record. It
    // therefore takes the whole controller and finds the record there.
    ReadPart(
        object, "autoConfig", controller.autoConfig,
        [&](JsonObject& fields, MR_AUTO_CFG_PARAMETER&) { ReadAutoConfig(fields, controller); });
    ReadPart(object, "battery", controller.battery, [&](JsonObject& fields, Battery& battery) {
        ReadBattery(fields, battery, ControllerTime(controller, START_TIME));
    });
}

}  // namespace standin
