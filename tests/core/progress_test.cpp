/*
 * Checks how raw 16-bit progress figures become a percentage, and how reports put it on stored
 * objects and take it off again. The two Determine functions fill a set from a progress record,
 * while the two Report functions look up the object in the store first. A report of 65535 means
 * done and removes the property, so several tests compare the store or an object with its state
 * before the first report.
 */
#include "sasmok/core/progress.h"

#include "tests/core/planted_store.h"

namespace standin {
namespace {

class Progress : public PlantedStore {
  protected:
    // The leftover 30 percent shows whether a report about the drive clears the progress of this
    // disk.
    static Set MemberOf(u32 drive) {
        const Set partition{{SSPROP_OBJECT_TYPE_U32, SS_OBJ_PARTITION},
                            {SSPROP_LOGICAL_DRIVE_NUMBER_U32, drive}};
        return {{SSPROP_PARTITION_LIST_SDO, std::vector{partition}}, {SSPROP_PROGRESS_U32, 30}};
    }
};

// An absent property gives an empty optional, which keeps "no progress shown" apart from 0
// percent.
std::optional<u32> PercentOf(const Set& object) { return object.U32(SSPROP_PROGRESS_U32); }

TEST_F(Progress, ADiskShowsItsOneOperation) {
    // Percentages are raw * 100 / 65535, rounded down: 655 gives 0, 656 gives 1, 65534 gives 99,
    // and only 65535 gives 100. Two operations at once show nothing, but a reserved bit does not
    // count as one.
    const struct {
        decltype(MR_PD_PROGRESS::active) active;
        u16 rebuilt;
        std::optional<u32> percent;
    } cases[] = {
        {{.rbld = 1}, 655, 0},
        {{.rbld = 1}, 656, 1},
        {{.rbld = 1}, 65534, 99},
        {{.rbld = 1, .reserved = 1}, 65535, 100},
        {{.copyBack = 1}, 32768, 50},
        {{.clear = 1}, 32768, 25},
        {{}, 32768, {}},
        {{.patrol = 1}, 32768, {}},
        {{.rbld = 1, .patrol = 1}, 32768, {}},
        {{.rbld = 1, .copyBack = 1}, 32768, {}},
    };
    for (const auto& each : cases) {
        // copyBack is read from the same figure as rbld, and clear from the last one: 16384 gives
        // 25. A patrol is not shown, so the 91 percent that 60000 would give must not appear.
        const MR_PD_PROGRESS progress{each.active, {each.rebuilt}, {60000}, {16384}};
        const HostSet disk;
        EXPECT_EQ(sasmok::DetermineADProgress(disk, &progress), 0u);
        EXPECT_EQ(PercentOf(disk.Read()), each.percent) << "case " << &each - cases;
    }
}

TEST_F(Progress, AVirtualDiskShowsItsOneOperation) {
    const struct {
        decltype(MR_LD_PROGRESS::active) active;
        std::optional<u32> percent;
    } cases[] = {
        {{.cc = 1}, 10},     {{.bgi = 1}, 25}, {{.fgi = 1}, 50},
        {{.recon = 1}, 100}, {{}, {}},         {{.cc = 1, .bgi = 1}, {}},
    };
    for (const auto& each : cases) {
        // A different figure for each operation, so a mix-up shows: 6554 gives 10 (6553 would give
        // 9), 16384 gives 25, 32768 gives 50 and 65535 gives 100.
        const MR_LD_PROGRESS progress{each.active, {6554}, {16384}, {32768}, {65535}};
        const HostSet drive;
        EXPECT_EQ(sasmok::DetermineVDProgress(drive, &progress), 0u);
        EXPECT_EQ(PercentOf(drive.Read()), each.percent) << "case " << &each - cases;
    }
}

TEST_F(Progress, ADisksReportsComeAndGoWithoutATrace) {
    // The other controller's disk has the same ids and slot; the final comparison of the tree
    // shows that it was left alone.
    PlantDisk(kAdapter, 10, 3);
    PlantDisk(kRaid, 10, 3);
    const std::vector<TreeNode> before = rig.Tree();
    EXPECT_EQ(sasmok::ReportADProgress(kRaid, 1, 10, 3, 0), 0u);
    EXPECT_EQ(PercentOf(rig.Disk(5, 10)), 0u);
    EXPECT_EQ(sasmok::ReportADProgress(kRaid, 1, 10, 3, 32768), 0u);
    EXPECT_EQ(PercentOf(rig.Disk(5, 10)), 50u);
    EXPECT_EQ(sasmok::ReportADProgress(kRaid, 1, 10, 3, 65535), 0u);
    EXPECT_EQ(rig.Tree(), before);
}

TEST_F(Progress, InTheMultipathViewEveryDiskIsOnChannelZero) {
    rig.Plant(SS_OBJ_CONTROLLER, On(kRaid, {{SSPROP_CTRL_METHOD_MASK_U32, 0x1}}));
    PlantDisk(kRaid, 10, 3, {{SSPROP_CHANNEL_U32, 0}});
    // The report names channel 1 but still reaches the disk stored on channel 0.
    sasmok::ReportADProgress(kRaid, 1, 10, 3, 32768);
    EXPECT_EQ(PercentOf(rig.Disk(5, 10)), 50u);
}

TEST_F(Progress, AVirtualDisksReportReplacesThoseOfItsMembers) {
    const Set drive = PlantVirtualDisk(kRaid, 1);
    PlantDisk(kRaid, 10, 0, MemberOf(1));
    PlantDisk(kRaid, 11, 1, MemberOf(2));
    // The first report already clears the member's progress, even at 0 percent. The disk of drive
    // 2 keeps its 30.
    EXPECT_EQ(sasmok::ReportVDProgress(kRaid, 1, 0), 0u);
    EXPECT_EQ(PercentOf(rig.VirtualDisk(5, 1)), 0u);
    EXPECT_THAT(rig.Disk(5, 10), Lacks({SSPROP_PROGRESS_U32}));
    EXPECT_EQ(PercentOf(rig.Disk(5, 11)), 30u);
    EXPECT_EQ(sasmok::ReportVDProgress(kRaid, 1, 65535), 0u);
    EXPECT_EQ(rig.VirtualDisk(5, 1), drive);
}

TEST_F(Progress, AReportAboutSomethingThatIsNotStoredChangesNothing) {
    // An unknown controller must not be taken for number 0.
    const Set zero{{SSPROP_CONTROLLERNUM_U32, 0}, {SSPROP_GLOBAL_CONTROLLERNUM_U32, 0}};
    rig.Plant(SS_OBJ_CONTROLLER, zero);
    rig.Plant(SS_OBJ_VIRTUAL_DISK, zero.With({{SSPROP_LOGICAL_DRIVE_NUMBER_U32, 1}}));
    // The disk is a member of drive 1, but this controller has no such drive stored, so its 30
    // percent must survive the last report.
    PlantDisk(kRaid, 10, 3, MemberOf(1));
    const std::vector<TreeNode> before = rig.Tree();

    // The disk reports miss by one detail each: controller, device id, slot and channel. All of
    // them return 0.
    EXPECT_EQ(sasmok::ReportADProgress(kAbsent, 1, 10, 3, 1000), 0u);
    EXPECT_EQ(sasmok::ReportADProgress(kRaid, 1, 11, 3, 1000), 0u);
    EXPECT_EQ(sasmok::ReportADProgress(kRaid, 1, 10, 4, 1000), 0u);
    EXPECT_EQ(sasmok::ReportADProgress(kRaid, 0, 10, 3, 1000), 0u);
    EXPECT_EQ(sasmok::ReportVDProgress(kAbsent, 1, 1000), 0u);
    EXPECT_EQ(sasmok::ReportVDProgress(kRaid, 1, 1000), 0u);
    EXPECT_EQ(rig.Tree(), before);
}

TEST_F(Progress, WithoutMemoryAReportFails) {
    PlantVirtualDisk(kRaid, 1);
    PlantDisk(kRaid, 10, 3);
    // Both objects are stored, so 2050 comes from the failed allocation; a missing object would
    // have given 0.
    FailCall(HostCall::SetAlloc);
    EXPECT_EQ(sasmok::ReportADProgress(kRaid, 1, 10, 3, 1000), 2050u);
    EXPECT_EQ(sasmok::ReportVDProgress(kRaid, 1, 1000), 2050u);
}

}  // namespace
}  // namespace standin
