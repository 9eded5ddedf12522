/*
 * Checks the command that puts a new disk in the place of a missing member of a virtual disk. The
 * fixture boots two controllers and pulls three members from the second, and Replace then names
 * the virtual disk, the new disk and the address of the old one. The tests follow the request to
 * the controller, the members of the array afterwards, and whether the old disk leaves the store.
 */
#include "tests/support/plugin_test.h"

namespace standin {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Slots 0 and 1 exist both in the enclosure and directly on the second controller.
constexpr char kMachine[] = R"({"controllers": [
    {"enclosures": [{"drives": [{"count": 6}]}]},
    {"enclosures": [{"drives": [{"count": 4}, {"deviceId": 300, "seqNum": 9}, {"size": "1 GB"}]}],
     "drives": [{"count": 2, "deviceId": 20}],
     "virtualDisks": [{"level": "RAID1", "members": [20, 21]},
                      {"level": "RAID10", "slots": [0, 1, 2, 3]}]}]})";

constexpr u16 kNewDisk = 300;
constexpr u16 kSmallDisk = 5;

class MissingMember : public PluginTest {
  protected:
    MissingMember() {
        EXPECT_EQ(Boot(kMachine), 0u);
        // Pulling after the boot leaves the three disks in the store while their rows fall vacant:
        // row 0 of array 1, row 1 of array 2 and row 1 of array 0.
        for (const u16 deviceId : {0, 3, 21}) rig.controller(1).Pull(deviceId);
    }
    ~MissingMember() override { EXPECT_EQ(rig.UnreturnedCommandSets(), 0u); }

    u32 Replace(const Argument& drive, const Argument& disk, const Argument& address) {
        rig.Forget();
        // The old disk is named by its place, not its id: 0:1:3 is channel 0, enclosure 1, slot 3,
        // while 0:1 is slot 1 without an enclosure.
        return rig.Send(mokcmds::SetReplacementDrive,
                        {.param0 = drive, .param1 = disk, .param2 = address});
    }

    Set Mirror() const { return rig.VirtualDisk(1, 0); }
    Set Spanned() const { return rig.VirtualDisk(1, 1); }
    Set NewDisk() const { return rig.Disk(1, kNewDisk); }

    std::vector<u16> Members(u16 array) const {
        return rig.controller(1).Model().configuration.arrays.at(array).members;
    }
};

TEST_F(MissingMember, TheNewDiskTakesTheRowOfTheOldOneWhichLeavesTheStore) {
    ASSERT_TRUE(rig.Disk(1, 3));
    ASSERT_EQ(Replace(Spanned(), NewDisk(), "0:1:3"), 0u);

    const RecordedRequest sent = rig.Requests(SL_REPLACE_MISSING_PD).at(0);
    EXPECT_EQ(sent.record.pdRef.seqNum, 9);
    // Slots 2 and 3 form array 2, so the missing disk 3 was its second member: array 2, row 1.
    EXPECT_THAT(sent.record.cmdParam.halves, ElementsAre(2, 1, 0, 0));
    EXPECT_THAT(Members(2), ElementsAre(2, kNewDisk));
    EXPECT_THAT(rig.Notifications(), ElementsAre(Completion(0)));
    EXPECT_EQ(NewDisk()[SSPROP_STATE_U64], SS_STATE_OFFLINE);
    EXPECT_FALSE(rig.Disk(1, 3));
    EXPECT_TRUE(rig.Disk(0, 3));
}

TEST_F(MissingMember, ADirectlyAttachedDiskIsFoundWithoutAnEnclosure) {
    ASSERT_TRUE(rig.Disk(1, 21));
    ASSERT_EQ(Replace(Mirror(), NewDisk(), "0:1"), 0u);
    EXPECT_THAT(Members(0), ElementsAre(20, kNewDisk));
    EXPECT_FALSE(rig.Disk(1, 21));
}

TEST_F(MissingMember, OnlyAVacantRowOfThatVirtualDiskMatches) {
    const std::pair<Set, const char*> cases[] = {
        {Spanned(), "0:1:2"},  // still there
        {Spanned(), "0:7:3"},  // no such enclosure
        {Spanned(), "0:3"},    // the slot's number, but not in the enclosure
        {Mirror(), "0:1:3"},   // missing from the other one
    };
    for (const auto& [drive, address] : cases) {
        EXPECT_EQ(Replace(drive, NewDisk(), address), 2050u) << address;
        EXPECT_THAT(rig.Requests(SL_REPLACE_MISSING_PD), IsEmpty());
    }
}

// Read leniently, the first four texts would name the vacant slot 0.
TEST_F(MissingMember, ABadCommandSendsNothing) {
    // The numbers of the virtual disk are checked in full as well: 257 is 0x101, and its low byte
    // alone would name virtual disk 1, the RAID10 one.
    const Argument cases[][3] = {
        {Spanned(), NewDisk(), "0:1:x"},
        {Spanned(), NewDisk(), "0:1:0x3"},
        {Spanned(), NewDisk(), ":1:0"},
        {Spanned(), NewDisk(), "0:1:4294967296"},
        {Spanned(), NewDisk(), "0"},
        {Spanned(), NewDisk(), nullptr},
        {Spanned(), nullptr, "0:1:0"},
        {Spanned(), NewDisk().Without({SSPROP_DEVICEID_U32}), "0:1:0"},
        {Spanned(), rig.Disk(0, 5), "0:1:0"},
        {nullptr, NewDisk(), "0:1:0"},
        {Spanned().Without({SSPROP_CONTROLLERNUM_U32}), NewDisk(), "0:1:0"},
        {Spanned().With({{SSPROP_DEVICEID_U32, 257}}), NewDisk(), "0:1:0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        EXPECT_EQ(Replace(c[0], c[1], c[2]), 2050u);
        EXPECT_THAT(rig.Notifications(), ElementsAre(Completion(2050)));
        EXPECT_THAT(rig.Requests(), IsEmpty());
    }
}

TEST_F(MissingMember, AnyRefusalLeavesTheOldDiskInTheStore) {
    // Each refusal covers one request, so it is used up before the next round. The refused request
    // must also be the last one recorded, which shows that the plugin stops there.
    for (const SL_COMMAND refused :
         {SL_GET_LD_INFO, SL_GET_PD_INFO, SL_READ_CONFIG, SL_REPLACE_MISSING_PD}) {
        rig.controller(1).Refuse(refused, MFI_STAT_INVALID_SEQUENCE_NUMBER, 1);
        EXPECT_EQ(Replace(Spanned(), NewDisk(), "0:1:3"), 2050u);
        EXPECT_THAT(rig.Requests().back(), Request(refused));
        EXPECT_THAT(rig.Notifications(), ElementsAre(Completion(2050)));
    }
    EXPECT_EQ(Replace(Spanned(), rig.Disk(1, kSmallDisk), "0:1:3"), 2050u);
    EXPECT_TRUE(rig.Disk(1, 3));
}

TEST_F(MissingMember, ALackOfMemoryAfterTheReplacementIsNoFailure) {
    // Arming the fault when the replacement arrives lets the earlier allocations succeed. The
    // controller goes on to take the new member, so a failure reported afterwards would mislead
    // the host.
    rig.controller(1).Before(SL_REPLACE_MISSING_PD,
                             [](const RecordedRequest&) { FailCall(HostCall::SetAlloc, 1); });
    EXPECT_EQ(Replace(Spanned(), NewDisk(), "0:1:3"), 0u);
    EXPECT_THAT(rig.Notifications(), ElementsAre(Completion(0)));
}

}  // namespace
}  // namespace standin
