/*
 * Checks what the plugin learns from the server around a controller: the range of backplane slots
 * that is the controller's, the number of its bay and the system's lockdown. The tests describe
 * the platform and the hardware first and then call Load(). Single replies are altered or refused
 * after that. Results are read from the controller's properties after a discovery, or straight
 * from GetBayId().
 */
#include "sasmok/properties/platform_queries.h"

#include "platform/storelib/enclosure.h"
#include "standin/hardware/control.h"
#include "tests/support/cabling_test.h"

namespace standin {
namespace {

class PlatformQueries : public CablingTest {
  protected:
    // Replaces the enclosures and drives of the call before, so one test can go through many
    // layouts. Load() comes last, when the description is complete.
    void StartWithBackplane(BackplaneSplit split, u8 slots, const std::vector<u8>& diskSlots,
                            u32 model = 0x1F47) {
        platform.split = split;
        hardware.enclosures = {{.deviceId = 32, .slots = slots}};
        hardware.drives.clear();
        for (const u8 slot : diskSlots) {
            hardware.drives.push_back({.deviceId = slot, .enclosure = 32, .slot = slot});
        }
        Load(model);
    }

    // The bytes are copied into the lambda, which runs only when the entry is called.
    static void Answer(const std::string& entry, const std::vector<u8>& bytes) {
        AlterHardwareReply(
            entry, [bytes](const HardwareCall&, HardwareReply& reply) { reply.bytes = bytes; });
    }

    // Each call makes a discovery of its own, so two calls in a row may differ. The zone counts
    // only if both of its ends are set.
    std::string Zone() {
        Discover();
        const std::optional<u64> first = controller.U64(SSPROP_ZONE_SLOT_OFFSET_START_U64);
        const std::optional<u64> last = controller.U64(SSPROP_ZONE_SLOT_OFFSET_END_U64);
        return first && last ? std::to_string(*first) + "-" + std::to_string(*last) : "none";
    }
};

// {1, 4} divides 24 slots at slot 8: disk 10 alone gives 8-23, and with disk 3 beside it the lower
// one decides for 0-7. {2, 3} makes quarters of 24 / 4 = 6 slots, so disk 13 lies in 12-17, while
// 3 slots are too few for quarters and give no zone.
TEST_F(PlatformQueries, TheZoneIsTheOneWithTheLowestDisk) {
    const struct {
        BackplaneSplit split;
        u8 slots;
        std::vector<u8> disks;
        const char* zone;
    } rows[] = {
        {{1, 2}, 24, {11}, "0-11"},   {{1, 3}, 24, {4}, "4-23"},   {{1, 4}, 24, {10}, "8-23"},
        {{1, 4}, 24, {10, 3}, "0-7"}, {{1, 5}, 24, {15}, "0-15"},  {{1, 6}, 24, {20}, "20-23"},
        {{1, 1}, 16, {9}, "0-16"},    {{2, 2}, 24, {12}, "12-23"}, {{2, 4}, 24, {9}, "0-24"},
        {{2, 3}, 24, {13}, "12-17"},  {{2, 3}, 24, {5}, "0-5"},    {{2, 3}, 24, {18}, "18-24"},
        {{2, 3}, 24, {}, "0-24"},     {{2, 3}, 3, {0}, "none"},    {{2, 3}, 0, {0}, "none"},
        {{0, 2}, 24, {0}, "none"},
    };
    for (const auto& row : rows) {
        StartWithBackplane(row.split, row.slots, row.disks);
        EXPECT_EQ(Zone(), row.zone) << &row - rows;
    }
}

// Without a disk to go by, the halves alternate. The turn is kept from one discovery to the next,
// so there must be no Load() in between.
TEST_F(PlatformQueries, ControllersWithoutDisksGetTheHalvesInTurn) {
    StartWithBackplane({1, 2}, 24, {});
    EXPECT_EQ(Zone(), "0-11");
    EXPECT_EQ(Zone(), "12-23");
    EXPECT_EQ(Zone(), "0-11");
}

TEST_F(PlatformQueries, NoZoneWithoutAllItsFacts) {
    StartWithBackplane({1, 2}, 24, {0}, 0x1F16);
    EXPECT_EQ(Zone(), "none");
    for (const SL_COMMAND refused : {SL_GET_ENCL_LIST, SL_GET_PD_LIST}) {
        StartWithBackplane({1, 2}, 24, {0});
        Refuse(refused, 1, 1);
        EXPECT_EQ(Zone(), "none");
    }
    // The reply must have the expected length: one that is too short is refused, and so is one
    // that is too long.
    for (const std::vector<u8>& wrongLength : {std::vector<u8>{1, 2}, {1, 2, 0, 0, 0, 0}}) {
        StartWithBackplane({1, 2}, 24, {0});
        Answer("ZQHIPMOEMSepGetSplitModeConfig", wrongLength);
        EXPECT_EQ(Zone(), "none");
    }
    // The entry is taken away before StartWithBackplane(), which changes only the split of the
    // platform and then loads.
    platform.absentEntries = {"ZQHIPMOEMSepGetSplitModeConfig"};
    StartWithBackplane({1, 2}, 24, {0});
    EXPECT_EQ(Zone(), "none");
}

// The reader goes on to the last entry, 31, and no further, and its 16 slots are the ones that
// count. Their quarters have 4 slots, so disk 5 lies in 4-7; with 24 slots it would be 0-5.
TEST_F(PlatformQueries, AnOversizedEnclosureCountEndsAtTheList) {
    StartWithBackplane({2, 3}, 24, {5});
    AlterReply(SL_GET_ENCL_LIST, [](Reply& reply) {
        reply.As<MR_ENCL_LIST>().count = 0xFFFFFFFF;
        reply.As<MR_ENCL_LIST>().encl[31].slotCount = 16;
    });
    EXPECT_EQ(Zone(), "4-7");
}

// Each row removes one entry. The bay stays 3 if the platform does not use that entry and becomes
// 255 if it does, so there is no falling back from one topology call to the other.
TEST_F(PlatformQueries, EachPlatformTellsItsBayThroughOneCall) {
    const struct {
        std::optional<u16> systemId;
        const char* absent;
        u8 bay;
    } rows[] = {{0x0100, "ZQHIPMOEMSepGetHostBpTopologyUtil", 3},
                {0x0100, "ZQHIPMOEMSepGetHostBpTopology", 255},
                {std::nullopt, "ZQHIPMOEMSepGetHostBpTopologyUtil", 3},
                {0x0A10, "ZQHIPMOEMSepGetHostBpTopology", 3},
                {0x0A10, "ZQHIPMOEMSepGetHostBpTopologyUtil", 255},
                {0x0A10, "ZQHBASHostInfoEx", 3}};
    for (const auto& row : rows) {
        platform = {.systemId = row.systemId, .bay = 3, .absentEntries = {row.absent}};
        Load(0x1F47);
        EXPECT_EQ(sasmok::GetBayId(), row.bay) << &row - rows;
    }
    platform = {.bay = std::nullopt};
    Load(0x1F47);
    EXPECT_EQ(sasmok::GetBayId(), 255);
}

TEST_F(PlatformQueries, TheBayComesFromTheFirstWholeRecordOfTheSystemBoard) {
    const struct {
        std::vector<u8> reply;
        u8 bay;
    } rows[] = {{{9, 1, 0x01, 0, 2, 0x02, 0, 3, 0x08, 0, 4, 0xF4, 0, 5, 0, 0}, 4},
                {{9, 1, 0x01, 0, 2, 0x00}, 255},
                {{}, 255}};
    // Load() is repeated for every row, and the reply is set after it but before the bay is asked
    // for.
    for (const auto& row : rows) {
        Load(0x1F47);
        Answer("ZQHIPMOEMSepGetHostBpTopology", row.reply);
        EXPECT_EQ(sasmok::GetBayId(), row.bay) << &row - rows;
    }
}

TEST_F(PlatformQueries, LockdownIsReadWhereItCanBe) {
    platform.lockdown = 1;
    Load(0x1F47);
    Discover();
    EXPECT_EQ(controller[SSPROP_CONFIG_LOCKDOWN_U32], 1);

    // 0xCB is the 203 in the log. A failed call leaves the value of the last good reading, 1, in
    // place.
    FailHardwareEntry("ZQHIPMOEMGetSystemLockDown", 0xCB);
    Discover();
    EXPECT_TRUE(rig.Logged("GetSystemLockdown returns 203"));
    EXPECT_EQ(controller[SSPROP_CONFIG_LOCKDOWN_U32], 1);

    // After a new Load() without the library there is no earlier value to keep, and the property
    // is 0.
    platform.absentLibraries = {"libzqhipm.so.10"};
    Load(0x1F47);
    Discover();
    EXPECT_TRUE(rig.Logged("GetSystemLockdown returns 255"));
    EXPECT_EQ(controller[SSPROP_CONFIG_LOCKDOWN_U32], 0);
}

}  // namespace
}  // namespace standin
