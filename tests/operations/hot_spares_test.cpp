/*
 * Drives the commands that make and release hot spares through a simulated host and its
 * controllers. The fixture boots three controllers for each test, and its Send forgets earlier
 * traffic before passing on a command, so the checks that follow see that command alone. They
 * compare the returned status, the notifications, the recorded requests, and the state left in the
 * host's store or the controller's model. That state carries over within a test, so later commands
 * build on the spares that earlier ones made.
 */
#include "tests/support/plugin_test.h"

namespace standin {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The controller under test is the second, so that a default of 0 would miss it. Its virtual disk 3
// lies on arrays 1 and 2.
constexpr char kMachine[] = R"({"controllers": [
    {"drives": [{"count": 2}]},
    {"enclosures": [{"slots": 32, "drives": [
        {"count": 6}, {"count": 20, "seqNum": 7}, {"size": "300 GB"}, {"state": "spare"}, {}]}],
     "virtualDisks": [{"level": "RAID1", "slots": [0, 1], "spares": [28]},
                      {"level": "RAID10", "slots": [2, 3, 4, 5], "targetId": 3}]},
    {"library": "storelibir-2", "drives": [{}]}]})";

// Device ids follow the order of the drives above: 0 to 5 are members, 6 to 25 are free with
// sequence number 7, 26 is the 300 GB disk, 27 boots as a spare and 28 serves the first virtual
// disk.
constexpr u16 kSmall = 26;
constexpr u16 kGlobalSpare = 27;
constexpr u16 kDedicatedSpare = 28;

class HotSpares : public PluginTest {
  protected:
    HotSpares() {
        EXPECT_EQ(Boot(kMachine), 0u);
        rig.Forget();
    }
    ~HotSpares() override { EXPECT_EQ(rig.UnreturnedCommandSets(), 0u); }

    static Set Kind(u64 kind) { return CommandSet().With({{SSPROP_COMMAND_U64, kind}}); }

    u32 Send(mokcmds command, const Block& block) {
        rig.Forget();
        return rig.Send(command, block);
    }
    u32 MakeGlobal(const Set& disk) {
        return Send(mokcmds::Set_HotSpare, {.param0 = PointerTo(disk), .param8 = Kind(8)});
    }
    u32 Dedicate(const std::vector<Set>& disks) { return Dedicate(disks, rig.VirtualDisk(1, 3)); }
    u32 Dedicate(const std::vector<Set>& disks, const Set& virtualDisk) {
        return Send(
            mokcmds::Set_HotSpare,
            {.param0 = disks, .param1 = virtualDisk, .param2 = Count(disks), .param8 = Kind(32)});
    }
    u32 Release(const std::vector<Set>& disks) {
        return Send(mokcmds::UnSet_HotSpare, {.param0 = disks, .param2 = Count(disks)});
    }
    static u32 Count(const std::vector<Set>& disks) { return disks.size(); }

    Set Disk(u16 deviceId) const { return rig.Disk(1, deviceId); }
    // Reads the host's store, not the controller: 0x80 marks a global spare, 0x100 a dedicated
    // one. Because the store follows a rediscovery, the value also tells whether one took place.
    u32 StoredRole(u16 deviceId) const {
        return *Disk(deviceId).U32(SSPROP_ATTRIBUTES_MASK_U32) & 0x180;
    }

    std::vector<u16> Spares() const {
        std::vector<u16> ids;
        for (const Spare& spare : controller.Model().configuration.spares)
            ids.push_back(spare.deviceId);
        return ids;
    }

    std::vector<RecordedRequest> Changes() const {
        // Drops the reads, so that tests can name the exact sequence of changes without fixing how
        // the plugin looks things up.
        std::vector<RecordedRequest> changes = rig.Requests();
        std::erase_if(changes, [](const RecordedRequest& request) {
            return request.kind != SL_MAKE_HOTSPARE && request.kind != SL_MAKE_GLOBAL_HOTSPARE &&
                   request.kind != SL_REMOVE_HOTSPARE;
        });
        return changes;
    }

    static std::vector<u8> Record(std::vector<u8> start) {
        start.resize(40);
        return start;
    }

    const ControllerHandle controller{1};
};

TEST_F(HotSpares, AGlobalSpareIsMadeInTheWayOfItsLibrary) {
    EXPECT_EQ(MakeGlobal(Disk(6)), 0u);
    EXPECT_THAT(rig.Notifications(), ElementsAre(Completion(0)));
    ASSERT_THAT(Changes(), ElementsAre(Request(SL_MAKE_HOTSPARE, 6)));
    EXPECT_EQ(Changes()[0].record.pdRef.seqNum, 7);
    // Byte 4 is 0x4 for a global spare, with no array after it; a dedicated spare has 0x5 there.
    EXPECT_EQ(Changes()[0].sent, Record({0, 0, 0, 0, 0x4}));
    EXPECT_EQ(StoredRole(6), 0x80u);

    EXPECT_EQ(MakeGlobal(rig.Disk(2, 0)), 0u);
    ASSERT_THAT(Changes(), ElementsAre(Request(SL_MAKE_GLOBAL_HOTSPARE, 0)));
    EXPECT_EQ(Changes()[0].ctrlId, 0x02000000u);
    EXPECT_EQ(rig.controller(2).Model().drives[0].state, MR_PD_STATE_HOT_SPARE);
}

TEST_F(HotSpares, DedicatedSparesAreTiedToAllArraysAndOnlySixteenAreTaken) {
    std::vector<Set> disks;
    // Twenty disks, 6 to 25, go in and sixteen requests come out. Disk 21 is thus the last to
    // become a spare, and 22 keeps role 0 although the command succeeds.
    for (u16 deviceId = 6; deviceId < 26; ++deviceId) disks.push_back(Disk(deviceId));
    EXPECT_EQ(Dedicate(disks), 0u);
    EXPECT_THAT(rig.Notifications(), ElementsAre(Completion(0)));
    ASSERT_EQ(Changes().size(), 16u);
    // Byte 7 is the number of arrays, and the array numbers follow as 16-bit values, low byte
    // first: 1, 0 is array 1 and 2, 0 is array 2.
    EXPECT_EQ(Changes()[15].sent, Record({0, 0, 0, 0, 0x5, 0, 0, 2, 1, 0, 2, 0}));
    EXPECT_EQ(StoredRole(21), 0x100u);
    EXPECT_EQ(StoredRole(22), 0u);
}

TEST_F(HotSpares, EachKindOfCommandHasItsOwnStatuses) {
    struct Case {
        u32 firmware, global, dedicated, release;
    };
    const Case cases[] = {{4, 2182, 2091, 2182},
                          {13, 2092, 2092, 2093},
                          {78, 2273, 2091, 2093},
                          {50, 2091, 2091, 2093}};
    for (const Case& c : cases) {
        // A refusal without a count stays in force, so those of the previous row must go first.
        ClearInterference();
        controller.Refuse(SL_MAKE_HOTSPARE, c.firmware);
        controller.Refuse(SL_REMOVE_HOTSPARE, c.firmware);
        EXPECT_EQ(MakeGlobal(Disk(6)), c.global);
        EXPECT_THAT(rig.Notifications(), ElementsAre(Completion(c.global)));
        EXPECT_EQ(Dedicate({Disk(6)}), c.dedicated);
        EXPECT_THAT(rig.Notifications(), ElementsAre(Completion(c.dedicated)));
        EXPECT_EQ(Release({Disk(kDedicatedSpare)}), c.release);
        EXPECT_THAT(rig.Notifications(), ElementsAre(Completion(c.release)));
    }
}

TEST_F(HotSpares, TheControllerRefusesWhatCannotServe) {
    EXPECT_EQ(MakeGlobal(Disk(kSmall)), 2092u);
    EXPECT_EQ(Dedicate({Disk(kSmall)}), 2092u);
    EXPECT_EQ(MakeGlobal(Disk(kDedicatedSpare)), 2091u);
    EXPECT_EQ(Release({Disk(0)}), 2093u);

    controller.Change([](Controller& model) {
        for (LogicalDrive& drive : model.configuration.logicalDrives) {
            drive.config.params.encryptionType = MR_LD_ENCRYPTION_FDE;
        }
    });
    EXPECT_EQ(MakeGlobal(Disk(6)), 2273u);

    // The sequence number moves after the plugin has read it and just before the removal is
    // handled. The request therefore carries a stale number, and the controller must keep both
    // spares.
    controller.Before(SL_REMOVE_HOTSPARE, [&](const RecordedRequest&) {
        controller.Change([](Controller& model) { ++FindDrive(model, kGlobalSpare)->seqNum; });
    });
    EXPECT_EQ(Release({Disk(kGlobalSpare)}), 2182u);
    EXPECT_THAT(Spares(), ElementsAre(kGlobalSpare, kDedicatedSpare));
}

TEST_F(HotSpares, Fitness) {
    struct Case {
        u64 state;
        u32 health, attributes;
        bool global, dedicated;
    };
    const Case cases[] = {
        {1, 2, 0x800, true, true}, {1, 3, 0x1000, true, true},     {1, 3, 0x1800, false, true},
        {1, 3, 0, false, false},   {0x400001, 2, 0, false, false},
    };
    // With each attempt refused, disk 6 never becomes a spare and the rows stay independent. The
    // status is 2091 whether the plugin or the controller declines, so only Changes can tell the
    // two apart.
    controller.Refuse(SL_MAKE_HOTSPARE, MFI_STAT_WRONG_STATE);
    for (const Case& c : cases) {
        const Set disk = Disk(6).With({{SSPROP_STATE_U64, c.state},
                                       {SSPROP_STATUS_U32, c.health},
                                       {SSPROP_ATTRIBUTES_MASK_U32, c.attributes}});
        EXPECT_EQ(MakeGlobal(disk), 2091u);
        EXPECT_EQ(!Changes().empty(), c.global) << &c - cases;
        Dedicate({disk});
        EXPECT_EQ(!Changes().empty(), c.dedicated) << &c - cases;
    }
}

TEST_F(HotSpares, AnUnfitDiskIsReportedOnItsOwnAndTheLastDiskDecidesOnTheRediscovery) {
    EXPECT_EQ(Dedicate({Disk(6), Disk(0)}), 0u);
    ASSERT_THAT(rig.Notifications(), ElementsAre(Completion(2091), Completion(0)));
    EXPECT_EQ(rig.Notifications()[0].command, Kind(32));
    // The unfit disk 0 came last, so no rediscovery followed and the store shows no role for disk
    // 6. In the opposite order below, disk 7 comes last and its role does reach the store.
    EXPECT_EQ(StoredRole(6), 0u);

    EXPECT_EQ(Dedicate({Disk(0), Disk(7)}), 0u);
    EXPECT_THAT(rig.Notifications(), ElementsAre(Completion(2091), Completion(0)));
    EXPECT_EQ(StoredRole(7), 0x100u);

    // A report that is lost must not leave a plain success.
    FailCall(HostCall::QueuePut, 1);
    // The separate report would have carried 2091; as it cannot be posted, the final completion
    // takes over that status.
    EXPECT_EQ(Dedicate({Disk(0)}), 2091u);
    EXPECT_THAT(rig.Notifications(), ElementsAre(Completion(2091)));
}

TEST_F(HotSpares, OnlyAnUnreadableVirtualDiskStopsTheFollowingDisks) {
    controller.Refuse(RequestMatch(SL_GET_PD_INFO).OnTarget(6), MFI_STAT_DEVICE_NOT_FOUND);
    EXPECT_EQ(MakeGlobal(Disk(6)), 2091u);
    // Disk 6 fails with 2091, disk 26 with 2092, and disk 7 succeeds. The later failure replaces
    // the earlier one, and the success after it does not erase it.
    EXPECT_EQ(Dedicate({Disk(6), Disk(kSmall), Disk(7)}), 2092u);
    EXPECT_THAT(Changes(),
                ElementsAre(Request(SL_MAKE_HOTSPARE, kSmall), Request(SL_MAKE_HOTSPARE, 7)));

    // One read passes and the next is refused. Disk 8 becomes a spare, disk 9 meets the refusal,
    // and disk 10, whose read would pass again, is not tried.
    controller.Refuse(SL_GET_LD_INFO, MFI_STAT_DEVICE_NOT_FOUND, 1, 1);
    EXPECT_EQ(Dedicate({Disk(8), Disk(9), Disk(10)}), 2091u);
    EXPECT_THAT(Spares(), ElementsAre(kGlobalSpare, kDedicatedSpare, 7, 8));
}

TEST_F(HotSpares, TheResultOfACreateServesAsTheVirtualDiskAndPassesOnItsStatus) {
    const auto created = [](u32 status) {
        return Set{{SSPROP_GLOBAL_CONTROLLERNUM_U32, 1},
                   {SSPROP_LOGICAL_DRIVE_NUMBER_U32, 3},
                   {SSPROP_LAST_ERROR_STATUS_U32, status}};
    };
    EXPECT_EQ(Dedicate({Disk(6)}, created(0)), 0u);
    EXPECT_EQ(StoredRole(6), 0x100u);
    // A disk's own failure, 2092, outranks the status of the create. Otherwise the create's 2248
    // is returned, even for an empty list, and disk 7 still becomes a spare.
    EXPECT_EQ(Dedicate({Disk(kSmall)}, created(2248)), 2092u);
    EXPECT_EQ(Dedicate({}, created(2248)), 2248u);
    EXPECT_EQ(Dedicate({Disk(7)}, created(2248)), 2248u);
    EXPECT_THAT(rig.Notifications(), ElementsAre(Completion(2248)));
    EXPECT_THAT(Spares(), ElementsAre(kGlobalSpare, kDedicatedSpare, 6, 7));
}

TEST_F(HotSpares, AProposedSpareIsAssignedWithWhatTheCreateReturned) {
    const std::vector free{Disk(6), Disk(7)};
    const Set owner = rig.Controller(1);
    const Set wanted{
        {SSPROP_RAIDLEVEL_U32, SS_RAID1}, {SSPROP_RULES_U32, 1}, {SSPROP_PROPOSE_DHS_U32, 1}};
    ASSERT_EQ(Send(mokcmds::Get_VD_Configs, {.param0 = free,
                                             .param1 = 2,
                                             .param2 = wanted,
                                             .param3 = owner,
                                             .param8 = CommandSet(SS_CMD_CREATE_VIRTUAL_DISK)}),
              0u);
    // Must be taken out before the next Send, which forgets the notifications.
    const Set layout = rig.Notifications().at(0).Results().at(0);
    const Set spare = layout.Sets(SSPROP_DEDICATED_HOTSPARE_LIST).at(0);

    ASSERT_EQ(Send(mokcmds::MPCreate_VD,
                   {.param0 = PointerTo(layout.With({{SSPROP_CONTROLLERNUM_U32, 1}})),
                    .param1 = 0,
                    .param2 = free,
                    .param3 = 2,
                    .param4 = owner}),
              0u);
    const Set created = rig.Notifications().back().payload;

    EXPECT_EQ(Dedicate({spare}, created), 0u);
    ASSERT_THAT(Changes(), ElementsAre(Request(SL_MAKE_HOTSPARE, 8)));
    // One array, number 3. The machine boots with arrays 0 to 2, so this is the one that the
    // create has just added.
    EXPECT_EQ(Changes()[0].sent, Record({0, 0, 0, 0, 0x5, 0, 0, 1, 3, 0}));
    EXPECT_EQ(StoredRole(8), 0x100u);
    for (const RecordedRequest& read : rig.Requests(SL_GET_PD_LIST)) EXPECT_EQ(read.ctrlId, 1u);
}

TEST_F(HotSpares, TheRediscoveryReachesTheSparesController) {
    // The virtual disk names no controller here, so number 1 has to come from the spare itself.
    EXPECT_EQ(Dedicate({Disk(6)}, Set{{SSPROP_LOGICAL_DRIVE_NUMBER_U32, 3}}), 0u);
    EXPECT_EQ(StoredRole(6), 0x100u);

    // Without its object, the completion could not say which controller that is.
    const Set disk = Disk(7);
    const Set drive = rig.VirtualDisk(1, 3);
    // Both sets are fetched before the fault is armed, so that fetching them cannot use it up. The
    // command must fail before it changes anything: disk 7 never joins the spares.
    FailCall(HostCall::SetClone, 1);
    EXPECT_EQ(MakeGlobal(disk), 272u);
    EXPECT_THAT(rig.Notifications(), ElementsAre(Completion(272)));
    FailCall(HostCall::SetClone, 1);
    EXPECT_EQ(Dedicate({disk}, drive), 272u);
    EXPECT_THAT(Spares(), ElementsAre(kGlobalSpare, kDedicatedSpare, 6));
}

TEST_F(HotSpares, AReleasedDedicatedSpareIsAlertedOnTheVirtualDiskItServed) {
    const Set served{{SSPROP_GLOBAL_CONTROLLERNUM_U32, 1}, {SSPROP_LOGICAL_DRIVE_NUMBER_U32, 0}};
    EXPECT_EQ(Release({Disk(kGlobalSpare), Disk(kDedicatedSpare)}), 0u);
    // Two spares are released, but only the dedicated one raises an alert. Its address ends in
    // enclosure 1 and slot 28, and the alert names virtual disk 0.
    EXPECT_THAT(rig.Notifications(), ElementsAre(Alert(0x894, served, {"0:1:28"}), Completion(0)));
    EXPECT_THAT(Spares(), IsEmpty());
    EXPECT_EQ(StoredRole(kGlobalSpare) | StoredRole(kDedicatedSpare), 0u);

    Dedicate({Disk(6)}, rig.VirtualDisk(1, 0));
    // A missing channel is written as -1 and a missing enclosure is left out, which gives -1:6.
    Release({Disk(6).Without({SSPROP_ENCLOSUREID_U32, SSPROP_CHANNEL_U32})});
    EXPECT_THAT(rig.Notifications(), ElementsAre(Alert(0x894, served, {"-1:6"}), Completion(0)));

    Dedicate({Disk(6)});
    FailCall(HostCall::SetAlloc, 1);  // the alert's
    EXPECT_EQ(Release({Disk(6)}), 0u);
    EXPECT_THAT(rig.Notifications(), ElementsAre(Completion(0)));
}

TEST_F(HotSpares, AReleaseGoesOnAndKeepsItsFirstRefusalUnlessADiskCannotBeRead) {
    controller.Refuse(RequestMatch(SL_REMOVE_HOTSPARE).OnTarget(6), 4);
    controller.Refuse(RequestMatch(SL_GET_PD_INFO).OnTarget(8), 12);
    // Disk 6 is refused with 4, which becomes 2182, and disk 7 is no spare, which alone would give
    // 2093. The first refusal is kept, and spare 27 is still released.
    EXPECT_EQ(Release({Disk(6), Disk(7), Disk(kGlobalSpare)}), 2182u);
    EXPECT_THAT(Spares(), ElementsAre(kDedicatedSpare));
    // An unreadable disk overrides the refusal before it: 2182 from disk 6 gives way to 2093.
    EXPECT_EQ(Release({Disk(6), Disk(8)}), 2093u);
    EXPECT_THAT(Changes(), ElementsAre(Request(SL_REMOVE_HOTSPARE, 6)));
}

TEST_F(HotSpares, AnEmptyListIsNotLookedInto) {
    // The list's only entry points at the rig, which is no set. The count of 0 must be honoured
    // before the entry is used as one.
    void* noSet = &rig;
    EXPECT_EQ(Send(mokcmds::UnSet_HotSpare, {.param0 = static_cast<void*>(&noSet), .param2 = 0}),
              0u);
    EXPECT_THAT(rig.Notifications(), ElementsAre(Completion(0)));
    EXPECT_THAT(rig.Requests(), IsEmpty());
}

TEST_F(HotSpares, ABadCommandSendsNothing) {
    const Set disk = Disk(6);
    const Set drive = rig.VirtualDisk(1, 3);
    const Set spare = Disk(kGlobalSpare);
    const auto global = [](const Argument& disks) {
        return Block{.param0 = disks, .param8 = Kind(8)};
    };
    // Disk 7 is valid and comes first in each of these lists. An absence of changes therefore
    // shows that the whole command is checked before the first disk is handled.
    const auto dedicated = [&](const Set& second, const Argument& virtualDisk) {
        return Block{.param0 = std::vector{Disk(7), second},
                     .param1 = virtualDisk,
                     .param2 = 2,
                     .param8 = Kind(32)};
    };
    const auto release = [&](const Set& second) {
        return Block{.param0 = std::vector{spare, second}, .param2 = 2};
    };
    const auto expectRefused = [&](mokcmds command, u32 status, const std::vector<Block>& blocks) {
        for (const Block& block : blocks) {
            SCOPED_TRACE(testing::Message() << status << ", case " << &block - blocks.data());
            EXPECT_EQ(Send(command, block), status);
            EXPECT_THAT(rig.Notifications(), ElementsAre(Completion(status)));
            EXPECT_THAT(Changes(), IsEmpty());
        }
    };
    expectRefused(mokcmds::Set_HotSpare, 2052,
                  {{.param0 = PointerTo(disk), .param8 = Kind(68)}, {}});
    // Some numbers would turn valid if cut short: 0x10006 has 6 in its low 16 bits, and 259 is
    // 0x103, whose low byte is 3. Naming disk 7 twice is refused too.
    expectRefused(mokcmds::Set_HotSpare, 2091,
                  {
                      global(nullptr),
                      global(std::vector<Set>{}),
                      global(PointerTo(disk.Without({SSPROP_CONTROLLERNUM_U32}))),
                      global(PointerTo(disk.With({{SSPROP_DEVICEID_U32, 0x10006}}))),
                      {.param0 = PointerTo(disk), .param1 = drive, .param8 = Kind(32)},
                      {.param1 = drive, .param2 = 1, .param8 = Kind(32)},
                      dedicated(disk, nullptr),
                      dedicated(Disk(7), drive),
                      dedicated(disk.Without({SSPROP_DEVICEID_U32}), drive),
                      dedicated(disk.Without({SSPROP_CONTROLLERNUM_U32}), drive),
                      dedicated(disk.With({{SSPROP_CONTROLLERNUM_U32, 0}}), drive),
                      dedicated(disk, drive.Without({SSPROP_LOGICAL_DRIVE_NUMBER_U32})),
                      dedicated(disk, drive.With({{SSPROP_LOGICAL_DRIVE_NUMBER_U32, 259}})),
                      dedicated(disk, drive.With({{SSPROP_CONTROLLERNUM_U32, 0}})),
                      dedicated(disk, Set{{SSPROP_GLOBAL_CONTROLLERNUM_U32, 0},
                                          {SSPROP_LOGICAL_DRIVE_NUMBER_U32, 3}}),
                  });
    expectRefused(mokcmds::UnSet_HotSpare, 2093,
                  {
                      {.param0 = PointerTo(spare)},
                      {.param2 = 1},
                      release(disk.Without({SSPROP_DEVICEID_U32})),
                      release(disk.Without({SSPROP_CONTROLLERNUM_U32})),
                  });
}

}  // namespace
}  // namespace standin
