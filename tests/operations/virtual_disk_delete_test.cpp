#include <future>

#include "sasmok/discovery/virtual_disk_cleanup.h"
#include "sasmok/sasmok.h"
#include "standin/caching/control.h"
#include "tests/support/internals_test.h"

namespace standin {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::Not;
using testing::SizeIs;

// Target ids 0 to 2, on disks 0-1, 2-5 and 6-9. The spares of the mirror are 10 and 40.
constexpr char kThreeDrives[] = R"({"controllers": [{
    "enclosures": [{"drives": [{"count": 11}]}], "drives": [{"deviceId": 40, "slot": 5}],
    "virtualDisks": [{"level": "RAID1", "members": [0, 1], "spares": [10, 40], "seqNum": 7},
                     {"level": "RAID10", "members": [2, 3, 4, 5]},
                     {"level": "RAID10", "members": [6, 7, 8, 9]}]}]})";

template <class Fixture>
class Deleting : public Fixture {
  protected:
    void Start(const std::string& machine = kThreeDrives) {
        ASSERT_EQ(this->Boot(machine), 0u);
        this->rig.Forget();
    }

    u32 Delete(u32 targetId) {
        return this->rig.Send(mokcmds::Delete_VD, {.param0 = this->rig.VirtualDisk(0, targetId)});
    }

    std::vector<u32> StoredNumbers() {
        std::vector<u32> numbers;
        for (const Set& drive : this->rig.Objects(SS_OBJ_VIRTUAL_DISK)) {
            numbers.push_back(drive.U32(SSPROP_LOGICAL_DRIVE_NUMBER_U32).value());
        }
        return numbers;
    }

    // Runs `look` once, when the store has been cleaned and the rediscovery has not yet changed it.
    void BeforeRediscovery(std::function<void()> look) {
        BeforeRequest({}, [this, look, done = false](const RecordedRequest&) mutable {
            if (!this->rig.Requests(SL_DELETE_LD).empty() && !std::exchange(done, true)) look();
        });
    }
};

using DeleteVirtualDisk = Deleting<PluginTest>;
using DeleteInternals = Deleting<InternalsTest>;

TEST_F(DeleteVirtualDisk, ReleasesMembersAndSparesAndAnnouncesEachSpare) {
    Start();
    EXPECT_EQ(Delete(0), 0u);

    std::vector<RecordedRequest> requests = rig.Requests();
    requests.erase(requests.begin() + 4, requests.end());
    EXPECT_THAT(requests,
                ElementsAre(Request(SL_GET_LD_PROPERTIES, 0), Request(SL_STOP_LOCATE_LD, 0),
                            Request(SL_GET_LD_PROPERTIES, 0), Request(SL_DELETE_LD, 0)));
    EXPECT_EQ(requests[1].record.ldRef.seqNum, 7);
    EXPECT_EQ(requests[3].record.ldRef.seqNum, 8);

    const Set drive{{SSPROP_OBJECT_TYPE_U32, 0x305}, {SSPROP_LOGICAL_DRIVE_NUMBER_U32, 0}};
    EXPECT_THAT(rig.Notifications(),
                testing::UnorderedElementsAre(Alert(0x894, drive, {"0:1:10"}),
                                              Alert(0x894, drive, {"0:5"}), Completion(0)));
    EXPECT_TRUE(rig.Notifications().back().IsCompletion());
    EXPECT_FALSE(rig.VirtualDisk(0, 0));
    for (const u32 deviceId : {0, 1, 10, 40}) {
        EXPECT_THAT(rig.Disk(0, deviceId),
                    HasProperties({{SSPROP_STATE_U64, SS_STATE_READY},
                                   {SSPROP_FREE_SPACE_U64, 600'000'000'000}}));
    }
    EXPECT_THAT(rig.controller(0).Model().configuration.arrays, SizeIs(4));
    EXPECT_EQ(rig.UnreturnedCommandSets(), 0u);
}

TEST_F(DeleteVirtualDisk, AnArrayAndItsSpareStayWhileAnotherDriveLiesOnIt) {
    Start(R"({"controllers": [{"enclosures": [{"drives": [{"count": 3}]}], "virtualDisks": [
        {"level": "RAID1", "members": [0, 1], "size": "102400 MB", "spares": [2]},
        {"level": "RAID1", "members": [0, 1]}]}]})");
    EXPECT_EQ(Delete(0), 0u);
    EXPECT_THAT(rig.Disk(0, 1), HasProperties({{SSPROP_STATE_U64, SS_STATE_ONLINE},
                                               {SSPROP_FREE_SPACE_U64, 102'400'000'000}}));
    EXPECT_THAT(rig.controller(0).Model().configuration.spares, SizeIs(1));
    EXPECT_THAT(StoredNumbers(), ElementsAre(1));
}

TEST_F(DeleteVirtualDisk, ASpannedDriveTakesItsMirrorSetsAndAllSpanChildrenAlong) {
    Start();
    ASSERT_TRUE(rig.Disk(0, 2).Has(SSPROP_RAID10_MIRRORID_U32));
    std::vector<u32> cleaned;
    BeforeRediscovery([&] { cleaned = StoredNumbers(); });
    EXPECT_EQ(Delete(1), 0u);
    EXPECT_THAT(cleaned, ElementsAre(0, 2));
    EXPECT_THAT(StoredNumbers(), SizeIs(4)) << "the other RAID10 has its two children back";
    for (const u32 deviceId : {2, 3, 4, 5, 6}) {
        EXPECT_EQ(rig.Disk(0, deviceId).Has(SSPROP_RAID10_MIRRORID_U32), deviceId == 6);
    }
}

TEST_F(DeleteVirtualDisk, TheSameNumbersOnAnotherControllerAreLeftAlone) {
    const std::string twin = R"({"drives": [{"count": 5}],
        "virtualDisks": [{"level": "RAID10", "drives": 4, "spares": [4]}]})";
    Start(R"({"controllers": [)" + twin + "," + twin + "]}");
    EXPECT_EQ(rig.Send(mokcmds::Delete_VD, {.param0 = rig.VirtualDisk(1, 0)}), 0u);

    EXPECT_THAT(rig.controller(0).Model().configuration.logicalDrives, SizeIs(1));
    EXPECT_THAT(StoredNumbers(), ElementsAre(0, 241, 242));
    EXPECT_TRUE(rig.Disk(0, 0).Has(SSPROP_RAID10_MIRRORID_U32));
    EXPECT_FALSE(rig.VirtualDisk(1, 0));
    EXPECT_EQ(rig.Disk(1, 0)[SSPROP_STATE_U64], SS_STATE_READY);
    const Set drive{{SSPROP_GLOBAL_CONTROLLERNUM_U32, 1}, {SSPROP_LOGICAL_DRIVE_NUMBER_U32, 0}};
    EXPECT_THAT(rig.Notifications(), ElementsAre(Alert(0x894, drive, {"0:4"}), Completion(0)));
}

TEST_F(DeleteVirtualDisk, APlainDriveTakesOnlyItsRemovedMemberAlong) {
    Start();
    rig.controller(0).Pull(1);
    rig.Plant(SS_OBJ_ARRAY_DISK, rig.Disk(0, 1).With({{SSPROP_STATE_U64, SS_STATE_REMOVED}}));
    std::vector<u32> cleaned;
    BeforeRediscovery([&] {
        cleaned = StoredNumbers();
        EXPECT_FALSE(rig.Disk(0, 1));
    });
    EXPECT_EQ(Delete(0), 0u);
    EXPECT_THAT(cleaned, SizeIs(6));
}

TEST_F(DeleteVirtualDisk, AFailureLeavesControllerAndStoreAsTheyWere) {
    const struct {
        SL_COMMAND request;
        u32 skip, refusal, status;
        size_t sent;
    } rows[] = {
        {SL_GET_LD_PROPERTIES, 0, 4, 2113, 1}, {SL_GET_LD_PROPERTIES, 1, 4, 2113, 3},
        {SL_DELETE_LD, 0, 4, 2182, 4},         {SL_DELETE_LD, 0, 24, 2158, 4},
        {SL_DELETE_LD, 0, 28, 2160, 4},        {SL_DELETE_LD, 0, 29, 2159, 4},
        {SL_DELETE_LD, 0, 23, 2113, 4},
    };
    Start();
    const std::vector<TreeNode> before = rig.Tree();
    for (const auto& row : rows) {
        rig.Forget();
        Refuse(row.request, row.refusal, 1, row.skip);
        EXPECT_EQ(Delete(0), row.status);
        EXPECT_THAT(rig.Requests(), SizeIs(row.sent));
        EXPECT_THAT(rig.Notifications(), ElementsAre(Completion(row.status)));
        EXPECT_EQ(rig.Tree(), before);
        EXPECT_THAT(rig.controller(0).Model().configuration.logicalDrives, SizeIs(3));
    }

    Refuse(SL_STOP_LOCATE_LD, 1);
    EXPECT_EQ(Delete(0), 0u) << "the locate stop may fail";
}

TEST_F(DeleteVirtualDisk, StopsCachingTheWholeDeviceOrElseItsPartitions) {
    using Calls = std::vector<std::string>;
    const struct {
        bool serviceRunning;
        Calls backingStore, asked, stopped;
    } rows[] = {
        {false, {"sda"}, {}, {}},
        {true, {"sda", "sda2"}, {"sda"}, {"sda"}},
        {true, {"sda2", "sdb"}, {"sda", "sda1", "sda2"}, {"sda2"}},
    };
    for (const auto& row : rows) {
        Start();
        for (const u32 number : {1, 2}) {
            const std::vector<u32> keys{SSPROP_GLOBAL_CONTROLLERNUM_U32, SSPROP_DEVICEID_U32};
            rig.Plant(SS_OBJ_OS_PARTITION,
                      {{SSPROP_NEXUS_LIST_U32, keys},
                       {SSPROP_GLOBAL_CONTROLLERNUM_U32, 0},
                       {SSPROP_DEVICEID_U32, number},
                       {SSPROP_PARTITION_NAME_STRING, "sda" + std::to_string(number)}},
                      rig.VirtualDisk(0, 0));
        }
        SetCachingProduct({.serviceRunning = row.serviceRunning,
                           .backingStore = {row.backingStore.begin(), row.backingStore.end()}});
        std::vector<CachingCall> beforeDelete;
        BeforeRequest(SL_DELETE_LD, [&](const RecordedRequest&) { beforeDelete = CachingCalls(); });
        EXPECT_EQ(Delete(0), 0u);

        Calls asked, stopped;
        for (const CachingCall& call : beforeDelete) {
            if (call.entry == "IsInBStore") asked.push_back(call.device);
            if (call.entry == "DisableCachingByName" && call.discard == 1)
                stopped.push_back(call.device);
        }
        EXPECT_EQ(asked, row.asked);
        EXPECT_EQ(stopped, row.stopped);
    }
}

TEST_F(DeleteVirtualDisk, AWalkInFlightNeitherBringsTheDriveBackNorHidesItsSpares) {
    Start();
    const Set drive = rig.VirtualDisk(0, 0);
    std::future<u32> deleted;
    AlterReply(RequestMatch(SL_GET_LD_INFO).OnTarget(0), [&](Reply&) {
        if (deleted.valid()) return;
        deleted = std::async(std::launch::async, [&] {
            return rig.SendWithoutWaiting(mokcmds::Delete_VD, Block{.param0 = drive});
        });
        // Long enough for a delete that does not wait for the walk.
        deleted.wait_for(std::chrono::milliseconds(100));
    });
    rig.Discover();
    EXPECT_EQ(deleted.get(), 0u);
    rig.WaitUntilIdle();
    EXPECT_FALSE(rig.VirtualDisk(0, 0));
    EXPECT_THAT(rig.Alerts(), ElementsAre(0x894, 0x894));
}

TEST_F(DeleteVirtualDisk, OnceTheDriveIsGoneNoShortageOfMemoryMakesItAFailure) {
    bool reachedRediscovery = false;
    for (u64 nth = 1; !reachedRediscovery; ++nth) {
        SCOPED_TRACE(nth);
        Start(R"({"controllers": [{"drives": [{"count": 5}],
            "virtualDisks": [{"level": "RAID10", "drives": 4, "spares": [4]}]}]})");
        BeforeRequest(SL_DELETE_LD, [nth](const RecordedRequest&) { FailAllocation(nth); });
        BeforeRediscovery([&] { reachedRediscovery = FaultsInjected() == 0; });
        // Only an outcome that could not be posted, which leaves the command set with the host,
        // is no success.
        const u32 status = Delete(0);
        EXPECT_EQ(status, rig.UnreturnedCommandSets() == 0 ? 0u : 0xFFFFFFFF);
        EXPECT_FALSE(rig.VirtualDisk(0, 0));
        ClearFaults();
        EXPECT_EQ(rig.Leftovers(), "");
    }
}

TEST_F(DeleteInternals, ACacheDiskIsNotedBeforeTheControllerCanReportItsDeletion) {
    Start(R"({"controllers": [{"drives": [{"count": 2, "media": "ssd"}], "virtualDisks": [
        {"level": "RAID0", "drives": 1}, {"level": "RAID0", "drives": 1, "isSSCD": 1}]}]})");
    std::vector<u32> noted;
    BeforeRequest(SL_DELETE_LD,
                  [&](const RecordedRequest&) { noted.push_back(sasmok::cache->isSSC); });

    Refuse(SL_DELETE_LD, MFI_STAT_WRONG_STATE, 1);
    EXPECT_EQ(Delete(1), 2113u);
    EXPECT_EQ(Delete(0), 0u);
    EXPECT_EQ(Delete(1), 0u);
    EXPECT_THAT(noted, ElementsAre(1, 0, 1));
    EXPECT_EQ(sasmok::cache->isSSC, 1u);
}

TEST_F(DeleteInternals, AStoredDriveCanBeDroppedByItsNumber) {
    Start();
    EXPECT_EQ(sasmok::DeleteEPD_Object(7, 1), 256u);
    EXPECT_EQ(sasmok::DeleteEPD_Object(0, 9), 0u);
    EXPECT_THAT(StoredNumbers(), SizeIs(7));
    EXPECT_EQ(sasmok::DeleteEPD_Object(0, 1), 0u);
    EXPECT_THAT(StoredNumbers(), testing::AllOf(SizeIs(4), Not(Contains(1))));
}

}  // namespace
}  // namespace standin
