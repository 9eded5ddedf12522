// Every property of a SAS, a SATA and an NVMe disk, on each kind of controller.
#include "tests/support/plugin_test.h"

namespace standin {
namespace {

// The shift fits into an int, and since the constant is a u64, products such as 8 * kGiB are
// computed in 64 bits.
constexpr u64 kGiB = 1 << 30;

// Device 0 is a SAS hard disk, 2 a SATA SSD and 3 an NVMe drive. The platform knows the NVMe
// drive's part number only when `bay` is the id that the controller gives the enclosure.
std::string MachineWith(int bay, const std::string& controller) {
    // The first entry stands for two drives, which is why the SATA drive is device 2 and the NVMe
    // drive device 3. The three sizes differ, so that a mix-up of disks shows. `controller` must
    // not be empty, because a comma follows it.
    return R"({"controllers": [{)" + controller + R"(, "enclosures": [{"position": )" +
           std::to_string(bay) + R"(, "drives": [
        {"count": 2, "size": "8 GiB", "serial": "SAS-1", "linkSpeed": "6G", "writeCache": true},
        {"interface": "sata", "media": "ssd", "size": "4 GiB", "serial": "SATA-1",
         "deviceSpeed": "6G", "linkSpeed": "3G", "lifeRemaining": 87},
        {"interface": "nvme", "media": "ssd", "size": "2 GiB", "blockSize": 4096,
         "serial": "NVME-1",
         "deviceSpeed": "16GT", "linkSpeed": "8GT", "maxWidth": "x4", "negotiatedWidth": "x2",
         "lifeRemaining": 93, "availableSpare": 80}]}]}]})";
}

Set Free(u64 offset, u64 size) {
    return {{SSPROP_OBJECT_TYPE_U32, 782}, {SSPROP_OFFSET_U64, offset}, {SSPROP_SIZE_U64, size}};
}

// Builds on Free(): the type 782 is replaced by 781 and the drive's number is added, while offset
// and size stay.
Set Used(u64 offset, u64 size, u32 drive) {
    return Free(offset, size)
        .With({{SSPROP_OBJECT_TYPE_U32, 781}, {SSPROP_LOGICAL_DRIVE_NUMBER_U32, drive}});
}

// Only one entry of a member disk is expected to have this. In OnARaidController it is the entry
// of drive 1, and that of drive 0 goes without.
const Set kJustInserted{{SSPROP_PARTITION_USED_FLAG_U32, 1}};

// The common ground of the three disks, which they change through With(). The slot serves as
// device id too, and one free partition covers the whole disk. As ExpectDisk() also rejects
// surplus properties, only those that every one of the disks has belong here.
Set UnusedDisk(u32 slot, u64 size) {
    return {
        {SSPROP_OBJECT_TYPE_U32, 0x304},
        {SSPROP_OWNER_PLUGIN_U32, 4},
        {SSPROP_NEXUS_LIST_U32, std::vector<u32>{0x6018, 0x6009, 0x600D, 0x60EA}},
        {SSPROP_CHANNEL_U32, 0},
        {SSPROP_SLOT_U32, slot},
        {SSPROP_DEVICEID_U32, slot},
        {SSPROP_PD_PI_CAPABLE_U32, 0},
        {SSPROP_SECTOR_SIZE_U32, 512},
        {SSPROP_SIZE_U64, size},
        {SSPROP_USED_SPACE_U64, 0},
        {SSPROP_PARTITION_COUNT_U32, 1},
        {SSPROP_PARTITION_LIST_SDO, std::vector{Free(0, size)}},
        {SSPROP_STATUS_U32, 2},
        {SSPROP_DISK_WRITE_CACHE_U32, 0xFFFFFFFF},
        {SSPROP_FRU_READ_FLAG_U32, 1},
        {SSPROP_TRID_STRING, "XX0PN0011234567A00"},
        {SSPROP_FIRMWARE_REVISION_STRING, "R100"},
        {SSPROP_ASSOCIATED_LD_COUNT_U32, 0},
    };
}

// Speeds are given in steps of 1024: the link's "6G" is expected as 6 * 1024 = 6144. The machine
// names no device speed for this drive, and 12288 is what the reader shows then.
Set SasDisk(const std::string& address) {
    return UnusedDisk(0, 8 * kGiB)
        .With({
            {SSPROP_BUS_PROTOCOL_U32, 8},
            {SSPROP_MEDIA_TYPE_U32, 1},
            {SSPROP_DEVICE_SPEED_U32, 12288},
            {SSPROP_LINK_SPEED_U32, 6144},
            {SSPROP_SAS_ADDRESS_STRING, address},
            {SSPROP_PD_SAS_ADDRESS_STRING, address},
            {SSPROP_VENDOR_STRING, "EXAMPLE"},
            {SSPROP_PRODUCT_VENDOR_STRING, "EXAMPLE MEDIA"},
            {SSPROP_SERIAL_NUMBER_STRING, "SAS-1"},
            {SSPROP_PRODUCT_ID_STRING, "SAS-HDD"},
            {SSPROP_MANUFACTURE_DAY_STRING, "03"},
            {SSPROP_MANUFACTURE_WEEK_STRING, "14"},
            {SSPROP_MANUFACTURE_YEAR_STRING, "2021"},
        });
}

// "6G" and "3G" become 6144 and 3072. Unlike the SAS disk, this one has no product vendor and no
// manufacturing date, but it does have a remaining life.
Set SataDisk(const std::string& address) {
    return UnusedDisk(2, 4 * kGiB)
        .With({
            {SSPROP_BUS_PROTOCOL_U32, 7},
            {SSPROP_MEDIA_TYPE_U32, 2},
            {SSPROP_DEVICE_SPEED_U32, 6144},
            {SSPROP_LINK_SPEED_U32, 3072},
            {SSPROP_SAS_ADDRESS_STRING, address},
            {SSPROP_PD_SAS_ADDRESS_STRING, address},
            {SSPROP_VENDOR_STRING, "ZARN(tm)"},
            {SSPROP_SERIAL_NUMBER_STRING, "SATA-1"},
            {SSPROP_PRODUCT_ID_STRING, "SATA-SSD"},
            {SSPROP_LIFE_REMAINING_U32, 87},
        });
}

// PCIe speeds are given in tenths: "16GT" is 160 and "8GT" is 80. The texts keep their padding, 8
// + 32 = 40 characters for the product and 8 for the revision. The address is in only one of the
// two address properties.
Set NvmeDisk(const std::string& address) {
    return UnusedDisk(3, 2 * kGiB)
        .With({
            {SSPROP_BUS_PROTOCOL_U32, 9},
            {SSPROP_MEDIA_TYPE_U32, 2},
            {SSPROP_SECTOR_SIZE_U32, 4096},
            {SSPROP_DEVICE_SPEED_U32, 160},
            {SSPROP_LINK_SPEED_U32, 80},
            {SSPROP_PCIE_MAX_LINK_WIDTH_U32, 4},
            {SSPROP_PCIE_NEGOTIATED_LINK_WIDTH_U32, 2},
            {SSPROP_PCIE_LINK_INFO_U32, 1},
            {SSPROP_PD_SAS_ADDRESS_STRING, address},
            {SSPROP_VENDOR_STRING, "Unknown"},
            {SSPROP_PCI_VENDOR_ID_U32, 0x1234},
            {SSPROP_PCI_SUBSYSTEM_VENDOR_ID_U32, 0x1235},
            {SSPROP_SERIAL_NUMBER_STRING, "NVME-1"},
            {SSPROP_PRODUCT_ID_STRING, "NVME-SSD" + std::string(32, ' ')},
            {SSPROP_FIRMWARE_REVISION_STRING, "R100    "},
            {SSPROP_LIFE_REMAINING_U32, 93},
            {SSPROP_AVAILABLE_SPARE_U32, 80},
        });
}

// These four depend on the controller as well as on the disk, so each test states them itself.
Set Condition(u64 state, u32 attributes, u32 currentMethods, u32 methods) {
    return {{SSPROP_STATE_U64, state},
            {SSPROP_ATTRIBUTES_MASK_U32, attributes},
            {SSPROP_CURRENT_METHOD_MASK_U32, currentMethods},
            {SSPROP_METHOD_MASK_U32, methods}};
}

// `free` is the sum of all gaps and `contiguous` the largest of them. The array size is 0 for a
// disk that is in no array.
Set Space(u64 arraySize, u64 free, u64 contiguous) {
    return {{SSPROP_ARRAY_SIZE_U64, arraySize},
            {SSPROP_FREE_SPACE_U64, free},
            {SSPROP_LARGESTCONTIGUOUSFREESPACE_U64, contiguous}};
}

// Replaces the used space, the count and the single free partition that UnusedDisk() set, so it
// has to be applied after it. The count is taken from the list and cannot disagree with it.
Set Member(u64 used, std::vector<Set> partitions) {
    return {{SSPROP_ARRAY_REF_U32, 0},
            {SSPROP_MEMBER_LOGICAL_DRIVE_U32, 0},
            {SSPROP_USED_SPACE_U64, used},
            {SSPROP_PARTITION_COUNT_U32, partitions.size()},
            {SSPROP_PARTITION_LIST_SDO, partitions}};
}

// Expected of the SAS disk alone, and not on the integrated RAID controller, where the reader
// leaves both properties out.
const Set kSpinning{{SSPROP_POWER_STATE_U32, 0}, {SSPROP_T10POWERMODESUPPORTED_U32, 0}};

class PhysicalDisk : public PluginTest {
  protected:
    // Nothing more and nothing less, apart from the time and from what the walk adds.
    void ExpectDisk(u32 deviceId, const Set& expected) {
        const Set disk =
            rig.Disk(0, deviceId)
                .Without({SSPROP_GLOBAL_CONTROLLERNUM_U32, SSPROP_CONTROLLERNUM_U32,
                          SSPROP_CONTROLLER_MODEL_U32, SSPROP_ENCLOSUREID_U32,
                          SSPROP_ENCLOSURE_INDEX_U32, SSPROP_LAST_LIFE_CHECK_TIME_U32});
        EXPECT_THAT(disk, HasProperties(expected));
        // HasProperties() lets surplus properties pass, so the second check with the sides
        // exchanged is what finds them.
        EXPECT_THAT(expected, HasProperties(disk));
    }

    // Compares whole objects, including the properties that ExpectDisk() leaves out. The time of
    // the last life check must therefore stay as it was.
    void ExpectSameAfterRediscovery() {
        const std::vector<Set> before = rig.Objects(SS_OBJ_ARRAY_DISK);
        ASSERT_EQ(rig.Discover().status, 0u);
        EXPECT_EQ(rig.Objects(SS_OBJ_ARRAY_DISK), before);
    }
};

TEST_F(PhysicalDisk, OnARaidController) {
    ASSERT_EQ(Boot(MachineWith(1, R"("virtualDisks": [
        {"level": "RAID1", "slots": [0, 1], "size": "2 GiB"},
        {"level": "RAID1", "slots": [0, 1], "size": "1 GiB", "gap": "1 GiB", "piType": 2}])")),
              0u);

    // The first drive takes 0 to 2 GiB, the gap 2 to 3 and the second drive 3 to 4, which leaves 4
    // to 8 free. That makes 3 GiB used and 1 + 4 = 5 GiB free, with 4 GiB as the largest piece.
    ExpectDisk(0, SasDisk("0x5000000000000001")
                      .With(Condition(4, 0x102410, 0x100083, 0x180CF3))
                      .With(kSpinning)
                      .With(Space(8 * kGiB, 5 * kGiB, 4 * kGiB))
                      .With(Member(3 * kGiB, {Used(0, 2 * kGiB, 0), Free(2 * kGiB, kGiB),
                                              Used(3 * kGiB, kGiB, 1).With(kJustInserted),
                                              Free(4 * kGiB, 4 * kGiB)})));
    ExpectDisk(2, SataDisk("0x5000000000000201")
                      .With(Condition(1, 0x2400, 0x400013, 0x180CF3))
                      .With(Space(0, 4 * kGiB, 4 * kGiB)));
    // The methods are those of the SATA disk plus 0x4000000, and the other two controllers show
    // the same difference.
    ExpectDisk(3, NvmeDisk("0x5000000000000301")
                      .With(Condition(1, 0x2400, 0x4400013, 0x180CF3))
                      .With(Space(0, 2 * kGiB, 2 * kGiB)));
    for (const PropertyId id : {SSPROP_ATTRIBUTES_MASK_U32, SSPROP_METHOD_MASK_U32,
                                SSPROP_CURRENT_METHOD_MASK_U32, SSPROP_FRU_READ_FLAG_U32}) {
        EXPECT_EQ(rig.Disk(0, 0).Type(id), 0x88) << id;
    }
    ExpectSameAfterRediscovery();
}

// The drive is given no size and fills its disks, so the members have one used partition of 8 GiB
// and no free space.
TEST_F(PhysicalDisk, OnAnIntegratedRaidController) {
    ASSERT_EQ(
        Boot(MachineWith(
            0,
            R"("library": "storelibir-2", "virtualDisks": [{"level": "RAID1", "slots": [0, 1]}])")),
        0u);

    ExpectDisk(0, SasDisk("0x5002000000000001")
                      .With(Condition(4, 0x2410, 3, 0x33))
                      .With(Space(8 * kGiB, 0, 0))
                      .With(Member(8 * kGiB, {Used(0, 8 * kGiB, 0).With(kJustInserted)})));
    // The bit 0x400000, which an unused disk has on the other two kinds of controller, is missing
    // here.
    ExpectDisk(2, SataDisk("0x5002000000000201")
                      .With(Condition(1, 0x2400, 0x13, 0x33))
                      .With(Space(0, 4 * kGiB, 4 * kGiB)));
    ExpectDisk(3, NvmeDisk("0x5002000000000301")
                      .With(Condition(1, 0x2400, 0x4000013, 0x33))
                      .With(Space(0, 2 * kGiB, 2 * kGiB)));
    ExpectSameAfterRediscovery();
}

// There are no arrays on this controller, so the disks get neither an array size nor free space
// figures, and the configuration is not even asked for. The used space of 0 and the one free
// partition from UnusedDisk() still hold.
TEST_F(PhysicalDisk, OnAPlainAdapter) {
    ASSERT_EQ(Boot(MachineWith(1, R"("library": "storelibir-3")")), 0u);

    // The machine turns this disk's write cache on, and here it is read as 1. The other two keep
    // the 0xFFFFFFFF from UnusedDisk().
    ExpectDisk(0, SasDisk("0x5004000000000001")
                      .With(Condition(0x1000, 0x2600, 0x400013, 3))
                      .With(kSpinning)
                      .With({{SSPROP_DISK_WRITE_CACHE_U32, 1}}));
    ExpectDisk(2, SataDisk("0x5004000000000201").With(Condition(0x1000, 0x2600, 0x400013, 3)));
    ExpectDisk(3, NvmeDisk("0x5004000000000301").With(Condition(0x1000, 0x2600, 0x4400013, 3)));
    EXPECT_THAT(rig.Requests(SL_READ_CONFIG), testing::IsEmpty());
    ExpectSameAfterRediscovery();
}

}  // namespace
}  // namespace standin
