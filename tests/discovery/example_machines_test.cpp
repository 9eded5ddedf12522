/*
 * Boots whole example machines from JSON files and compares the published object tree with an
 * expected outline, where two spaces of indentation are one level. MembersOf adds which disks a
 * virtual disk consists of. The later tests walk a second time, or spoil a machine before its
 * first walk, to show that a repeated discovery is silent and that an unreadable object costs only
 * the lines listed for it.
 */
#include "tests/discovery/outline.h"
#include "tests/support/plugin_test.h"

namespace standin {
namespace {

using testing::Each;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

class ExampleMachines : public PluginTest {
  protected:
    // HasProperties checks one direction, so it runs both ways to make the objects equal. The tree
    // is a flat list, which is why depth is compared as well. The fatal size check keeps the
    // indexes in range but leaves only this helper; the calling test goes on.
    void ExpectSameTree(const std::vector<TreeNode>& before) {
        const std::vector<TreeNode> now = rig.Tree();
        ASSERT_EQ(now.size(), before.size());
        for (size_t i = 0; i < now.size(); ++i) {
            EXPECT_THAT(now[i].object, HasProperties(before[i].object)) << "object " << i;
            EXPECT_THAT(before[i].object, HasProperties(now[i].object)) << "object " << i;
            EXPECT_EQ(now[i].depth, before[i].depth) << "object " << i;
        }
    }

    // Keeps the order in which the disks are published below the virtual disk, and some callers
    // compare that order.
    std::vector<u32> MembersOf(u32 number, u32 targetId) {
        std::vector<u32> ids;
        for (const Set& disk : rig.Objects(SS_OBJ_ARRAY_DISK, rig.VirtualDisk(number, targetId))) {
            ids.push_back(disk.U32(SSPROP_DEVICEID_U32).value());
        }
        return ids;
    }
};

TEST_F(ExampleMachines, TheServer) {
    ASSERT_EQ(Boot(ExampleMachine("server.json")), 0u);
    EXPECT_EQ(Outline(rig), R"(
controller 0
  battery 0
  connector 0
    enclosure 0:1 #32
      disk 0:1:0 #0
      disk 0:1:1 #1
      disk 0:1:2 #2
      disk 0:1:3 #3
      disk 0:1:4 #4
      disk 0:1:5 #5
      disk 0:1:6 #6
      disk 0:1:7 #7
      disk 0:1:8 #8
      disk 0:1:9 #9
      disk 0:1:10 #10
      disk 0:1:11 #11
  virtual disk 0
  virtual disk 1
    virtual disk 249
    virtual disk 250
)");
    EXPECT_THAT(MembersOf(0, 0), ElementsAre(0, 1));
    EXPECT_THAT(MembersOf(0, 1), ElementsAre(2, 3, 4, 5));
    // Disks 0 to 5 belong to the two virtual disks, so disk 6 is the first that must not refer to
    // either.
    EXPECT_THAT(rig.Disk(0, 6), Lacks({SSPROP_ARRAY_REF_U32, SSPROP_MEMBER_LOGICAL_DRIVE_U32}));
    EXPECT_THAT(rig.Objects(SS_OBJ_ARRAY_DISK), Each(HasProperties({{SSPROP_STATUS_U32, 2}})));
}

TEST_F(ExampleMachines, TheAdapters) {
    ASSERT_EQ(Boot(ExampleMachine("adapters.json")), 0u);
    EXPECT_EQ(Outline(rig), R"(
controller 0
  connector 0
    disk 0:0 #0
    disk 0:1 #1
  connector 1
  virtual disk 0
controller 1
  connector 0
    enclosure 0:0 #32
      disk 0:0:0 #0
      disk 0:0:1 #1
      disk 0:0:2 #2
  connector 1
  virtual disk 0
controller 2
  connector 0
  connector 1
    tape 1:0 #0
controller 3
  connector 0
    enclosure 0:1 #32
      disk 0:1:0 #0
      disk 0:1:1 #1
)");
    EXPECT_THAT(MembersOf(1, 0), ElementsAre(0, 1));
}

TEST_F(ExampleMachines, TheMultipathEnclosuresAreShownOnceUnderThePrimaryConnector) {
    ASSERT_EQ(Boot(ExampleMachine("multipath.json")), 0u);
    EXPECT_EQ(Outline(rig), R"(
controller 0
  battery 0
  connector 0
    enclosure 0:1 #32
      disk 0:1:0 #0
      disk 0:1:1 #1
    enclosure 0:2 #33
      disk 0:2:0 #2
      disk 0:2:1 #3
  connector 1
  virtual disk 0
)");
    // Connector 1 stays in the tree with nothing below it and names channel 0, where both
    // enclosures are shown. The virtual disk spans them: disks 0 and 1 are in the first, disk 2 in
    // the second.
    EXPECT_THAT(rig.Channel(0, 1), HasProperties({{SSPROP_PRIMARY_CHANNEL_U32, 0}}));
    EXPECT_THAT(MembersOf(0, 0), ElementsAre(0, 1, 2));
}

TEST_F(ExampleMachines, TheModularServerSeesOnlyItsOwnSled) {
    ASSERT_EQ(Boot(ExampleMachine("modular.json")), 0u);
    EXPECT_EQ(Outline(rig), R"(
controller 0
  battery 0
  connector 0
    enclosure 0:1 #32
      disk 0:1:0 #0
      disk 0:1:1 #1
      disk 0:1:2 #2
  virtual disk 0
)");
    // 0x0F stands for slots 0 to 3, so the mask also covers slot 3, where no disk is shown.
    EXPECT_THAT(rig.Enclosure(0, 0, 1), HasProperties({{SSPROP_ENCLOSURE_TYPE_U32, 10},
                                                       {SSPROP_SLED_SLOT_MASK_U32, 0x0F}}));
    EXPECT_TRUE(*rig.Disk(0, 2).U32(SSPROP_ATTRIBUTES_MASK_U32) & 0x400000);
}

TEST_F(ExampleMachines, TheLargeOne) {
    ASSERT_EQ(Boot(ExampleMachine("large.json")), 0u);
    EXPECT_THAT(Places(rig, SS_OBJ_ENCLOSURE),
                ElementsAre("0:1 #32", "0:2 #33", "0:3 #34", "0:4 #35", "0:5 #36", "1:6 #37",
                            "1:7 #38", "1:8 #39", "1:9 #40", "1:10 #41"));
    for (const Set& enclosure : rig.Objects(SS_OBJ_ENCLOSURE)) {
        EXPECT_THAT(rig.Objects(SS_OBJ_ARRAY_DISK, enclosure), SizeIs(24));
    }
    EXPECT_THAT(rig.Objects(SS_OBJ_VIRTUAL_DISK), SizeIs(64 + 8 * 3));  // with the RAID10s' spans
    for (u32 id = 0; id < 64; ++id) {
        // Ids 0 to 23 have two disks, 24 to 55 four and 56 to 63 six. The last eight fit the 8 * 3
        // spans counted above, with two disks to a span.
        EXPECT_THAT(MembersOf(0, id), SizeIs(id < 24 ? 2 : id < 56 ? 4 : 6)) << id;
    }
}

// One machine a test: under the sanitizers the large machine alone takes a while.
class SecondDiscover : public ExampleMachines, public testing::WithParamInterface<const char*> {};

// Forget drops what the first walk announced, so whatever is left at the end comes from the
// second. Discover takes one controller at a time, hence the loop before the trees are compared.
TEST_P(SecondDiscover, KeepsEveryObjectAndSaysNothing) {
    const Machine machine = ExampleMachine(GetParam() + std::string(".json"));
    ASSERT_EQ(Boot(machine), 0u);
    const std::vector<TreeNode> first = rig.Tree();
    rig.Forget();

    for (u32 number = 0; number < machine.controllers.size(); ++number) {
        EXPECT_EQ(rig.Discover(number).status, 0u);
    }
    ExpectSameTree(first);
    EXPECT_THAT(rig.Notifications(), IsEmpty());
}

// The names leave out the .json that the test appends.
INSTANTIATE_TEST_SUITE_P(ExampleMachines, SecondDiscover,
                         testing::Values("server", "adapters", "multipath", "modular", "large",
                                         "foreign"));

TEST_F(ExampleMachines, FaultsFoundAtStartUpAreReportedOnce) {
    Machine machine = ExampleMachine("server.json");
    machine.controllers[0].drives[6].health.predictedFailures = 1;
    machine.controllers[0].drives[7].foreign = true;
    Initialize(machine);
    // Nothing lifts the refusal or the two disk faults, so the second walk below meets them again
    // and must still send nothing.
    rig.controller(0).Refuse(SL_GET_ENCL_CONFIG, MFI_STAT_SCSI_DONE_WITH_ERROR);

    ASSERT_EQ(rig.Discover().status, 0u);
    EXPECT_THAT(rig.Alerts(), testing::IsSupersetOf({0x8F4, 0x82E, 0x916}));
    const std::vector<u32> alerts = rig.Alerts();
    // The set drops repeats, so equal sizes mean that no alert number came twice.
    EXPECT_EQ(std::set(alerts.begin(), alerts.end()).size(), alerts.size());

    rig.Forget();
    ASSERT_EQ(rig.Discover().status, 0u);
    EXPECT_THAT(rig.Notifications(), IsEmpty());
}

TEST_F(ExampleMachines, OneUnreadableObjectDoesNotCostTheRest) {
    // The lost lines are cut out of the outline verbatim, so they need their exact indentation and
    // line break. An empty list means that the refusal must not change the outline at all.
    const struct {
        RequestMatch refused;
        std::vector<std::string> lost;
    } cases[] = {
        {RequestMatch(SL_GET_PD_INFO).OnTarget(1), {"      disk 0:1:1 #1\n"}},
        {RequestMatch(SL_GET_LD_INFO).OnTarget(0), {"  virtual disk 0\n"}},
        {RequestMatch(SL_GET_ENCL_CONFIG).OnTarget(33), {}},
        // Its disks' slots are taken in the enclosure that would stand in for it.
        {RequestMatch(SL_GET_PD_INFO).OnTarget(33),
         {"    enclosure 0:2 #33\n", "      disk 0:2:0 #2\n", "      disk 0:2:1 #3\n"}},
    };
    const Machine machine = ExampleMachine("multipath.json");
    Boot(machine);
    const std::string whole = Outline(rig);
    for (const auto& [refused, lost] : cases) {
        std::string expected = whole;
        // For a line the outline does not contain, find returns npos and erase throws
        // std::out_of_range, so an outdated entry cannot pass unnoticed.
        for (const std::string& line : lost) expected.erase(expected.find(line), line.size());
        // Each case starts afresh so that the refusal meets the first walk; objects known from an
        // earlier one could hide the loss.
        Initialize(machine);
        Refuse(refused, MFI_STAT_SCSI_DONE_WITH_ERROR);
        EXPECT_EQ(rig.Discover().status, 0u);
        EXPECT_EQ(Outline(rig), expected);
    }
}

TEST_F(ExampleMachines, AControllerWithoutDisksIsFine) {
    ASSERT_EQ(Boot(R"({"controllers": [{}]})"), 0u);
    EXPECT_EQ(Outline(rig), "\ncontroller 0\n  battery 0\n  connector 0\n  connector 1\n");
    EXPECT_THAT(rig.Controller(0), HasProperties({{SSPROP_STATUS_U32, 2}}));
}

}  // namespace
}  // namespace standin
