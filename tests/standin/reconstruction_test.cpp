// What the simulated firmware refuses although the plug-in never asks for it.
#include "standin/controllers/model/reconstruction.h"

#include <gmock/gmock.h>

#include "standin/controllers/description.h"

namespace standin {
namespace {

// Each of the eight drives has 512000 / 512 = 1000 blocks. Their device ids are 0 to 7, and
// virtual disks take them from the lowest.
Controller WithVirtualDisks(const std::string& virtualDisks) {
    return ParseMachineText(
               R"({"controllers": [{"enclosures": [{"drives": [{"count": 8, "size": 512000}]}],
                            "virtualDisks": [)" +
               virtualDisks + "]}]}")
        .controllers[0];
}

// The request is for logical drive 0, since all but the sequence number of its reference stays
// zero. newPdCount starts at zero too and serves as the index while the disks are added.
MR_RECON Asking(u8 operation, u8 level, const std::vector<u16>& disks = {}, u8 percent = 0) {
    MR_RECON request{{.seqNum = 1}, operation, level, 0, percent};
    for (const u16 deviceId : disks) request.newPd[request.newPdCount++] = {deviceId, 1};
    return request;
}

TEST(SimulatedArray, StaysBetweenWhatIsUsedAndItsSmallestMember) {
    // The virtual disk uses 51200 / 512 = 100 blocks of each member, so 100 is the smallest size
    // accepted and 1000 the largest.
    Controller controller = WithVirtualDisks(R"({"level": "RAID1", "drives": 2, "size": 51200})");
    EXPECT_EQ(ResizeArray(controller, 0, 99), MFI_STAT_INVALID_PARAMETER);
    EXPECT_EQ(ResizeArray(controller, 0, 1001), MFI_STAT_DRIVE_TOO_SMALL);
    EXPECT_EQ(ResizeArray(controller, 1, 100), MFI_STAT_DEVICE_NOT_FOUND);
    EXPECT_EQ(controller.configuration.arrays[0].blocks, 1000u);
    EXPECT_EQ(ResizeArray(controller, 0, 100), MFI_STAT_OK);
    EXPECT_EQ(controller.configuration.arrays[0].blocks, 100u);
}

TEST(SimulatedReconstruction, RefusesWhatWouldLoseDataOrMakeNoSense) {
    Controller controller = WithVirtualDisks(R"({"level": "RAID0", "drives": 3})");
    // The source stripes over three drives without redundancy. RAID5 on the same three, RAID0 on
    // two or RAID6 on four would each have room for only two drives' data. The others change
    // nothing, name a disk without inserting it, or insert one disk twice.
    const MR_RECON requests[] = {
        Asking(MR_RECON_OP_NONE, MR_PRL_RAID5),
        Asking(MR_RECON_OP_NONE, MR_PRL_RAID0),
        Asking(MR_RECON_OP_NONE, MR_PRL_RAID0, {}, 50),
        Asking(MR_RECON_OP_NONE, MR_PRL_RAID0, {3}),
        Asking(MR_RECON_OP_DELETE, MR_PRL_RAID0, {2}),
        Asking(MR_RECON_OP_INSERT, MR_PRL_RAID6, {3}),
        Asking(MR_RECON_OP_INSERT, MR_PRL_RAID0, {3, 3}),
    };
    for (const MR_RECON& request : requests) {
        EXPECT_EQ(StartReconstruction(controller, request), MFI_STAT_INVALID_PARAMETER)
            << &request - requests;
    }
}

TEST(SimulatedReconstruction, RunsOneAtATimeAndSurvivesTheLossOfANewDisk) {
    Controller controller = WithVirtualDisks(R"({"level": "RAID1", "drives": 2},
        {"level": "RAID5", "drives": 3, "progress": {"recon": 9}})");
    // Disk 7 belongs to neither virtual disk. The reconstruction already running is on logical
    // drive 1, yet it also blocks this request for logical drive 0.
    const MR_RECON request = Asking(MR_RECON_OP_INSERT, MR_PRL_RAID5, {7});
    EXPECT_EQ(StartReconstruction(controller, request), MFI_STAT_LD_RECON_IN_PROGRESS);
    CompleteReconstruction(controller, 1);
    EXPECT_EQ(controller.configuration.logicalDrives[1].config.params.PRL, MR_PRL_RAID5);

    ASSERT_EQ(StartReconstruction(controller, request), MFI_STAT_OK);
    PullDrive(controller, 7);
    CompleteReconstruction(controller, 0);
    // The new RAID5 has three members and lacks disk 7, which it can bear.
    EXPECT_EQ(controller.configuration.logicalDrives[0].config.params.state, MR_LD_STATE_DEGRADED);
}

}  // namespace
}  // namespace standin
