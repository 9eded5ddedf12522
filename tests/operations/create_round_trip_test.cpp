// What the capabilities offer can be created, and deleted again.
#include "tests/operations/create_fixture.h"

namespace standin {
namespace {

using testing::IsEmpty;
using testing::SizeIs;

// A member holds 3'000 MB, which is 45'776 stripes and 47 blocks.
constexpr u64 kStripe = 64 * 1024;
constexpr u64 kDiskStripes = 45'776;
// 1'000'000'000 / 65'536 is 15'258.8, and the part of a stripe is dropped.
constexpr u64 kSliceStripes = 15'258;  // of 1'000 MB
constexpr u64 kSlice = 1'000'000'000;

constexpr u32 kEvenSpanModel = 0x1F34;
constexpr u32 kUnevenSpanModel = 0x1F47;

// The size of a created drive is dataDisks times what it takes of one disk, so the number must
// suit the spans: six disks of a RAID50 make two spans of three and hold data on four.
struct Case {
    u32 level;
    u32 disks;
    u32 dataDisks;
};

constexpr Case kCases[] = {
    {SS_RAID0, 2, 2},   {SS_RAID1, 2, 1},  {SS_RAID5, 4, 3},  {SS_RAID6, 5, 3},
    {SS_RAID10, 10, 5}, {SS_RAID50, 6, 4}, {SS_RAID60, 8, 4}, {SS_RAID1E, 22, 11},
};

// Each level goes through offer, creation and deletion on both models. The offer is passed to the
// create command as it came, so the two commands have to agree on sizes, disks and spans.
class RoundTrip : public CreateFixture<PluginTest>,
                  public testing::WithParamInterface<std::tuple<u32, Case>> {
  protected:
    const u32 model = std::get<0>(GetParam());
    const Case& layout = std::get<1>(GetParam());

    void SetUp() override {
        // Exactly as many drives as the layout needs, so one full creation leaves nothing to
        // offer.
        Start(MachineWith(R"({"size": "3000 MB", "count": )" + std::to_string(layout.disks) + "}",
                          R"("flags": {"raidLevel_1E_RLQ0": true, "raidLevel_1E0_RLQ0": true},
                             "model": )" +
                              std::to_string(model)));
    }

    // The largest that the disks allow, or an empty set.
    Set Offer() {
        const Set wanted{{SSPROP_RAIDLEVEL_U32, layout.level},
                         {SSPROP_MIN_DRIVES_U32, layout.disks}};
        // Clears earlier notifications, as the results are taken from the first one below.
        rig.Forget();
        EXPECT_EQ(
            rig.Send(mokcmds::Get_VD_Configs, {.param0 = rig.Objects(SS_OBJ_ARRAY_DISK),
                                               .param1 = layout.disks,
                                               .param2 = wanted,
                                               .param3 = rig.Controller(0),
                                               .param8 = CommandSet(SS_CMD_CREATE_VIRTUAL_DISK)}),
            0u);
        const std::vector<Set> results = rig.TakeNotifications().at(0).Results();
        // Finding no layout still returns 0 from the command, so an empty set, which tests as
        // false, is the only sign of it.
        return results.empty() ? Set() : results[0];
    }

    Block BlockOf(const Set& offer) {
        EXPECT_THAT(offer.Sets(SSPROP_DISK_LIST), SizeIs(layout.disks));
        // The offer carries its disks inside, while the create command wants them as a separate
        // parameter.
        return BlockFor(offer.Without({SSPROP_DISK_LIST}), offer.Sets(SSPROP_DISK_LIST));
    }

    void ExpectCreated(const Set& offer, u32 targetId, u64 stripesOfEachDisk) {
        ASSERT_EQ(rig.Send(mokcmds::MPCreate_VD, BlockOf(offer)), 0u);
        EXPECT_THAT(
            rig.VirtualDisk(0, targetId),
            HasProperties({{SSPROP_SIZE_U64, layout.dataDisks * stripesOfEachDisk * kStripe},
                           {SSPROP_STATE_U64, SS_STATE_READY}}));
    }

    void ExpectDeleted(u32 targetId) {
        EXPECT_EQ(rig.Send(mokcmds::Delete_VD, {.param0 = rig.VirtualDisk(0, targetId)}), 0u);
        EXPECT_FALSE(rig.VirtualDisk(0, targetId));
    }

    // Offers are compared without their disk sets, so what counts is that the same layout and size
    // are on offer.
    Set Terms(const Set& offer) { return offer.Without({SSPROP_DISK_LIST}); }
};

TEST_P(RoundTrip, OnNewArrays) {
    const Set offer = Offer();
    const std::vector<u8> before = ConfigurationBytes();
    // Refuses one addition. The same offer must then still work, which shows that the failure left
    // nothing behind.
    rig.controller(0).Refuse(SL_ADD_CONFIG, MFI_STAT_INVALID_PARAMETER, 1);
    ExpectRefused(mokcmds::MPCreate_VD, BlockOf(offer), 2114);

    ExpectCreated(offer, 0, kDiskStripes);
    // The 22 disks are asked for as RAID1E on both models, but the one with uneven spans reports
    // the drive as a RAID10.
    const bool shownAsRaid10 = layout.level == SS_RAID1E && model == kUnevenSpanModel;
    EXPECT_EQ(rig.VirtualDisk(0, 0)[SSPROP_RAIDLEVEL_U32],
              shownAsRaid10 ? SS_RAID10 : layout.level);
    EXPECT_FALSE(Offer());

    ExpectDeleted(0);
    EXPECT_THAT(rig.Objects(SS_OBJ_VIRTUAL_DISK), IsEmpty());
    // Deleting the last drive has to remove its arrays too, or the bytes would differ.
    EXPECT_TRUE(ConfigurationBytes() == before);
    EXPECT_EQ(Terms(Offer()), Terms(offer));
    ExpectCreated(Offer(), 0, kDiskStripes);
}

TEST_P(RoundTrip, OnExistingArrays) {
    // The size is cut to whole stripes on each disk: a RAID5 of four asks for 3'000'000'000 bytes
    // and gets 3 * 15'258 stripes. The next offer is then the other 30'518 stripes of each disk.
    ExpectCreated(Offer().With({{SSPROP_SIZE_U64, layout.dataDisks * kSlice}}), 0, kSliceStripes);
    const Set rest = Offer();
    const std::vector<u8> before = ConfigurationBytes();
    rig.controller(0).Refuse(SL_ADD_CONFIG, MFI_STAT_INVALID_PARAMETER, 1);
    ExpectRefused(mokcmds::MPCreate_VD, BlockOf(rest), 2114);

    ExpectCreated(rest, 1, kDiskStripes - kSliceStripes);
    EXPECT_FALSE(Offer());
    ExpectDeleted(1);
    // Here the arrays must survive, because the first drive still lies on them.
    EXPECT_TRUE(ConfigurationBytes() == before);
    EXPECT_EQ(Terms(Offer()), Terms(rest));

    // The gap that the first drive leaves can be filled again.
    ExpectCreated(rest, 1, kDiskStripes - kSliceStripes);
    ExpectDeleted(0);
    // Drive 1 still fills the end of the disks, so the offer can only be the gap of 15'258 stripes
    // at their start, and the new drive gets the freed target id 0.
    ExpectCreated(Offer(), 0, kSliceStripes);
}

INSTANTIATE_TEST_SUITE_P(Levels, RoundTrip,
                         testing::Combine(testing::Values(kEvenSpanModel, kUnevenSpanModel),
                                          testing::ValuesIn(kCases)),
                         [](const auto& row) {
                             // Two models with eight levels make 16 names, and these must differ.
                             // A second case of the same level would need its disk count in the
                             // name as well.
                             return "Model" + std::to_string(std::get<0>(row.param)) + "Level" +
                                    std::to_string(std::get<1>(row.param).level);
                         });

}  // namespace
}  // namespace standin
