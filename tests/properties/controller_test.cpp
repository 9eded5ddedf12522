// Whole controllers, and how the read fares when a request fails or a reply is hostile.
#include <cstring>

#include "sasmok/models/properties.h"
#include "tests/properties/controller_fixture.h"

namespace standin {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::IsEmpty;

// The value gets the type SDO_TYPE_U32_MASK, which differs from that of a plain number. Only
// ExpectExactly looks at this, as the partial checks compare the same masks with plain numbers.
// The four bytes are taken in the byte order of the host.
PropertyValue Mask(u32 bits) {
    const auto* bytes = reinterpret_cast<const u8*>(&bits);
    return PropertyValue::Raw(SDO_TYPE_U32_MASK, {bytes, bytes + sizeof bits});
}

// No property more or less, and each of the same type.
void ExpectExactly(const Set& actual, const Set& expected) {
    // By itself this is too weak: other tests hand HasProperties a few properties of a full read,
    // and plain numbers for masks, so it minds neither an extra property nor a different type.
    EXPECT_THAT(actual, HasProperties(expected));
    // The loop runs over what was read, not over what was expected, so a property that `expected`
    // does not name is looked up as well and has to pass the type comparison.
    for (const auto& [id, value] : actual.Properties()) {
        EXPECT_EQ(value.type(), expected.Type(id)) << Set{{id, value}};
    }
}

const Set kEveryController{
    {SSPROP_OBJECT_TYPE_U32, 0x301},
    {SSPROP_OWNER_PLUGIN_U32, 4},
    {SSPROP_NEXUS_LIST_U32, std::vector<u32>{0x6018}},
    {SSPROP_GLOBAL_CONTROLLERNUM_U32, 0},
    {SSPROP_DRIVER_VERSION_STRING, "07.710.50.00"},
    {SSPROP_PCI_BUS_U32, 2},
    {SSPROP_PCI_DEVICE_U32, 0},
    {SSPROP_PCI_FUNCTION_U32, 0},
    {SSPROP_PCI_SLOT_U32, 1},
    {SSPROP_PCI_SLOT_NAME_STRING, "PCIe Slot 1"},
    {SSPROP_STATE_U64, 1},
    {SSPROP_STATUS_U32, 2},
    {SSPROP_BUS_PROTOCOL_U32, 8},
};

// It has to stay below kEveryController, because constants of one file are initialised in the
// order of their definition and this one is built from the other. The plain adapter is compared
// without it, so a property added here must be absent there. The boot disk is 0xFFFF unless the
// BIOS data name one, as in the RAID test with 3.
const Set kEveryFullRead = kEveryController.With({
    {SSPROP_FIRMWARE_VERSION_STRING, "25.5.9.0001"},
    {SSPROP_PCIE_LINK_SPEED_U32, 3},
    {SSPROP_CTRL_CONSTANT_15_U32, 15},
    {SSPROP_CTRL_CONSTANT_16_U32, 16},
    {SSPROP_CTRL_SIZE_CONSTANT_U64, 1'099'511'103'232},
    {SSPROP_MIN_NUMBER_OF_DISKS_R1_U32, 2},
    {SSPROP_MAX_NUMBER_OF_DISKS_R1_U32, 2},
    {SSPROP_PDMIX_MASK_U32, Mask(0)},
    {SSPROP_ALARM_MASK_U32, Mask(0)},
    {SSPROP_NONRAID_DISK_CACHE_MASK_U32, Mask(0)},
    {SSPROP_SUPPORTPOWERSAVINGS_U32, 0},
    {SSPROP_CONFIG_LOCKDOWN_U32, 0},
    {SSPROP_BOOT_VD_U16, 0xFFFF},
});

TEST_F(ControllerReader, ARaidController) {
    // The five rates all differ, so two swapped fields would show. The driver version "7.1.0" is
    // expected as "7.01.00": the second and third parts are padded to two digits, the first is
    // not.
    Start(R"("driver": "7.1.0", "bios": {"bootTargetId": 3, "continueOnError": 2},
             "patrolRead": {"numIteration": 17},
             "properties": {"rebuildRate": 10, "patrolReadRate": 20, "bgiRate": 35, "ccRate": 40,
                            "reconRate": 50})");
    // Several numbers hang together and should be changed together. The current methods 0xC41361E0
    // are the supported 0xE47361E0 without 0x20600000, the default stripe size 0x80 is one of the
    // bits in 0xF80, 8 spans of 32 drives give the 256 disks of R10, R50 and R60, and the PCI id
    // ends in the model 1F47.
    const Set expected{
        {SSPROP_CONTROLLERNUM_U32, 0},
        {SSPROP_CONTROLLER_MODEL_U32, 0x1F47},
        {SSPROP_NAME_STRING, "Example RAID Controller"},
        {SSPROP_DRIVER_VERSION_STRING, "7.01.00"},
        {SSPROP_PCI_ID_STRING, "1234000112351F47"},
        {SSPROP_CTRL_SAS_ADDRESS_U64, 0x5000'0001'0000'0000},
        {SSPROP_CHANNEL_COUNT_U32, 2},
        {SSPROP_CTRL_PERSONALITY_U32, 1},
        {SSPROP_AUTOCONFIG_PROGRESS_STATE_U32, 0},
        {SSPROP_CTRL_FAMILY_LEVEL_U32, 8},
        {SSPROP_CTRL_FAMILY_MASK_U32, Mask(0x1100)},
        {SSPROP_ATTRIBUTES_MASK_U32, Mask(0x10D30002)},
        {SSPROP_METHOD_MASK_U32, Mask(0xE47361E0)},
        {SSPROP_CURRENT_METHOD_MASK_U32, Mask(0xC41361E0)},
        {SSPROP_METHOD_MASK1_U32, Mask(0xE6)},
        {SSPROP_CURRENT_METHOD_MASK1_U32, Mask(0x66)},
        {SSPROP_CTRL_METHOD_MASK_U32, Mask(0xA0108008)},
        {SSPROP_RAIDLEVEL_MASK_U32, Mask(0x40AC6)},
        {SSPROP_RAIDLEVEL_SUBSET_MASK_U32, Mask(0x40AC6)},
        {SSPROP_FULL_DISK_RAIDLEVEL_MASK_U32, Mask(0)},
        {SSPROP_CTRL_RAIDLEVEL_1E0_RLQ0_U32, 0},
        {SSPROP_CTRL_MIN_CREATE_DISK_SIZE_U64, 104'857'600},
        {SSPROP_CTRL_MAX_CREATE_DISK_SIZE_U64, 0xFFFF'FFFF'FFFF'FFFF},
        {SSPROP_CACHE_MEMORY_SIZE_U32, 1024},
        {SSPROP_CTRL_MAX_VD_COUNT_U32, 64},
        {SSPROP_MAX_VIRTUAL_DISKS_U32, 64},
        {SSPROP_MAX_SPANS_U32, 8},
        {SSPROP_MAX_ARRAYS_U32, 128},
        {SSPROP_MAX_DRIVES_PER_SPAN_U32, 32},
        {SSPROP_MAX_CHAINED_ENCLOSURES_U32, 4},
        {SSPROP_MIN_NUMBER_OF_DISKS_R0_U32, 1},
        {SSPROP_MAX_NUMBER_OF_DISKS_R0_U32, 32},
        {SSPROP_MIN_NUMBER_OF_DISKS_R5_U32, 3},
        {SSPROP_MAX_NUMBER_OF_DISKS_R5_U32, 32},
        {SSPROP_MIN_NUMBER_OF_DISKS_R6_U32, 4},
        {SSPROP_MAX_NUMBER_OF_DISKS_R6_U32, 32},
        {SSPROP_MIN_NUMBER_OF_DISKS_R10_U32, 4},
        {SSPROP_MAX_NUMBER_OF_DISKS_R10_U32, 256},
        {SSPROP_MIN_NUMBER_OF_DISKS_R50_U32, 6},
        {SSPROP_MAX_NUMBER_OF_DISKS_R50_U32, 256},
        {SSPROP_MIN_NUMBER_OF_DISKS_R60_U32, 8},
        {SSPROP_MAX_NUMBER_OF_DISKS_R60_U32, 256},
        {SSPROP_STRIPE_SIZES_MASK_U32, Mask(0xF80)},
        {SSPROP_DEFAULT_STRIPE_SIZE_MASK_U32, Mask(0x80)},
        {SSPROP_DEFAULT_READ_POLICY_U32, Mask(0x4)},
        {SSPROP_DEFAULT_WRITE_POLICY_U32, Mask(0x4)},
        {SSPROP_READ_POLICIES_MASK_U32, Mask(0x14)},
        {SSPROP_WRITE_POLICIES_MASK_U32, Mask(0x2C)},
        {SSPROP_DISK_CACHE_POLICY_MASK_U32, Mask(7)},
        {SSPROP_REBUILD_RATE_U32, 10},
        {SSPROP_PATROL_READ_RATE_U32, 20},
        {SSPROP_BGI_RATE_U32, 35},
        {SSPROP_CHECK_CONSISTENCY_RATE_U32, 40},
        {SSPROP_RECONSTRUCTION_RATE_U32, 50},
        {SSPROP_ABORT_CC_ON_ERROR_U32, 0},
        {SSPROP_COPYBACK_DISABLED_U32, 0},
        {SSPROP_SMART_COPYBACK_U32, 0},
        {SSPROP_PERSISTENT_HOTSPARE_U32, Mask(0)},
        {SSPROP_CTRL_PI_ENABLED_U32, 0},
        {SSPROP_DIMMER_PROP_MASK_U32, Mask(0x80000050)},
        {SSPROP_SPINDOWN_DELAY_U32, 30},
        {SSPROP_CONTROLLER_SECURITY_MODE_U32, 0},
        {SSPROP_CONTROLLER_SECURITY_PASSPHRASE_STRING, "Suggested#Passphrase1"},
        {SSPROP_SECURITY_KEY_ID_STRING, ""},
        {SSPROP_PATROL_READ_MODE_U32, 3},
        {SSPROP_PATROL_READ_MODES_MASK_U32, Mask(6)},
        {SSPROP_PATROL_READ_STATE_U32, 1},
        {SSPROP_PATROL_READ_ITERATIONS_U32, 17},
        {SSPROP_BOOT_VD_U16, 3},
        {SSPROP_BIOS_CONTINUE_ON_ERROR_U32, 2},
    };
    // Being exact, the comparison also proves absence: SSPROP_IR_ZERO_MASK_U32, which the next two
    // controllers publish, must not appear here.
    ExpectExactly(Discover(), kEveryFullRead.With(expected));
}

TEST_F(ControllerReader, AnIntegratedRaidController) {
    Start(R"("library": "storelibir")");
    // The library shows in the top byte of the controller number: 0 for the RAID controller above,
    // 1 for "storelibir" and 4 for "storelibir-3", while the global number stays 0. Rates, patrol
    // read and security are not listed, so this controller must not publish them.
    const Set expected{
        {SSPROP_CONTROLLERNUM_U32, 0x01000000},
        {SSPROP_CONTROLLER_MODEL_U32, 0x1F0E},
        {SSPROP_NAME_STRING, "Entry Array Card"},
        {SSPROP_PCI_ID_STRING, "1234000112351F0E"},
        {SSPROP_CHANNEL_COUNT_U32, 2},
        {SSPROP_CTRL_FAMILY_MASK_U32, Mask(0)},
        {SSPROP_ATTRIBUTES_MASK_U32, Mask(0x80000)},
        {SSPROP_METHOD_MASK_U32, Mask(0x18200C0)},
        {SSPROP_CURRENT_METHOD_MASK_U32, Mask(0x200C0)},
        {SSPROP_METHOD_MASK1_U32, Mask(0)},
        {SSPROP_CURRENT_METHOD_MASK1_U32, Mask(0)},
        {SSPROP_RAIDLEVEL_MASK_U32, Mask(0x6)},
        {SSPROP_RAIDLEVEL_SUBSET_MASK_U32, Mask(0x2)},
        {SSPROP_FULL_DISK_RAIDLEVEL_MASK_U32, Mask(0x6)},
        {SSPROP_IR_ZERO_MASK_U32, Mask(0)},
        {SSPROP_CTRL_MIN_CREATE_DISK_SIZE_U64, 104'857'600},
        {SSPROP_CTRL_MAX_CREATE_DISK_SIZE_U64, 0xFFFF'FFFF'FFFF'FFFF},
        {SSPROP_CTRL_MAX_VD_COUNT_U32, 2},
        {SSPROP_MAX_VIRTUAL_DISKS_U32, 2},
        {SSPROP_MAX_SPANS_U32, 1},
        {SSPROP_MAX_ARRAYS_U32, 2},
        {SSPROP_MAX_DRIVES_PER_SPAN_U32, 10},
        {SSPROP_MIN_NUMBER_OF_DISKS_R0_U32, 2},
        {SSPROP_MAX_NUMBER_OF_DISKS_R0_U32, 10},
        {SSPROP_STRIPE_SIZES_MASK_U32, Mask(0x80)},
        {SSPROP_DEFAULT_STRIPE_SIZE_MASK_U32, Mask(0)},
        {SSPROP_DISK_CACHE_POLICY_MASK_U32, Mask(6)},
        {SSPROP_DIMMER_PROP_MASK_U32, Mask(0)},
    };
    ExpectExactly(Discover(), kEveryFullRead.With(expected));
}

TEST_F(ControllerReader, AnAdapter) {
    Start(R"("library": "storelibir-3")");
    // All limits on virtual disks are 0, yet the disk counts for R0 are still published as 2 and
    // 4. Unlike the integrated controller, the adapter has a family level and the BIOS setting for
    // errors.
    const Set expected{
        {SSPROP_CONTROLLERNUM_U32, 0x04000000},
        {SSPROP_CONTROLLER_MODEL_U32, 0x1F45},
        {SSPROP_NAME_STRING, "Example SAS Adapter"},
        {SSPROP_PCI_ID_STRING, "1234000112351F45"},
        {SSPROP_CHANNEL_COUNT_U32, 1},
        {SSPROP_AUTOCONFIG_PROGRESS_STATE_U32, 0},
        {SSPROP_CTRL_FAMILY_LEVEL_U32, 8},
        {SSPROP_CTRL_FAMILY_MASK_U32, Mask(0x1102)},
        {SSPROP_ATTRIBUTES_MASK_U32, Mask(0x600)},
        {SSPROP_METHOD_MASK_U32, Mask(0x20000)},
        {SSPROP_CURRENT_METHOD_MASK_U32, Mask(0x20000)},
        {SSPROP_METHOD_MASK1_U32, Mask(0x80)},
        {SSPROP_CURRENT_METHOD_MASK1_U32, Mask(0)},
        {SSPROP_RAIDLEVEL_MASK_U32, Mask(0)},
        {SSPROP_RAIDLEVEL_SUBSET_MASK_U32, Mask(0)},
        {SSPROP_FULL_DISK_RAIDLEVEL_MASK_U32, Mask(0)},
        {SSPROP_IR_ZERO_MASK_U32, Mask(0)},
        {SSPROP_CTRL_MIN_CREATE_DISK_SIZE_U64, 0},
        {SSPROP_CTRL_MAX_CREATE_DISK_SIZE_U64, 0},
        {SSPROP_CTRL_MAX_VD_COUNT_U32, 0},
        {SSPROP_MAX_VIRTUAL_DISKS_U32, 0},
        {SSPROP_MAX_SPANS_U32, 0},
        {SSPROP_MAX_ARRAYS_U32, 0},
        {SSPROP_MAX_DRIVES_PER_SPAN_U32, 0},
        {SSPROP_MIN_NUMBER_OF_DISKS_R0_U32, 2},
        {SSPROP_MAX_NUMBER_OF_DISKS_R0_U32, 4},
        {SSPROP_STRIPE_SIZES_MASK_U32, Mask(0x80)},
        {SSPROP_DEFAULT_STRIPE_SIZE_MASK_U32, Mask(0)},
        {SSPROP_DISK_CACHE_POLICY_MASK_U32, Mask(7)},
        {SSPROP_DIMMER_PROP_MASK_U32, Mask(0)},
        {SSPROP_BIOS_CONTINUE_ON_ERROR_U32, 0},
    };
    ExpectExactly(Discover(), kEveryFullRead.With(expected));
}

TEST_F(ControllerReader, OfAPlainAdapterOnlyTheIdentityIsRead) {
    Start(R"("library": "storelibir", "kind": "adapter", "model": "0x3070")");
    // Drops the requests recorded so far, so that the list checked below holds those of Discover
    // alone. The store is not emptied by it, as the test with the planted slot relies on.
    rig.Forget();
    const Set expected{
        {SSPROP_CONTROLLERNUM_U32, 0x01000000},
        {SSPROP_CONTROLLER_MODEL_U32, 0x3070},
        {SSPROP_NAME_STRING, "Example SAS Adapter"},
        {SSPROP_PCI_ID_STRING, "1234000112353070"},
        {SSPROP_CHANNEL_COUNT_U32, 2},
        {SSPROP_CTRL_MAX_VD_COUNT_U32, 0},
        {SSPROP_ATTRIBUTES_MASK_U32, Mask(0)},
        {SSPROP_METHOD_MASK_U32, Mask(0)},
        {SSPROP_CURRENT_METHOD_MASK_U32, Mask(0)},
    };
    // The base is kEveryController and not kEveryFullRead, so a firmware version or a boot disk
    // would already be one property too many.
    ExpectExactly(Discover(), kEveryController.With(expected));
    // ElementsAre fixes both order and number. A fourth request fails the test even when it
    // changes no property.
    EXPECT_THAT(rig.controller(0).Requests(),
                ElementsAre(Request(SL_GET_DRIVER_VER), Request(SL_GET_CTRL_INFO),
                            Request(SL_GET_PCI_INFO)));
}

TEST(ControllerModels, EachHasOneFamilyAndOneWayToCountItsConnectors) {
    using namespace sasmok;
    u32 recognised = 0;
    // The counter is wider than the 16-bit codes it runs through. A u16 would wrap from 0xFFFF to
    // 0 and the loop would not end.
    for (u32 code = 0; code <= 0xFFFF; ++code) {
        // Each sum is the number of tables that list the code, since a hit counts 1 and a miss 0.
        const int families = HBA_MODELS.Contains(code) + IR_MODELS.Contains(code) +
                             LSI_HBA_MODELS.Contains(code) + MEGARAID_MODELS.Contains(code);
        const int counts =
            ONE_CONNECTOR_MODELS.Contains(code) + TWO_CONNECTOR_MODELS.Contains(code) +
            PORT_EXPANDER_TEST_MODELS.Contains(code) + PLATFORM_PORT_COUNT_MODELS.Contains(code);
        EXPECT_LE(families, 1) << std::hex << code;
        // Equality works in both directions. A model with a family but no way to count gives 0
        // against 1, a code found only in a counting table gives 1 against 0, and an unknown code
        // passes with 0 on both sides.
        EXPECT_EQ(counts, families) << std::hex << code;
        recognised += families;
    }
    // Empty tables would pass both checks above, so the total is pinned too. Whoever adds a model
    // to a family has to raise it.
    EXPECT_EQ(recognised, 83U);
}

TEST_F(ControllerReader, AnUnknownModelFails) {
    Start(R"("model": "0x1F2E")");
    // The read ends with 2050 and still publishes the status 1. The log names the code in
    // lower-case hex without a prefix.
    EXPECT_THAT(Read(2050), HasProperties({{SSPROP_STATUS_U32, 1}}));
    EXPECT_TRUE(rig.Logged("controller (1f2e) is UNKNOWN!"));
    // A whole discovery goes further than the read and leaves no object at all, not even one with
    // an unknown status.
    rig.Discover();
    EXPECT_THAT(rig.Tree(), IsEmpty());
}

TEST_F(ControllerReader, ARequiredRequestEndsTheReadWithItsStatus) {
    const Set unknown{{SSPROP_METHOD_MASK_U32, 0},
                      {SSPROP_CURRENT_METHOD_MASK_U32, 0},
                      {SSPROP_STATE_U64, 0},
                      {SSPROP_STATUS_U32, 1}};
    for (const SL_COMMAND command :
         {SL_GET_DRIVER_VER, SL_GET_CTRL_INFO, SL_GET_ALARM, SL_READ_CONFIG,
          SL_GET_PATROL_READ_PROPERTIES, SL_GET_PATROL_READ_STATUS_INFO}) {
        // Started anew in each round, so that exactly one command is refused at a time. The alarm
        // flag is set because SL_GET_ALARM is among the commands that must be reached.
        Start(R"("flags": {"alarm": true})");
        rig.controller(0).Refuse(command, 77);
        const Set controller = Read(77);
        EXPECT_THAT(controller, HasProperties(unknown));
        // When the alarm is refused, the attributes already stand at the same 0x10D30002 as after
        // a complete read. With any of the other five commands they are 0.
        EXPECT_EQ(controller[SSPROP_ATTRIBUTES_MASK_U32], command == SL_GET_ALARM ? 0x10D30002 : 0);
        // The refused command is the last one recorded, so the read stops there and does not go on
        // to collect the rest.
        EXPECT_THAT(rig.Requests().back(), Request(command));
    }
}

TEST_F(ControllerReader, AnyOtherRequestCostsOnlyWhatDependsOnIt) {
    // A row may leave out `absent`, which is then empty. The expected values are those that differ
    // from a complete read or that must survive the refusal: without the foreign scan, for
    // example, the current methods are 0xE41361E0, which is 0x20000000 more than the RAID
    // controller shows.
    const struct {
        RequestKind refused;
        Set published;
        std::vector<PropertyId> absent;
    } rows[] = {
        {SL_GET_PCI_INFO, {{SSPROP_PCI_SLOT_U32, 0x80000001}}, {SSPROP_PCI_BUS_U32}},
        {MR_DCMD_CTRL_PERSONALITY_GET, {}, {SSPROP_CTRL_PERSONALITY_U32}},
        {SL_GET_CTRL_PROPERTIES,
         {{SSPROP_NONRAID_DISK_CACHE_MASK_U32, 1}},
         {SSPROP_NONRAID_DISK_CACHE_POLICY_U32}},
        {MR_DCMD_CTRL_MFC_DEFAULTS_GET,
         {{SSPROP_DEFAULT_STRIPE_SIZE_MASK_U32, 0}, {SSPROP_DEFAULT_WRITE_POLICY_U32, 4}},
         {SSPROP_MAX_CHAINED_ENCLOSURES_U32, SSPROP_CTRL_SAS_ADDRESS_U64,
          SSPROP_CTRL_PI_ENABLED_U32}},
        {MR_DCMD_CTRL_LOCK_KEY_SUGGEST_PASSPHRASE,
         {{SSPROP_CONTROLLER_SECURITY_PASSPHRASE_STRING, ""}}},
        {MR_DCMD_CTRL_LOCK_KEY_KEYID_GET,
         {{SSPROP_SECURITY_KEY_ID_STRING, ""}, {SSPROP_CONTROLLER_SECURITY_MODE_U32, 1}}},
        // Without the list nobody knows that the key is unused.
        {SL_GET_LD_LIST, {{SSPROP_ATTRIBUTES_MASK_U32, 0x11D30002}}},
        {SL_SCAN_FOR_FOREIGN_CONFIG, {{SSPROP_CURRENT_METHOD_MASK_U32, 0xE41361E0}}},
        {MR_DCMD_CTRL_BIOS_DATA_GET,
         {{SSPROP_BOOT_VD_U16, 0xFFFF}},
         {SSPROP_BIOS_CONTINUE_ON_ERROR_U32}},
    };
    for (const auto& row : rows) {
        // The controller has something to lose in these rows: with boot target 1 and key id "K"
        // configured, the expected 0xFFFF and "" can only be the fallbacks.
        Start(R"("flags": {"supportDiskCacheSettingForSysPDs": true}, "bios": {"bootTargetId": 1},
                 "security": {"binding": "local", "lockKeyAssigned": true, "keyId": "K"})");
        rig.controller(0).Refuse(row.refused, 77);
        // Read is given no status here, unlike the Read(77) of the required requests: the 77 of
        // the refusal must not become the result.
        EXPECT_THAT(Read(), AllOf(HasProperties(row.published), Lacks(row.absent)))
            << RequestName(row.refused);
    }
}

TEST_F(ControllerReader, AControllerThatCannotListItsConnectorsCountsNone) {
    Start(R"("library": "storelibit", "model": "0x200D", "connectors": ["0", "1"])");
    // Two connectors are configured, so the 0 shows that the count comes from the refused list and
    // that the read goes on without it.
    rig.controller(0).Refuse(MR_DCMD_SAS_CONFIG_GET_CONNECTORS, 77);
    EXPECT_THAT(Read(), HasProperties({{SSPROP_CHANNEL_COUNT_U32, 0}}));
}

TEST_F(ControllerReader, RepliesWithoutTerminatorsAndWithWildCountsAreReadByTheirWidth) {
    Start(R"("model": "0x1F4D", "flags": {"supportPowerSavings": true},
             "security": {"binding": "local", "lockKeyAssigned": true, "keyId": "K"})");
    for (const RequestKind kind :
         {RequestKind(SL_GET_DRIVER_VER), RequestKind(MR_DCMD_CTRL_LOCK_KEY_KEYID_GET),
          RequestKind(MR_DCMD_CTRL_LOCK_KEY_SUGGEST_PASSPHRASE)}) {
        // Every byte of the reply is overwritten, including those where a terminator would stand,
        // so only the width of the field can end the text: 32 characters for the version and the
        // passphrase, 255 for the key id.
        rig.controller(0).Alter(kind, [](Reply& reply) { std::ranges::fill(reply.data, '9'); });
    }
    rig.controller(0).Change([](Controller& controller) {
        MR_CTRL_INFO& info = controller.info;
        // The count claims over four billion components, but the log may show just 8 of them, as
        // checked at the end.
        info.imageComponentCount = 0xFFFFFFFF;
        std::memset(info.imageComponent, 'c', sizeof info.imageComponent);
        std::ranges::fill(info.productName, 'n');
        std::ranges::fill(info.packageVersion, 'v');
        // 200 and 255 lie far outside a 32-bit mask. The offered sizes come out as 0, while the
        // default of 200 falls back to 0x80, not to the 0 that a refused defaults request gives.
        info.stripeSizeOptions = {200, 255};
        // This value must lead to no SSPROP_DISABLEVDPSTIME_STRING at all, not to a text with a
        // huge number.
        info.properties.disableLdPSTime = 0xFFFF;
        controller.defaults.stripeSize = 200;
    });
    // The name is cut at 99 characters: 80 times 'n' and the first 19 of the location that this
    // model appends. The next test shows the location in full.
    const Set expected{
        {SSPROP_DRIVER_VERSION_STRING, std::string(32, '9')},
        {SSPROP_FIRMWARE_VERSION_STRING, std::string(96, 'v')},
        {SSPROP_NAME_STRING, std::string(80, 'n') + "(Integrated RAID Co"},
        {SSPROP_CONTROLLER_SECURITY_PASSPHRASE_STRING, std::string(32, '9')},
        {SSPROP_SECURITY_KEY_ID_STRING, std::string(255, '9')},
        {SSPROP_STRIPE_SIZES_MASK_U32, 0},
        {SSPROP_DEFAULT_STRIPE_SIZE_MASK_U32, 0x80},
    };
    EXPECT_THAT(Discover(), AllOf(HasProperties(expected), Lacks({SSPROP_DISABLEVDPSTIME_STRING})));
    EXPECT_EQ(rig.LogLines("GetControllerProps: component").size(), 8U);
}

TEST_F(ControllerReader, WhatTheStoreKnowsOfSlotAndAutoConfigurationIsLeftAlone) {
    const Set known{{SSPROP_PCI_SLOT_U32, 23}, {SSPROP_AUTOCONFIG_PROGRESS_STATE_U32, 1}};
    Start(R"("model": "0x1F4D", "name": "X")");
    // The first discovery supplies a complete object, and only the slot and the progress state are
    // then replaced by values the controller itself would not report.
    rig.Plant(SS_OBJ_CONTROLLER, Discover().With(known));
    rig.Forget();
    const Set controller = Discover();
    EXPECT_THAT(controller, HasProperties(known));
    EXPECT_EQ(controller[SSPROP_NAME_STRING],
              "X(Integrated RAID Controller 3 in Front Chassis Slot 2)");
    // With a known slot the PCI information is not even requested.
    EXPECT_THAT(rig.Requests(SL_GET_PCI_INFO), IsEmpty());

    // 0x80000001 is what a refused PCI request leaves behind. It does not count as known, so the
    // slot is read again and becomes 1.
    rig.Plant(SS_OBJ_CONTROLLER, controller.With({{SSPROP_PCI_SLOT_U32, 0x80000001}}));
    EXPECT_EQ(Discover()[SSPROP_PCI_SLOT_U32], 1);
}

TEST_F(ControllerReader, PinnedCacheDegradesTheControllerUntilItIsGone) {
    Start(R"("flags": {"cacheIsPinned": true})");
    // Compared with the RAID controller, pinned cache adds 0x04000000 to the attributes and
    // 0x10000000 to the current methods.
    EXPECT_THAT(Discover(), HasProperties({{SSPROP_PINNED_CACHE_PRESENT_U32, 1},
                                           {SSPROP_STATE_U64, 0x20},
                                           {SSPROP_STATUS_U32, 3},
                                           {SSPROP_ATTRIBUTES_MASK_U32, 0x14D30002},
                                           {SSPROP_CURRENT_METHOD_MASK_U32, 0xD41361E0}}));

    // There is no new Start, so the second discovery meets the object of the first. The property
    // has to be removed from it, not merely left unwritten.
    rig.controller(0).Change([](Controller& c) { c.info.adapterStatus.cacheIsPinned = 0; });
    EXPECT_THAT(Discover(), AllOf(HasProperties({{SSPROP_STATUS_U32, 2}}),
                                  Lacks({SSPROP_PINNED_CACHE_PRESENT_U32})));
}

TEST_F(ControllerReader, OneSizePairServesAllControllersAndIsPublishedOnlyAtFirst) {
    Initialize(R"({"controllers": [{"library": "storelibir", "model": "0x1F07"},
                                   {"library": "storelibir", "model": "0x1F1C"}]})");
    const Set limited{{SSPROP_CTRL_MIN_CREATE_DISK_SIZE_U64, 104'857'600},
                      {SSPROP_CTRL_MAX_CREATE_DISK_SIZE_U64, 2'199'022'206'464}};
    EXPECT_THAT(Discover(), HasProperties(limited));
    EXPECT_THAT(rig.Controller(1), HasProperties(limited));
    // The pair was published during the discovery above, so a later read must not bring it again.
    EXPECT_THAT(Read(), Lacks({SSPROP_CTRL_MIN_CREATE_DISK_SIZE_U64,
                               SSPROP_CTRL_MAX_CREATE_DISK_SIZE_U64}));
}

using ControllerDiscovery = PluginTest;

TEST_F(ControllerDiscovery, ThePassphraseAndTheKeyIdReachTheStoreButNeverTheLog) {
    // Both secrets contain the word "hidden", so that one search of the log finds either of them.
    ASSERT_EQ(Boot(R"({"controllers": [{"security": {"binding": "local", "lockKeyAssigned": true,
                       "keyId": "hidden'id", "suggestedPassphrase": "hidden phrase"}}]})"),
              0U);
    const Set controller = rig.Controller(0);
    // The apostrophe of the configured id is replaced by an underscore on its way to the store.
    EXPECT_EQ(controller[SSPROP_SECURITY_KEY_ID_STRING], "hidden_id");
    // The size is that of the whole field with its terminator, however short the text: 256 for 9
    // characters here, and 33 for the 13 of the passphrase.
    EXPECT_EQ(controller.Size(SSPROP_SECURITY_KEY_ID_STRING), 256U);
    EXPECT_EQ(controller[SSPROP_CONTROLLER_SECURITY_PASSPHRASE_STRING], "hidden phrase");
    EXPECT_EQ(controller.Size(SSPROP_CONTROLLER_SECURITY_PASSPHRASE_STRING), 33U);
    // Shows that the security data were handled and logged, without which the empty search below
    // would prove nothing.
    EXPECT_TRUE(rig.Logged("lock key binding= LKM"));
    EXPECT_THAT(rig.LogLines("hidden"), IsEmpty());
}

}  // namespace
}  // namespace standin
