/*
 * Checks how discovery turns a controller's model and cabling into channel objects, when two
 * connectors are shown as a pair, and when the multipath view is switched and remembered. Most
 * tests lay the wiring first, then load a model with an optional remembered setting, run a
 * discovery, and read back the channels, the controller and the setting. The setting is filed
 * under the controller's SAS address, so fixture and lookups share one address. The last two tests
 * boot a whole machine instead and check that disks land on the connector that the walk published.
 */
#include "sasmok/discovery/connector_walk.h"

#include "sasmok/core/state_word.h"
#include "sasmok/properties/connectors.h"
#include "tests/support/cabling_test.h"

namespace standin {
namespace {

using sasmok::connectorDiscoverAll;

// The setting's key is the SAS address in decimal text, so this has to match the number that the
// fixture's constructor gives the hardware.
constexpr char kAddress[] = "12345";

// What a paired channel 0 names as its partner. Channel 1 carries the mirror image, which points
// back to 0.
const Set kPrimary{{SSPROP_SECONDARY_CHANNEL_U32, 1}};
const Set kSecondary{{SSPROP_PRIMARY_CHANNEL_U32, 0}};

class ConnectorWalk : public CablingTest {
  protected:
    // With another address here, a remembered value would be filed under a key that does not
    // belong to the controller, and the reads through kAddress would find nothing.
    ConnectorWalk() { hardware.defaults.sasAddr = 12345; }

    // A null remembered value leaves the setting absent, which the tests treat differently from a
    // stored "0". Discovery is left to the caller, so that failures can be armed in between.
    void Prepare(u32 model, const char* remembered = nullptr) {
        Load(model);
        if (remembered) rig.SetSetting("Multipath", kAddress, remembered);
    }

    // Everything on a channel that depends on model and cabling.
    Set Shown(u32 channel) const {
        // What remains is attributes, status, the multipath word and a partner's number if there
        // is one. Comparisons with it are exact, so a partner left over by mistake fails a test.
        return rig.Channel(0, channel)
            .Without({SSPROP_GLOBAL_CONTROLLERNUM_U32, SSPROP_CONTROLLERNUM_U32,
                      SSPROP_OBJECT_TYPE_U32, SSPROP_OWNER_PLUGIN_U32, SSPROP_CHANNEL_U32,
                      SSPROP_BUS_PROTOCOL_U32, SSPROP_STATE_U64, SSPROP_NEXUS_LIST_U32,
                      SSPROP_METHOD_MASK_U32, SSPROP_CURRENT_METHOD_MASK_U32});
    }

    // The looks in the tables hold no partner. Tests add that with With(), because the two
    // channels of a pair differ in nothing else.
    static Set Look(u32 attributes, u32 status, u16 multipath) {
        return {{SSPROP_ATTRIBUTES_MASK_U32, attributes},
                {SSPROP_STATUS_U32, status},
                {SSPROP_CHANNEL_MULTIPATH_U16, multipath}};
    }

    // Checks the three places that must agree about the view: the controller's property, its
    // method mask and the remembered setting.
    void ExpectView(bool on, const char* remembered) const {
        // The property is inverted: 0 means that the view is on and 1 that it is off, while the
        // setting remembers on as "1".
        EXPECT_EQ(controller[SSPROP_MULTIPATH_U32], on ? 0 : 1);
        // Of the other changeable properties, none is touched.
        EXPECT_EQ(controller[SSPROP_CTRL_METHOD_MASK_U32], on ? 0xA0148009 : 0xA014800A);
        // An absent setting reads as "none", so a test can tell "nothing was written" from a
        // written "0".
        EXPECT_EQ(rig.Setting("Multipath", kAddress).value_or("none"), remembered);
    }
};

TEST_F(ConnectorWalk, PublishesAChannelForEachConnector) {
    Prepare(0x1F16);
    Discover();
    EXPECT_THAT(rig.Objects(SS_OBJ_CHANNEL, controller), testing::SizeIs(2));
    const Set channel = rig.Channel(0, 1);
    // The whole set is compared, so a property too many fails as well as a wrong value. The list
    // under 0x6074 names the two properties that identify a channel, 0x6018 and 0x6009, both of
    // which are in the set with their values 0 and 1.
    EXPECT_EQ(channel, Look(0, 2, 0).With({{0x6018, 0},
                                           {0x6006, 0},
                                           {0x6000, 0x302},
                                           {0x6007, 4},
                                           {0x6009, 1},
                                           {0x60C0, 8},
                                           {0x6004, 1},
                                           {0x6074, std::vector<u32>{0x6018, 0x6009}},
                                           {0x6002, 0},
                                           {0x6003, 0}}));
    // Equal numbers can be stored with different widths, so the type tags are checked apart from
    // the values.
    EXPECT_EQ(channel.Type(SSPROP_STATE_U64), 0x89);
    EXPECT_EQ(channel.Type(SSPROP_ATTRIBUTES_MASK_U32), 0x88);
    EXPECT_EQ(channel.Type(SSPROP_CHANNEL_MULTIPATH_U16), 0x7);
}

// Attribute bits add up. A pair has 0x40; 0x100 is added when the secondary is short and 0x80 when
// the primary is. A remembered view adds 0x20 for a lost second path and 0x10 for a lost first
// one, so losing both gives 0x40 + 0x20 + 0x10 = 0x70. The model contributes its own bits, such as
// 0x200, which makes 0x2C0 in the row that pairs by bitmap.
TEST_F(ConnectorWalk, ShowsModelAndCabling) {
    const Wiring oneAddress{.connector = 0, .portBitmap = 0x10};
    // The first connector is given as 255, an index that matches no channel, so just the second
    // path can be attributed to a connector.
    const Wiring unnamedFirst{.connector = 255, .secondConnector = 1, .sasAddresses = {{0, 0x52}}};
    const struct {
        const char* what;
        u32 model;
        const char* remembered;
        std::vector<Wiring> cables;
        Set look;
        // Kept apart from the look because bit 0x40 does not settle it: the sleds with two paths
        // have the bit, yet publish one channel without a partner.
        bool paired;
        u32 channels = 2;
    } rows[] = {
        {"internal adapter", 0x1F45, nullptr, {{0, 1}}, Look(0x600, 2, 0), false, 1},
        {"with one connector", 0x200B, nullptr, {}, Look(0x608, 2, 0), false, 1},
        {"RAID with one connector", 0x1FCB, nullptr, {}, Look(0x8, 2, 0), false, 1},
        {"sleds", 0x1FD4, nullptr, {{0}}, Look(0x8000, 2, 0), false, 1},
        {"sleds never pair", 0x1FD4, nullptr, {{0, 1}, {0}}, Look(0x8040, 2, 0), false, 1},
        {"single paths", 0x1F2D, nullptr, {{0}, {1}}, Look(0, 2, 0), false},
        {"a sound pair", 0x1F2D, nullptr, {{1, 0}}, Look(0x40, 2, 1), true},
        {"one index twice", 0x1F2D, nullptr, {{1, 1}}, Look(0x40, 2, 1), true},
        {"one index missing", 0x1F2D, nullptr, {{1, 255}}, Look(0x40, 2, 1), true},
        {"secondary short", 0x1F2D, nullptr, {{0, 1}, {0}}, Look(0x140, 4, 1), true},
        {"primary short", 0x1F2D, nullptr, {{0, 1}, unnamedFirst}, Look(0xC0, 4, 1), true},
        {"short without the view", 0x1F2D, "7", {{0, 1}, {0}}, Look(0x140, 2, 1), true},
        {"second path lost", 0x1F2D, "1", {{0}}, Look(0x60, 4, 1), true},
        {"first path lost", 0x1F2D, "1", {{1}}, Look(0x50, 4, 1), true},
        {"both lost", 0x1F2D, "1", {}, Look(0x70, 4, 1), true},
        {"an index beyond the list", 0x1F2D, "1", {{0}, {8}, {254}}, Look(0x60, 4, 1), true},
        {"two beyond the list", 0x1F2D, nullptr, {{8, 254}}, Look(0, 2, 0), false},
        {"adapter", 0x1F46, nullptr, {{0}}, Look(0x200, 2, 0), false},
        {"by its bitmap", 0x1F46, nullptr, {{0, 0}, oneAddress}, Look(0x2C0, 4, 1), true},
        {"wide adapter", 0x200D, nullptr, {{0, 255}}, Look(0x200, 2, 0), false},
    };
    // Both channels are expected to have the same look, even where one path alone is short or
    // lost. The partner's number is the one difference.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Cable(row.cables);
        Prepare(row.model, row.remembered);
        Discover();
        EXPECT_EQ(Shown(0), row.paired ? row.look.With(kPrimary) : row.look);
        // The count has to hold before channel 1 is read. Being an assertion, it ends the whole
        // table at the first row that fails it.
        ASSERT_EQ(rig.Objects(SS_OBJ_CHANNEL).size(), row.channels);
        if (row.channels == 1) continue;
        EXPECT_EQ(Shown(1), row.paired ? row.look.With(kSecondary) : row.look);
    }
}

// The wiring names connector 3 before 2, yet 2 becomes the primary, so the lower number decides
// and not the order. Connectors 4 and 5 share an enclosure too but lie beyond the first four and
// stay single.
TEST_F(ConnectorWalk, PairsAnyTwoOfTheFirstFourConnectors) {
    hardware.connectors = {"C0", "C1", "C2", "C3", "C4", "C5"};
    Cable({{3, 2}, {4, 5}});
    Prepare(0x200D);
    Discover();
    EXPECT_EQ(Shown(2), Look(0x240, 2, 1).With({{SSPROP_SECONDARY_CHANNEL_U32, 3}}));
    EXPECT_EQ(Shown(3), Look(0x240, 2, 1).With({{SSPROP_PRIMARY_CHANNEL_U32, 2}}));
    // Connector 0 has no cable and 5 has one half of the ignored pair. Both must look like an
    // ordinary single connector.
    for (const u32 single : {0, 5}) EXPECT_EQ(Shown(single), Look(0x200, 2, 0));
}

// The second discovery runs over channels that are already stored as a pair. The exact comparison
// shows that the pair bit, the multipath word and the partner's number are all gone again.
TEST_F(ConnectorWalk, AFormerPartnerIsForgotten) {
    Cable({{0, 1}});
    Prepare(0x1F46);
    Discover();
    rig.controller(0).Change([](Controller& c) { c.enclosures[0].wiring = {0}; });
    Discover();
    for (const u32 channel : {0, 1}) EXPECT_EQ(Shown(channel), Look(0x200, 2, 0));
}

// Two paths switch the view on whatever was remembered, and a single path leaves the remembered
// choice in force, or off if there is none. If the setting cannot be written the view stays off
// and the old "0" remains; if it cannot be read, nothing is written at all.
TEST_F(ConnectorWalk, TheViewFollowsCablingAndMemory) {
    const struct {
        const char* before;
        Wiring cables;
        std::optional<HostCall> failing;
        bool on;
        const char* after;
    } rows[] = {
        {nullptr, {0, 1}, {}, true, "1"},
        {nullptr, {0}, {}, false, "0"},
        {"1", {0}, {}, true, "1"},
        {"0", {0}, {}, false, "0"},
        {"0", {0, 1}, {}, true, "1"},
        {"0", {0, 1}, HostCall::SettingsWrite, false, "0"},
        {nullptr, {0, 1}, HostCall::SettingsRead, false, "none"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(&row - rows);
        // The inner braces make a list of one, so each row cables a single enclosure.
        Cable({row.cables});
        Prepare(0x1F15, row.before);
        // The controller reader looks at the setting before the walk does.
        const u32 granted = row.failing == HostCall::SettingsRead ? 1 : 0;
        // The third argument is the number of calls let through first. With 1, the controller
        // reader's look succeeds and the walk's own read is the one that fails.
        if (row.failing) FailCall(*row.failing, 1, granted);
        Discover();
        ExpectView(row.on, row.after);
    }
}

// The first walk finds one path and remembers "0". A second path added later does not change that
// by itself, although the same cabling would have switched the view on in a first walk.
TEST_F(ConnectorWalk, LaterWalksKeepTheViewUntilAPathChanges) {
    Cable({{0}});
    Prepare(0x1F15);
    Discover();
    rig.controller(0).Change([](Controller& c) { c.enclosures[0].wiring = {0, 1}; });
    Discover();
    ExpectView(false, "0");

    // The flag is up for one walk and is lowered by hand before the last one. The view is checked
    // after both.
    sasmok::SetState(sasmok::INIT_MULTIPATH_CHANGE);
    Discover();
    sasmok::ClearState(sasmok::INIT_MULTIPATH_CHANGE);
    Discover();
    ExpectView(true, "1");
}

// A remembered "1" survives a single path on connector 0, but not two enclosures that both have
// index 0 and sit on no known connector.
TEST_F(ConnectorWalk, TwoFirstEnclosuresOnNoConnectorEndTheView) {
    Cable({{255}, {255}});
    // Cable fills the list of enclosures, so their indexes can be changed only after it and before
    // the model is loaded.
    for (Enclosure& enclosure : hardware.enclosures) enclosure.index = 0;
    Prepare(0x1F15, "1");
    Discover();
    ExpectView(false, "0");
}

// Calls the switch directly with a null output. While the defaults request is refused, the call
// fails and must leave the remembered "1" alone; the second call goes through and stores "0".
TEST_F(ConnectorWalk, TheViewIsSwitchedOffWithoutAnOutput) {
    Prepare(0x1F15, "1");
    // Holds just the controller's number at first. The call also writes its results into this set,
    // which the last check reads.
    const HostSet set(Set{{SSPROP_CONTROLLERNUM_U32, 0}});
    Refuse(MR_DCMD_CTRL_MFC_DEFAULTS_GET, 1, 1);
    EXPECT_EQ(sasmok::setSasMultipathLogicalConnectorView(set, false, nullptr, false), 0xFFFFFFFF);
    EXPECT_EQ(rig.Setting("Multipath", kAddress), "1");

    EXPECT_EQ(sasmok::setSasMultipathLogicalConnectorView(set, false, nullptr, false), 0U);
    EXPECT_EQ(rig.Setting("Multipath", kAddress), "0");
    EXPECT_THAT(Set::Of(set),
                HasProperties({{SSPROP_MULTIPATH_U32, 1}, {SSPROP_CTRL_SAS_ADDRESS_U64, 12345}}));
}

// The first insertion fails, yet channel 1 is still published and the walk returns 0, because the
// result is that of the last insertion. When one insertion is let through and the next fails, the
// result is not 0.
TEST_F(ConnectorWalk, GoesOnAfterAFailedInsertionAndReportsTheLast) {
    Start(0x1F16, 0, {{SSPROP_CHANNEL_COUNT_U32, 2}});
    // Controller 9 is not in the store, which gives 256.
    EXPECT_EQ(connectorDiscoverAll(9), 256U);
    FailCall(HostCall::Insert, 1);
    EXPECT_EQ(connectorDiscoverAll(0), 0U);
    EXPECT_FALSE(rig.Channel(0, 0));
    EXPECT_TRUE(rig.Channel(0, 1));
    FailCall(HostCall::Insert, 1, 1);
    EXPECT_NE(connectorDiscoverAll(0), 0U);
}

using ConnectorDiscovery = PluginTest;

// Every step of a discovery asks for a disk's connector, and each must get the same answer.
TEST_F(ConnectorDiscovery, ReversedPortsAreTurnedOnce) {
    // Enclosure 32 is wired to connector 0 and 33 to connector 1. Turning the reversed ports
    // twice, or not at all, would swap their disks, so the expected numbers match the wiring only
    // after exactly one turn.
    Controller integrated(Library::StorelibIr2);
    integrated.info.pci.subDevId = 0x1F1D;
    integrated.reversedPorts = true;
    integrated.enclosures = {{.deviceId = 32, .wiring = {0}, .expander = false},
                             {.deviceId = 33, .index = 2, .wiring = {1}, .expander = false}};
    integrated.drives = {{.deviceId = 1, .enclosure = 32}, {.deviceId = 2, .enclosure = 33}};
    ASSERT_EQ(Boot(Machine{.controllers = {integrated}}), 0U);

    // Connector 0 must hold device 1 and nothing else, and connector 1 device 2, hence 1 +
    // connector.
    for (const u32 connector : {0, 1}) {
        EXPECT_THAT(rig.Objects(SS_OBJ_ARRAY_DISK, rig.Channel(0, connector)),
                    testing::ElementsAre(HasProperties(
                        {{SSPROP_DEVICEID_U32, 1 + connector}, {SSPROP_CHANNEL_U32, connector}})));
    }
}

// The wiring names connector 1 first, but with the view on the disk belongs to the primary of the
// pair, which is 0.
TEST_F(ConnectorDiscovery, ADiskOnTwoPathsIsShownOnThePrimaryConnector) {
    Controller external;
    external.info.pci.subDevId = 0x1F2D;
    external.enclosures = {{.deviceId = 32, .productId = "SHELF-A12", .wiring = {1, 0}}};
    external.drives = {{.deviceId = 1, .enclosure = 32}};
    ASSERT_EQ(Boot(Machine{.controllers = {external}}), 0U);

    // 0 is the value for a view that is switched on. Without the view, the expectation about the
    // disk's channel would rest on nothing.
    EXPECT_EQ(rig.Controller(0).U32(SSPROP_MULTIPATH_U32), 0U);
    EXPECT_THAT(rig.Channel(0, 1), HasProperties(kSecondary));
    EXPECT_EQ(rig.Disk(0, 1).U32(SSPROP_CHANNEL_U32), 0U);
}

}  // namespace
}  // namespace standin
