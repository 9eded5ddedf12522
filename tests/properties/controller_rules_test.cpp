// The controller reader's rules. Each row says how it differs from its library's usual controller.
#include "sasmok/core/text.h"
#include "sasmok/sasmok.h"
#include "tests/properties/controller_fixture.h"

namespace standin {
namespace {

using sasmok::Format;

constexpr PropertyId kName = SSPROP_NAME_STRING;
constexpr PropertyId kConnectors = SSPROP_CHANNEL_COUNT_U32;
constexpr PropertyId kAttributes = SSPROP_ATTRIBUTES_MASK_U32;
constexpr PropertyId kFamily = SSPROP_CTRL_FAMILY_MASK_U32;
// The supported masks tell what the controller can do at all, the allowed ones what is possible in
// its present state. A full controller, for example, keeps bit 0x40 in the first and loses it in
// the second.
constexpr PropertyId kSupported = SSPROP_METHOD_MASK_U32;
constexpr PropertyId kSupported1 = SSPROP_METHOD_MASK1_U32;
constexpr PropertyId kAllowed = SSPROP_CURRENT_METHOD_MASK_U32;
constexpr PropertyId kAllowed1 = SSPROP_CURRENT_METHOD_MASK1_U32;
// Holds one bit for the present position of a switchable setting, as with 0x1 and 0x2 for the
// multipath view. Controllers without such settings do not have the property at all.
constexpr PropertyId kChangeable = SSPROP_CTRL_METHOD_MASK_U32;
constexpr PropertyId kLevels = SSPROP_RAIDLEVEL_MASK_U32;
constexpr PropertyId kDimmer = SSPROP_DIMMER_PROP_MASK_U32;

// Model 0x1000 is published as 0x1F04. Without an expander the usual controller has two
// connectors, with one it has one, and the other library takes the number from its connector list.
// A front slot of 41 is split into slot 4 and instance 1, and both go into the name. A controller
// without a slot keeps its plain name and gets neither a slot name nor a front slot.
TEST_F(ControllerReader, NamesAndConnectors) {
    Check({
        {R"("model": "0x1000")",
         {{SSPROP_CONTROLLER_MODEL_U32, 0x1F04}, {kConnectors, 1}, {kName, "Starter Adapter"}}},
        {R"("model": "0x1F04", "name": "STARTER adapter")",
         {{kConnectors, 2}, {kName, "STARTER adapter"}}},
        {R"("model": "0x30A0", "name": "")", {{kName, "SAS"}}},
        {R"("enclosures": [{"expander": true}])", {{kConnectors, 1}}},
        {R"("enclosures": [{"expander": false}])", {{kConnectors, 2}}},
        {R"("library": "storelibit", "model": "0x200D", "connectors": ["0", "1", "2", "3"],
            "flags": {"supportMoreThan8Phys": true})",
         {{kConnectors, 4}}},
        {R"("model": "0x1FDE", "name": "X", "pci": {"slot": 41})",
         {{kName, "X(Non-RAID Controller 1 in Front Chassis Slot 4)"},
          {SSPROP_FRONT_CHASSIS_SLOT_U32, 4},
          {SSPROP_CONTROLLER_INSTANCE_U32, 1}}},
        {R"("model": "0x1F4D", "name": "X", "pci": {"slot": null})",
         {{kName, "X"}, {SSPROP_PCI_SLOT_U32, 0x80000001}},
         {SSPROP_PCI_SLOT_NAME_STRING, SSPROP_FRONT_CHASSIS_SLOT_U32}},
        {R"("firmware": "25.\u007F")", {{SSPROP_FIRMWARE_VERSION_STRING, ""}}},
    });
}

// The usual attributes are 0x10D30002, and the rows show which bits a model or setting changes.
// Protection information together with the cache size of 512 adds 0xC0000000 to them. The EPD
// property depends on the model as well as the flag: the usual controller does not publish it even
// when the flag is set.
TEST_F(ControllerReader, AttributesAndFamilies) {
    Check({
        {R"("model": "0x1F02")", {{kAttributes, 0x10D30002}, {SSPROP_CTRL_FAMILY_LEVEL_U32, 5}}},
        {R"("model": "0x1F0B", "properties": {"disableBatteryWarning": 1})",
         {{kAttributes, 0x10D30000}, {SSPROP_CTRL_FAMILY_LEVEL_U32, 6}}},
        {R"("model": "0x1F17")", {{kAttributes, 0x10D32002}, {SSPROP_CTRL_FAMILY_LEVEL_U32, 7}}},
        {R"("model": "0x1FD4")", {{kAttributes, 0x10D38002}, {kFamily, 0x1028}}},
        {R"("model": "0x1F3C")", {{kAttributes, 0x10D30008}, {kFamily, 0x1009}}},
        {R"("model": "0x1F54")", {{kFamily, 0x1104}}},
        {R"("model": "0x1AE0", "flags": {"makeEPD": true})",
         {{kFamily, 0x3800}, {kSupported1, 0x1E0}, {SSPROP_CTRL_MAKE_EPD_ALLOWED_U32, 1}}},
        {R"("flags": {"makeEPD": true})", {}, {SSPROP_CTRL_MAKE_EPD_ALLOWED_U32}},
        {R"("flags": {"supportMoreThan16Phys": true, "supportExtLDAllowedOps": true,
                      "supportMaxExtLDs": true, "supportExtEnclDrvCount": true})",
         {{kFamily, 0x11780}}},
        {R"("properties": {"enablePI": 1}, "limits": {"maxConfigurableSSCSize": 512})",
         {{kAttributes, 0xD0D30002}, {SSPROP_CTRL_PI_ENABLED_U32, 1}, {kSupported1, 0xE7}}},
        {R"("flags": {"allowSSDMixInLD": true, "supportCryptoErase": true})",
         {{SSPROP_PDMIX_MASK_U32, 2}, {SSPROP_CTRL_CRYPTO_ERASE_U32, 1}}},
    });
}

// In HBA mode no virtual disks are possible, and the patrol read mode, the changeable settings and
// even the pinned cache are left out. Bit 0x1 of the allowed options brings 0x10 into the second
// allowed mask: options 0x11 give 0x76, options 0x10 give 0x66. Where the automatic mode cannot be
// set, 0x800 stays in the supported mask but is missing from the allowed one. The disk cache mask
// is 1 plus a bit for the current policy, so policy 1 gives 5 and policy 2 gives 9.
TEST_F(ControllerReader, PersonalitiesAndAutoConfiguration) {
    Check({
        {R"("personality": {"current": "hba", "supported": ["raid", "hba", "enhancedHba"],
                            "supportPersonalityChange": 1}, "flags": {"cacheIsPinned": true})",
         {{SSPROP_MAX_VIRTUAL_DISKS_U32, 0},
          {kSupported, 0x74020100},
          {kSupported1, 0x688},
          {kAllowed1, 0x8},
          {kDimmer, 0},
          {SSPROP_STATUS_U32, 3}},
         {SSPROP_PINNED_CACHE_PRESENT_U32, SSPROP_PATROL_READ_MODE_U32, kChangeable}},
        {R"("autoConfig": {"allowedCfgOptions": "0x11"})", {{kAllowed1, 0x76}}},
        {R"("autoConfig": {"allowedCfgOptions": "0x10"})", {{kAllowed1, 0x66}}},
        {R"("flags": {"supportMaxExtLDs": true})", {{kAllowed1, 0x76}}},
        {R"("flags": {"supportMaxExtLDs": true, "makeEPD": true},
            "personality": {"current": "enhancedHba"})",
         {{kAllowed1, 0x66}, {SSPROP_CTRL_MAKE_EPD_ALLOWED_U32, 1}}},
        {R"("autoConfig": {"allowedCfgOptions": "0x45", "autoCfgOption": 6},
            "flags": {"supportNoneModeParams": true})",
         {{SSPROP_AUTOCONFIG_BEHAVIOR_U16, 6}, {kFamily, 0xD110}, {kAllowed1, 0x876}}},
        // One behaviour is no choice.
        {R"("autoConfig": {"allowedCfgOptions": 5},
            "flags": {"supportNoneModeParams": true, "cannotSetAutoR0Mode": true})",
         {{kFamily, 0x1110}, {kSupported1, 0x8F6}, {kAllowed1, 0x76}}},
        {R"("autoConfig": {"allowedCfgOptions": "0x41"}, "personality": {"current": "enhancedHba"},
            "flags": {"supportNoneModeParams": true})",
         {{kFamily, 0x9100}}},
        {R"("flags": {"supportDiskCacheSettingForSysPDs": true},
            "properties": {"diskCacheSettingForSysPDs": 2})",
         {{SSPROP_NONRAID_DISK_CACHE_MASK_U32, 9}, {SSPROP_NONRAID_DISK_CACHE_POLICY_U32, 2}}},
        {R"("flags": {"supportDiskCacheSettingForSysPDs": true},
            "properties": {"diskCacheSettingForSysPDs": 1})",
         {{SSPROP_NONRAID_DISK_CACHE_MASK_U32, 5}, {SSPROP_NONRAID_DISK_CACHE_POLICY_U32, 1}}},
    });
}

// A level that is not available loses its bit and its disk counts: without RAID 6 the mask has no
// 0x80 and there is no minimum for it. Without spanning, 0xA00 is gone and RAID 60 has no minimum.
// Some models list levels in a separate mask for full disks, where RAID 1E appears as 0x80000
// instead of in the general mask. The disk limits also follow the model, such as 4 disks for RAID
// 0 on 0x1F07.
TEST_F(ControllerReader, RaidLevelsAndDiskCounts) {
    Check({
        {R"("flags": {"raidLevel_1E0_RLQ0": true})",
         {{kLevels, 0xC0AC6}, {SSPROP_CTRL_RAIDLEVEL_1E0_RLQ0_U32, 1}}},
        {R"("flags": {"spanningAllowed": false, "raidLevel_1E_RLQ0": true})",
         {{kLevels, 0x800C6}, {SSPROP_MAX_NUMBER_OF_DISKS_R50_U32, 256}},
         {SSPROP_CTRL_RAIDLEVEL_1E0_RLQ0_U32, SSPROP_MIN_NUMBER_OF_DISKS_R60_U32,
          SSPROP_MIN_NUMBER_OF_DISKS_R1E_U32}},
        {R"("model": "0x1F0A", "flags": {"raidLevel_1E_RLQ0": true, "raidLevel_6": false},
            "limits": {"maxArms": 16})",
         {{kLevels, 0xA46},
          {SSPROP_FULL_DISK_RAIDLEVEL_MASK_U32, 0x80A00},
          {SSPROP_MIN_NUMBER_OF_DISKS_R1E_U32, 22},
          {SSPROP_MAX_NUMBER_OF_DISKS_R1E_U32, 26},
          {SSPROP_MAX_NUMBER_OF_DISKS_R10_U32, 256},
          {SSPROP_MAX_NUMBER_OF_DISKS_R50_U32, 128}},
         {SSPROP_MIN_NUMBER_OF_DISKS_R6_U32}},
        {R"("model": "0x1F07", "flags": {"raidLevel_1E_RLQ0": true})",
         {{kLevels, 0x6},
          {SSPROP_FULL_DISK_RAIDLEVEL_MASK_U32, 0x80006},
          {SSPROP_MAX_NUMBER_OF_DISKS_R0_U32, 4}}},
        {R"("model": "0x1F1F")", {{SSPROP_MAX_NUMBER_OF_DISKS_R1E_U32, 4}}},
        {R"("model": "0x1F05")", {{kLevels, 0}}},
    });
}

// The mode is a host setting, so it is passed once and holds for both rows. The subset mask is the
// level mask without 0x4. For the other library the smallest size is 2 to the power of 31 and the
// largest is 0x100200 below 2 to the power of 41.
TEST_F(ControllerReader, TebModeHasItsOwnSizesAndLevels) {
    Check({{"", {{kLevels, 0x40AC6}, {SSPROP_RAIDLEVEL_SUBSET_MASK_U32, 0x40AC2}}},
           {R"("library": "storelibir", "model": "0x1F04")",
            {{SSPROP_CTRL_MIN_CREATE_DISK_SIZE_U64, 0x80000000},
             {SSPROP_CTRL_MAX_CREATE_DISK_SIZE_U64, 0x1FFFFEFFE00},
             {kSupported, 0xC0}}}},
          R"("teb": true)");
}

// What remains is 14 less the configured disks: 11 configured leave 3 for RAID 0, and 2 for RAID
// 1E, which is rounded down to an even number. The usual maximum is 10, so 4 configured disks
// change nothing. With 15 the subtraction would go below zero, and the usual 10 stays.
TEST_F(ControllerReader, ConfiguredDisksCountAgainstTheLimitOfFourteen) {
    const struct {
        u32 configured, raid0, raid1E, size;
    } rows[] = {{4, 10, 10, 4}, {10, 4, 4, 2}, {11, 3, 2, 2}, {14, 0, 0, 2}, {15, 10, 10, 4}};
    for (const auto& row : rows) {
        // Spares are enough here, because they count as configured without being in a virtual
        // disk.
        Start(Format(R"("library": "storelibir-2", "drives": [{"count": %u, "state": "spare"}])",
                     row.configured));
        const Set controller = Discover();
        EXPECT_THAT(controller, HasProperties({{SSPROP_MAX_NUMBER_OF_DISKS_R0_U32, row.raid0},
                                               {SSPROP_MAX_NUMBER_OF_DISKS_R1E_U32, row.raid1E}}));
        // The size tells whether the value was replaced. The usual maximum takes four bytes and
        // the reduced one two, so a reader of this property has to go by its size.
        EXPECT_EQ(controller.Size(SSPROP_MAX_NUMBER_OF_DISKS_R0_U32), row.size);
        EXPECT_EQ(controller.Size(SSPROP_MAX_NUMBER_OF_DISKS_R1E_U32), row.size);
    }
    // The count cannot be made without the disk list. The reader then fails with 2050, not with
    // the firmware's 77.
    rig.controller(0).Refuse(SL_GET_PD_LIST, 77);
    Read(2050);
}

// The firmware counts to 255, so 127 becomes 127 * 100 / 255, which is 49 after rounding down. A
// rate of 0 is published as 50. The patrol read and reconstruction rates are absent because their
// flags are not set.
TEST_F(ControllerReader, OneLibrarysRatesAreScaledToPerCent) {
    Check({{R"("library": "storelibir-2",
               "flags": {"rbldRate": true, "bgiRate": true, "ccRate": true},
               "properties": {"rebuildRate": 0, "bgiRate": 255, "ccRate": 127})",
            {{SSPROP_REBUILD_RATE_U32, 50},
             {SSPROP_BGI_RATE_U32, 100},
             {SSPROP_CHECK_CONSISTENCY_RATE_U32, 49},
             {kSupported, 0x18200C0}},
            {SSPROP_PATROL_READ_RATE_U32, SSPROP_RECONSTRUCTION_RATE_U32}}});
}

TEST_F(ControllerReader, StripeSizesAndCachePolicies) {
    // The arguments are the default read and write policy, followed by the masks of the policies
    // on offer.
    const auto policies = [](u32 read, u32 write, u32 reads, u32 writes) {
        return Set{{SSPROP_DEFAULT_READ_POLICY_U32, read},
                   {SSPROP_DEFAULT_WRITE_POLICY_U32, write},
                   {SSPROP_READ_POLICIES_MASK_U32, reads},
                   {SSPROP_WRITE_POLICIES_MASK_U32, writes}};
    };
    // The stripe mask has a bit for each size from the minimum up; with a maximum of 1 below the
    // minimum of 3 it runs on to bit 15, which gives 0xFFF8. The default size 9 is bit 9, or
    // 0x200. A read-ahead value of 2 is published as 4, 8 or 0x10 depending on the model. Clearing
    // write-back gives 8 on the usual controller, while 0x1F01 stays at 4. The defaults are
    // published independently of the masks, so 0x1F4E has the default 4 but offers 8.
    Check({
        {R"("limits": {"minStripeSize": 3, "maxStripeSize": 1}, "defaults": {"stripeSize": 9})",
         {{SSPROP_STRIPE_SIZES_MASK_U32, 0xFFF8}, {SSPROP_DEFAULT_STRIPE_SIZE_MASK_U32, 0x200}}},
        {R"("limits": {"minStripeSize": 0})", {{SSPROP_STRIPE_SIZES_MASK_U32, 0}}},
        {R"("model": "0x1F01", "defaults": {"writeBack": 0})", policies(0x10, 4, 0x1C, 0x2C)},
        {R"("defaults": {"writeBack": 0, "readAhead": 0})", policies(0x10, 8, 0x14, 0x2C)},
        {R"("defaults": {"readAhead": 2})", policies(4, 4, 0x14, 0x2C)},
        {R"("model": "0x1F2D", "defaults": {"readAhead": 2})", policies(8, 4, 0x1C, 0x2C)},
        {R"("model": "0x1F4E", "defaults": {"readAhead": 2})", policies(0x10, 4, 0x10, 8)},
        // Only the first library has factory defaults.
        {R"("model": "0x1F4E", "library": "storelibit", "kind": "raid")", policies(8, 4, 0x10, 8)},
        {R"("model": "0x1F4B", "library": "storelibit", "kind": "raid")", policies(4, 4, 0x10, 8)},
    });
}

// The firmware version matters as well as the settings: with 12.0.1 the same SMART setting gives
// quite different bits. A load balance mode of 1 puts 0x80000 where the same model otherwise has
// 0x40000. A controller without multipath support can lack the mask altogether, which is not the
// same as publishing 0.
TEST_F(ControllerReader, ChangeableProperties) {
    Check({
        {R"("properties": {"SMARTerEnabled": 1, "SSDSMARTerEnabled": 1, "abortCCOnError": 1,
                           "copyBackDisabled": 1, "restoreHotSpareOnInsertion": 1})",
         {{kChangeable, 0xC0021004},
          {SSPROP_SMART_COPYBACK_U32, 1},
          {SSPROP_ABORT_CC_ON_ERROR_U32, 1},
          {SSPROP_COPYBACK_DISABLED_U32, 1},
          {SSPROP_PERSISTENT_HOTSPARE_U32, 1}}},
        {R"("firmware": "12.0.1", "properties": {"SMARTerEnabled": 1})", {{kChangeable, 0x108008}}},
        {R"("model": "0x1F0A", "properties": {"loadBalanceMode": 1})",
         {{kChangeable, 0x18800A}, {SSPROP_LOAD_BALANCE_MODE_U32, 1}}},
        {R"("model": "0x1F41", "flags": {"supportMultipath": false})",
         {{kSupported, 0xE07361E0}},
         {kChangeable, SSPROP_LOAD_BALANCE_MODE_U32, SSPROP_PERSISTENT_HOTSPARE_U32}},
    });
}

// The setting is looked up under the controller's SAS address written in decimal. An entry of "1"
// gives view 0 and adds bit 0x1 to the changeable mask; "0" gives view 1 and adds 0x2. The text
// "yes" is treated like "0".
TEST_F(ControllerReader, TheMultipathViewComesFromTheSettings) {
    const struct {
        const char* entry;
        u32 view, changeable;
    } rows[] = {{"1", 0, 0x148009}, {"0", 1, 0x14800A}, {"yes", 1, 0x14800A}};
    Start(R"("model": "0x1F0A", "defaults": {"sasAddr": 12345})");
    // Without an entry there is no view property and neither of the two bits is set, so a missing
    // entry differs from "0".
    EXPECT_THAT(Read(), testing::AllOf(HasProperties({{kChangeable, 0x148008}}),
                                       Lacks({SSPROP_MULTIPATH_U32})));
    for (const auto& row : rows) {
        rig.SetSetting("Multipath", "12345", row.entry);
        // The controller is started once and read again for each entry, so the setting must be
        // looked up on each read and not remembered.
        EXPECT_THAT(Read(), HasProperties(
                                {{SSPROP_MULTIPATH_U32, row.view}, {kChangeable, row.changeable}}));
    }
}

TEST_F(ControllerReader, PowerSavingModes) {
    // The dimmer mask holds pairs of bits. For unconfigured disks 0x10 is off and 0x20 on; for
    // spares 0x40 is off and 0x80 on. The first row has both off, so it ends in 0x50. The modes 1,
    // 2 and 3 stand for exact combinations, and a row that misses one of them in a single value
    // gets 4: policy 0x0A gives 3 with spares on, but 4 with spares off.
    const struct {
        u32 unconfigured, sparesOff, policy, minutes, balanced, dimmer, mode;
    } rows[] = {
        {0, 1, 0xFE, 30, 0, 0x80000550, 1}, {0, 1, 0x00, 30, 0, 0x80000550, 4},
        {1, 1, 0x0A, 30, 0, 0x80000A60, 4}, {1, 0, 0x0A, 30, 0, 0x80000AA0, 3},
        {1, 0, 0xFE, 30, 0, 0x800005A0, 4}, {1, 0, 0xFE, 30, 1, 0x800009A0, 2},
        {1, 0, 0x08, 30, 1, 0x800009A0, 4}, {1, 0, 0x02, 30, 1, 0x80000AA0, 4},
        {1, 0, 0x0A, 60, 1, 0x80000AA0, 3},
    };
    for (const auto& row : rows) {
        const std::string controller = Format(
            R"("flags": {"supportPowerSavings": true}, "properties": {"enableSpinDownUnconfigured":
               %u, "disableSpinDownHS": %u, "defaultLdPSPolicy": %u, "spinDownTime": %u})",
            row.unconfigured, row.sparesOff, row.policy, row.minutes);
        Start(controller);
        // The flag is kept in the library's cache and not in the firmware, so it is set between
        // the start and the discovery. With policy 0xFE it turns mode 4 into 2.
        sasmok::cache->balancedpowersaving = row.balanced;
        EXPECT_THAT(Discover(), HasProperties({{kDimmer, row.dimmer},
                                               {SSPROP_POWER_SAVING_MODE_U32, row.mode}}))
            << controller;
    }
}

// The policy byte is spread over separate flags. The values 0 and 254 stand for the controller's
// default and for none; other values are read as bits, so 9 sets two flags at once.
TEST_F(ControllerReader, PowerSavingPolicies) {
    const auto policy = [](u32 standard, u32 none, u32 automatic, u32 max, u32 t10) {
        return Set{{SSPROP_DEFAULTVDPSPOLICY_CTRL_DEFAULT_U32, standard},
                   {SSPROP_DEFAULTVDPSPOLICY_NONE_U32, none},
                   {SSPROP_DEFAULTVDPSPOLICY_AUTO_U32, automatic},
                   {SSPROP_DEFAULTVDPSPOLICY_MAX_U32, max},
                   {SSPROP_DEFAULTVDPSPOLICY_T10_U32, t10}};
    };
    const std::string saving = R"("flags": {"supportPowerSavings": true}, )";
    // The time is given in minutes after midnight: 780 is 13:00 and is published as "01:00:PM".
    // Model 0x1F50 publishes no support although the flag is set, yet the flag still shows as
    // 0x80000000 in the dimmer mask. Without the flag that bit is missing.
    Check({
        {saving + R"("properties": {"defaultLdPSPolicy": 254})", policy(0, 1, 0, 0, 0)},
        {saving + R"("properties": {"defaultLdPSPolicy": 0})", policy(1, 0, 0, 0, 0)},
        {saving + R"("properties": {"defaultLdPSPolicy": 9})", policy(0, 0, 1, 0, 1)},
        {saving + R"("properties": {"disableLdPSTime": 780, "disableLdPSInterval": 5})",
         {{SSPROP_SUPPORTPOWERSAVINGS_U32, 1},
          {SSPROP_SUPPORTT10POWERSTATE_U32, 0},
          {SSPROP_DISABLEVDPSTIME_STRING, "01:00:PM"},
          {SSPROP_DISABLEVDPSINTERVAL_U32, 5}}},
        {saving + R"("model": "0x1F50")",
         {{SSPROP_SUPPORTPOWERSAVINGS_U32, 0}, {kDimmer, 0x80000050}},
         {SSPROP_SUPPORTT10POWERSTATE_U32, SSPROP_POWER_SAVING_MODE_U32}},
        {R"("model": "0x1F45")", {{kDimmer, 0x50}}},
    });
}

TEST_F(ControllerReader, Security) {
    // The tab in the key id cannot be printed, so the published id must be the replacement text.
    const std::string localKey =
        R"("security": {"binding": "local", "lockKeyAssigned": true, "keyId": "a\tb"})";
    // Without security support the attributes lose 0x800000 and the supported operations
    // 0x40000000. A key server brings the attribute back and adds 0x1000000, but no key id is
    // published. A local key adds 0x2000000 as well, and a secured virtual disk takes that bit
    // away again, so 0x13D30002 becomes 0x11D30002.
    Check({
        {R"("flags": {"supportSecurity": false})",
         {{kAttributes, 0x10530002}, {kSupported, 0xA47361E0}},
         {SSPROP_CONTROLLER_SECURITY_MODE_U32, SSPROP_SECURITY_KEY_ID_STRING,
          SSPROP_CONTROLLER_SECURITY_PASSPHRASE_STRING}},
        {R"("flags": {"supportSecurity": false},
            "security": {"binding": "keyServer", "lockKeyAssigned": true})",
         {{kAttributes, 0x11D30002},
          {kSupported, 0xA47361E0},
          {SSPROP_CONTROLLER_SECURITY_MODE_U32, 2}},
         {SSPROP_SECURITY_KEY_ID_STRING, SSPROP_CONTROLLER_SECURITY_PASSPHRASE_STRING}},
        {localKey, {{kAttributes, 0x13D30002}, {SSPROP_SECURITY_KEY_ID_STRING, "UNKNOWNKEYID"}}},
        {localKey + R"(, "drives": [{}],
            "virtualDisks": [{"level": "RAID0", "drives": 1, "encryptionType": 1}])",
         {{kAttributes, 0x11D30002}}},
    });
}

// A silent alarm that can be controlled offers 0x4; one that is switched on offers 0x818 instead
// and has 3 in place of 2 in the alarm mask. Without alarm control no operation is added, even if
// the alarm is on.
TEST_F(ControllerReader, AlarmAndForeignOperations) {
    Check({
        {R"("flags": {"alarm": true, "alarmControl": true})",
         {{SSPROP_ALARM_MASK_U32, 2}, {kSupported, 0xE47361E4}}},
        {R"("flags": {"alarm": true, "alarmControl": true}, "alarmEnabled": true)",
         {{SSPROP_ALARM_MASK_U32, 3}, {kSupported, 0xE47369F8}}},
        {R"("flags": {"alarm": true}, "alarmEnabled": true)", {{kSupported, 0xE47361E0}}},
        {R"("flags": {"revertibleHotSpares": false})",
         {{kSupported, 0xC2F361E0}, {kAllowed, 0xC01361E0}}},
    });
}

// The bit in question is 0x20000000, the difference between 0xE41361E0 and 0xC41361E0.
TEST_F(ControllerReader, ForeignOperationsAreAllowedOnlyWhileThereIsSomethingForeign) {
    Start(R"("drives": [{"foreign": true}])");
    EXPECT_EQ(Read()[kAllowed], 0xE41361E0);
    Start("");
    EXPECT_EQ(Read()[kAllowed], 0xC41361E0);
    // The cached flag brings the bit back although the controller has no foreign drive, so either
    // source is enough.
    sasmok::cache->isLokedForeignPresent = true;
    EXPECT_EQ(Read()[kAllowed], 0xE41361E0);
}

TEST_F(ControllerReader, AFullControllerAllowsNoNewVirtualDisk) {
    // The text stops inside the virtual disk's braces. Each row has to close them, after adding
    // keys of its own if it needs any.
    const std::string oneDrive = R"("enclosures": [{}], "drives": [{}],
                                    "autoConfig": {"allowedCfgOptions": 4},
                                    "virtualDisks": [{"level": "RAID0", "drives": 1)";
    // One array out of two leaves room, and bit 0x40 stays allowed. One out of one takes it away,
    // and so does a running reconstruction, although the supported mask keeps it. In the last row
    // 0x10 of the second mask is likewise supported but not allowed.
    Check({
        {oneDrive + R"(}], "limits": {"maxArrays": 2})", {{kAllowed, 0xC41361E0}}},
        {oneDrive + R"(}], "limits": {"maxArrays": 1})",
         {{kSupported, 0xE47361E0}, {kAllowed, 0xC41361A0}, {kAllowed1, 0x76}}},
        {oneDrive + R"(, "progress": {"recon": 1}}], "defaults": {"autoCfgOption": 2})",
         {{kAllowed, 0xC41361A0}, {kSupported1, 0xF6}, {kAllowed1, 0x66}}},
    });
    // The limit lies at 240 virtual disks: 239 still allow another one. The count is changed in
    // the reply, which avoids describing that many drives.
    for (const u16 count : {239, 240}) {
        Start("");
        rig.controller(0).Alter(SL_GET_CTRL_INFO,
                                [=](Reply& r) { r.As<MR_CTRL_INFO>().ldPresentCount = count; });
        EXPECT_EQ(Discover()[kAllowed], count == 239 ? 0xC41361E0 : 0xC41361A0);
    }
}

TEST_F(ControllerReader, PatrolRead) {
    // The last argument is added to the usual allowed operations: 0x200000 permits a start,
    // 0x400000 a stop.
    const auto patrol = [](u32 mode, u32 modes, u32 state, u32 startOrStop) {
        return Set{{SSPROP_PATROL_READ_MODE_U32, mode},
                   {SSPROP_PATROL_READ_MODES_MASK_U32, modes},
                   {SSPROP_PATROL_READ_STATE_U32, state},
                   {kAllowed, 0xC41361E0 | startOrStop}};
    };
    // The text ends after the key, so each row supplies the patrol read object itself. The virtual
    // disk is included because starting depends on it.
    const std::string drive =
        R"("enclosures": [{}], "drives": [{}],
                                 "virtualDisks": [{"level": "RAID0", "drives": 1}], "patrolRead": )";
    // In automatic and disabled mode neither starting nor stopping is allowed, even during an
    // active run. In manual mode an idle patrol read can be started and a paused one stopped. The
    // mask of modes changes with the current mode. The last row has a drive but no virtual disk,
    // so there is nothing to read and no start is allowed.
    Check({
        {drive + R"({"mode": "auto", "state": "active"})", patrol(3, 6, 2, 0)},
        {drive + R"({"mode": "disabled"})", patrol(0, 3, 1, 0)},
        {drive + R"({"mode": "manual"})", patrol(1, 5, 1, 0x200000)},
        {drive + R"({"mode": "manual", "state": "paused"})", patrol(1, 5, 4, 0x400000)},
        {drive + R"({"mode": 9, "state": "active"})", patrol(1, 4, 2, 0x200000)},
        {R"("patrolRead": {"mode": "manual"}, "enclosures": [{}], "drives": [{}])",
         patrol(1, 5, 1, 0)},
    });
    // A spare is enough to allow a start without any virtual disk, and a refused read of disk
    // details does not prevent it.
    Start(R"("patrolRead": {"mode": "manual"}, "drives": [{}, {"state": "spare"}])");
    rig.controller(0).Refuse(SL_GET_PD_INFO, 77, 1);
    EXPECT_THAT(Read(), HasProperties(patrol(1, 5, 1, 0x200000)));
}

// The supported masks stay as they are, while the allowed ones shrink: 0x40, the bit for a new
// virtual disk, is gone. Manual mode and the spare are there so that the start of a patrol read,
// 0x200000, is seen to survive the lockdown.
TEST_F(ControllerReader, LockdownLeavesOnlyWhatChangesNoConfiguration) {
    Initialize(R"({"platform": {"lockdown": 1}, "controllers": [
                   {"patrolRead": {"mode": "manual"}, "drives": [{"state": "spare"}]}]})");
    EXPECT_THAT(Discover(), HasProperties({{SSPROP_CONFIG_LOCKDOWN_U32, 1},
                                           {kSupported, 0xE47361E0},
                                           {kSupported1, 0xE6},
                                           {kAllowed, 0x200100},
                                           {kAllowed1, 0x60}}));
}

}  // namespace
}  // namespace standin
