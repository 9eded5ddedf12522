/*
 * Checks how a disk or an enclosure is traced to the connector it hangs on, which depends on the
 * controller model, its attributes, the firmware's connector list and the stored enclosures. A
 * test describes the hardware, starts a model, and passes a device record, a device id or an
 * enclosure index. The connector comes back as a bitmap, where 0x01 stands for connector 0 and
 * 0x10 for connector 1, or as a port number. Ports start at 77 in many tests, so that a function
 * that writes nothing is noticed.
 */
#include "sasmok/properties/connectors.h"

#include <cstring>

#include "platform/host/controller_masks.h"
#include "tests/support/cabling_test.h"

namespace standin {
namespace {

using namespace sasmok;

// The three sets build on one another, so a row with kByPaths also has enumeration and more than
// eight phys.
constexpr u32 kManyPhys = ATTRIB_CTRL_MORE_THAN_8_PHYS;
constexpr u32 kEnumerates = kManyPhys | ATTRIB_CTRL_ENCLOSURE_ENUMERATION;
constexpr u32 kByPaths = kEnumerates | ATTRIB_CTRL_MULTIPATH;

constexpr u16 kShelf = 32;  // stored on connector 1
// The simulated hardware reports this one, but it is never planted in the store.
constexpr u16 kBackplane = 33;
// Neither the hardware nor the store has an enclosure with this id.
constexpr u16 kNotStored = 40;

// Some rows fill this by position, as in type, id, enclosure, bitmap, so the order of the fields
// matters. An index of 255 means that there is no such path or connector.
struct Device {
    u8 type = SCSI_DEVICE_DISK;
    u16 id = kShelf;
    u16 enclosure = MR_PD_INVALID;
    u8 bitmap = 0;
    u8 first = 255;
    u8 second = 255;
    u8 enclConnector = 255;
    bool twoPaths = false;
};

// A second path is expressed by a second SAS address that is not zero.
MR_PD_INFO RecordOf(const Device& device) {
    return {.ref = {device.id},
            .scsiDevType = device.type,
            .connectedPortBitmap = device.bitmap,
            .enclDeviceId = device.enclosure,
            .enclConnectorIndex = device.enclConnector,
            .pathInfo = {.connectorIndex = {device.first, device.second},
                         .sasAddr = {0x51, device.twoPaths ? 0x52U : 0}}};
}

// The status must be 0 even when the port turns out to be NO_PORT.
u32 PortOf(const Device& device) {
    const MR_PD_INFO record = RecordOf(device);
    u32 port = 77;
    EXPECT_EQ(GetConnectedPortForAdisk(0, device.id, &record, &port, nullptr), 0U);
    return port;
}

using DevicePorts = CablingTest;

TEST_F(DevicePorts, EachModelHasItsOwnWayToTheBitmap) {
    // Expander turns the backplane into an expander, ViewOn sets bit 0x1 in the controller's
    // method mask in place of 0x2, and NoList has the connector list refused.
    enum Circumstance { Plain, Expander, ViewOn, NoList };
    constexpr u8 E = SCSI_DEVICE_ENCLOSURE;
    // Where the bitmap field holds a phy number, 0 to 3 belong to connector 0 and 4 to 7 to
    // connector 1: 3 gives 0x01 and 4 gives 0x10. Reversed models mirror the eight bits first, so
    // 0x02 becomes 0x40, in the upper half, and gives 0x10. Path indexes look up a name in the
    // connector list, and an index beyond it falls back to the phy.
    const struct {
        const char* what;
        u32 model;
        u32 attributes;
        Circumstance circumstance;
        Device device;
        u8 bitmap;
    } rows[] = {
        {"integrated RAID is reversed", 0x1F1D, 0, Plain, {.bitmap = 0x02}, 0x10},
        {"both ways", 0x1F1E, 0, Plain, {.bitmap = 0x40}, 0x01},
        {"unless behind an expander", 0x1F1D, 0, Expander, {.bitmap = 0x02}, 0x01},
        {"or with one connector", 0x1F20, 0, Plain, {.bitmap = 0x02}, 0x01},
        {"eight phys are a bitmap", 0x1F16, 0, Plain, {.bitmap = 0x08}, 0x08},
        {"so is one without enumeration", 0x1F16, kManyPhys, Plain, {.bitmap = 4}, 4},
        {"phy 3", 0x1F16, kEnumerates, Plain, {.bitmap = 3}, 0x01},
        {"phy 4", 0x1F16, kEnumerates, Plain, {.bitmap = 4}, 0x10},
        {"an enclosure's phy", 0x1F0B, kEnumerates, Plain, {E, kShelf, kShelf, 4}, 0x10},
        {"an enclosure without id", 0x1F0B, kEnumerates, Plain, {E, 0xFFFF, 0, 4}, 0},
        {"a backplane", 0x1F0B, kEnumerates, Plain, {E, kBackplane, 0, 4}, 0x01},
        {"a backplane's paths", 0x1F16, kByPaths, Plain, {E, kBackplane, 0, 4, 1}, 0x01},
        {"a tape", 0x1F16, kByPaths, Plain, {SCSI_DEVICE_TAPE, 5, 0xFFFF, 4, 1}, 4},

        {"the path's name", 0x1F16, kByPaths, Plain, {.first = 1}, 0x10},
        {"the second path's", 0x1F16, kByPaths, Plain, {.bitmap = 4, .second = 0}, 0x01},
        {"read whole, C2 is 0", 0x1F16, kByPaths, Plain, {.first = 2}, 0x01},
        {"one logical connector", 0x1F18, kByPaths, Plain, {.first = 1}, 0x01},
        {"an expander", 0x1F16, kByPaths, Expander, {.first = 1}, 0x01},
        {"but not on this model", 0x1F15, kByPaths, Expander, {.first = 1}, 0x10},
        {"a path beyond the list", 0x1F16, kByPaths, Plain, {.bitmap = 4, .first = 8}, 0x10},
        {"a disk follows its enclosure", 0x1F2D, kByPaths, Expander, {.enclosure = kShelf}, 0x10},
        {"once that is stored", 0x1F2D, kByPaths, Plain, {0, 1, kNotStored, 4, 1}, 0x10},
        {"a disk ignores the view", 0x1F16, kByPaths, ViewOn, {.first = 1}, 0x10},
        {"an enclosure", 0x1F2D, kByPaths, Plain, {.type = E, .first = 1}, 0x10},
        {"in the view", 0x1F2D, kByPaths, ViewOn, {.type = E, .first = 1}, 0x01},
        {"on two paths", 0x1F2D, kByPaths, Plain, {.type = E, .first = 1, .twoPaths = true}, 0x01},

        {"no list: the phy", 0x1F16, kByPaths, NoList, {.bitmap = 4, .first = 0}, 0x10},
        {"counted backwards", 0x1F15, kByPaths, NoList, {.bitmap = 4, .first = 1}, 0x01},
        {"for an enclosure", 0x1F15, kByPaths, NoList, {E, kShelf, 0, 0, 0, 255, 2}, 0x10},
        {"on two paths", 0x1F15, kByPaths, NoList, {.first = 1, .twoPaths = true}, 0x01},

        {"backwards: direct", 0x1F0A, kEnumerates, Plain, {.bitmap = 4}, 0x10},
        {"enclosed", 0x1F0A, kEnumerates, Plain, {.enclosure = kShelf, .bitmap = 4}, 0x10},
        {"not stored", 0x1F0A, kEnumerates, Plain, {.enclosure = kNotStored, .bitmap = 4}, 0x01},
        {"by name", 0x1F0A, kEnumerates, Plain, {.type = E, .enclConnector = 3}, 0x10},
        {"in the view", 0x1F0A, kEnumerates, ViewOn, {.type = E, .enclConnector = 3}, 0x01},
        {"by index", 0x1F0A, kEnumerates, NoList, {.type = E, .enclConnector = 3}, 0x01},
        {"beyond the list", 0x1F0A, kEnumerates, Plain, {E, kShelf, 0, 7, 0, 0, 200}, 7},
    };
    // The index and the name differ for "C2", which is read as a whole and therefore counts as 0.
    // Index 3 has the name "3", which gives 0x10 for model 0x1F0A, while the bare index without a
    // list gives 0x01.
    hardware.connectors = {"0", "1", "C2", "3"};
    for (const auto& row : rows) {
        hardware.enclosures = {
            {.deviceId = kShelf, .productId = "SHELF-A12", .expander = false},
            {.deviceId = kBackplane, .index = 2, .expander = row.circumstance == Expander}};
        Start(row.model, row.attributes,
              {{SSPROP_CTRL_METHOD_MASK_U32, row.circumstance == ViewOn ? 0x1 : 0x2}});
        // The shelf alone is stored, on connector 1. Rows that expect 0x10 through their enclosure
        // depend on it.
        PlantEnclosure(1, 0, {{SSPROP_ENCLOSURE_INDEX_U32, kShelf}});
        // The refusal follows the start, so a row that needs the list is not touched by it.
        if (row.circumstance == NoList) Refuse(MR_DCMD_SAS_CONFIG_GET_CONNECTORS, 1);

        EXPECT_EQ(PortBitmapOf(0, RecordOf(row.device)), row.bitmap)
            << "row " << &row - rows << ": " << row.what;
    }
}

// Both passes share one record. If the reversed bitmap 0x10 were written back into it, the second
// pass would mirror it to 0x08 and answer port 0.
TEST_F(DevicePorts, AskingAgainGivesTheSameConnector) {
    Start(0x1F1D, 0);
    MR_PD_INFO record = RecordOf({.bitmap = 0x02});
    record.properties.isEPD = 1;
    for (int time = 0; time < 2; ++time) {
        u32 port = 0;
        u32 inVD = 0;
        EXPECT_EQ(GetConnectedPortForAdisk(0, 1, &record, &port, &inVD), 0U);
        EXPECT_EQ(port, 1U);
        EXPECT_EQ(inVD, 1U);
    }
}

// On the other models 0x10 stands for connector 1; here the answer is port 0 all the same.
TEST_F(DevicePorts, ASinglePortModelIgnoresTheBitmap) {
    Start(0x1F53, 0);
    EXPECT_EQ(PortOf({.bitmap = 0x10}), 0U);
}

// Unlike in the table above, the letter before the digit is skipped, so "C3" is 3. The second path
// wins over the first when it is not 255, and a bad one such as 254 gives NO_PORT without going
// back to the first. A name without a digit gives 0, and a device type of 5 gets no port at all.
TEST_F(DevicePorts, TheWideAdapterGoesByConnectorNames) {
    hardware.connectors = {"C3", "2", "C1", "CX"};
    Start(0x200D, 0);
    EXPECT_EQ(PortOf({.first = 0}), 3U);
    EXPECT_EQ(PortOf({.type = SCSI_DEVICE_TAPE, .second = 1}), 2U);
    EXPECT_EQ(PortOf({.first = 0, .second = 2}), 1U);
    EXPECT_EQ(PortOf({.first = 3}), 0U);
    EXPECT_EQ(PortOf({}), NO_PORT);
    EXPECT_EQ(PortOf({.first = 8}), NO_PORT);
    EXPECT_EQ(PortOf({.first = 0, .second = 254}), NO_PORT);
    EXPECT_EQ(PortOf({.type = 5, .first = 0}), NO_PORT);
}

// The channel gives the port, and bit 0x10 of the attributes tells that the disk is in a virtual
// disk. Either output may be null. For an unknown disk the port is set to 0 along with the error.
TEST_F(DevicePorts, WithoutARecordTheStoredDiskAnswers) {
    Start(0x1F16, 0);
    rig.Plant(SS_OBJ_ARRAY_DISK,
              {{SSPROP_GLOBAL_CONTROLLERNUM_U32, 0},
               {SSPROP_CONTROLLERNUM_U32, 0},
               {SSPROP_CHANNEL_U32, 1},
               {SSPROP_SLOT_U32, 3},
               {SSPROP_DEVICEID_U32, 7},
               {SSPROP_ATTRIBUTES_MASK_U32, 0x10}},
              controller);
    u32 port = 77;
    u32 inVD = 0;
    EXPECT_EQ(GetConnectedPortForAdisk(0, 7, nullptr, nullptr, &inVD), 0U);
    EXPECT_EQ(inVD, 1U);
    EXPECT_EQ(GetConnectedPortForAdisk(0, 7, nullptr, &port, nullptr), 0U);
    EXPECT_EQ(port, 1U);
    EXPECT_EQ(GetConnectedPortForAdisk(0, 8, nullptr, &port, nullptr), 256U);
    EXPECT_EQ(port, 0U);
}

// The stored enclosure has index 5 and port order index 6. Without enumeration the index is
// compared. With it, a device id other than 0xFFFF is compared instead, so index 5 with id 9 fails
// and index 9 with id 5 succeeds. Model 0x1F46 keeps to the index even then, and 0x1FD3 uses the
// port order, where 6 matches and 5 does not.
TEST_F(DevicePorts, AnEnclosureIsFoundByTheIndexThatItsModelUses) {
    const struct {
        u32 model;
        u32 attributes;
        u16 index;
        u16 deviceId;
        bool found;
    } rows[] = {
        {0x1F16, 0, 5, 9, true},
        {0x1F16, kEnumerates, 5, 0xFFFF, true},
        {0x1F16, kEnumerates, 5, 9, false},
        {0x1F16, kEnumerates, 9, 5, true},
        {0x1F46, kEnumerates, 5, 9, true},
        {0x1FD3, 0, 5, 0xFFFF, false},
        {0x1FD3, 0, 6, 0xFFFF, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(&row - rows);
        Start(row.model, row.attributes);
        PlantEnclosure(
            1, 2, {{SSPROP_ENCLOSURE_INDEX_U32, 5}, {SSPROP_PORT_ORDER_ENCLOSURE_INDEX_U32, 6}});
        u32 port = 77;
        u32 id = 77;
        EXPECT_EQ(GetConnectedPortForEnclosure(0, row.index, &port, &id, row.deviceId),
                  row.found ? 0U : 256U);
        EXPECT_EQ(port, row.found ? 1U : 0U);
        EXPECT_EQ(id, row.found ? 2U : 0xFFFFFFFF);
    }
    u32 port = 0;
    EXPECT_EQ(GetConnectedPortForEnclosure(9, 6, &port, nullptr), 2050U);
    // Index 6 would be found on the model started last, so the null port is what causes the error.
    EXPECT_EQ(GetConnectedPortForEnclosure(0, 6, nullptr, nullptr), 2050U);
}

TEST_F(DevicePorts, TheConnectorListIsReadByItsWidths) {
    Start(0x200D, 0);
    // Filling the reply with the character 7 leaves no terminator anywhere and a count far beyond
    // the list. The count must come out as 8, and a name must end after its 16 characters: reading
    // on from name 6 would run into what follows it.
    AlterReply(MR_DCMD_SAS_CONFIG_GET_CONNECTORS, [](standin::Reply& reply) {
        std::memset(reply.data.data(), '7', reply.data.size());
        std::memcpy(reply.As<MR_SAS_CONNECTORS>().connector[7].name, "0000000000000002", 16);
        std::memcpy(reply.As<MR_SAS_CONNECTORS>().connector[6].name, "0000000000000001", 16);
    });
    u32 count = 0;
    EXPECT_EQ(getPortCount(0, &count), 0U);
    EXPECT_EQ(count, 8U);
    EXPECT_EQ(ReadConnectorNumber(0, 6), 1U);
    EXPECT_EQ(ReadConnectorNumber(0, 7), 2U);
}

}  // namespace
}  // namespace standin
