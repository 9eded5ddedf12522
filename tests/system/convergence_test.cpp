// After a seeded run of changes with the monitors on, what the store holds is what a fresh plug-in
// finds on the same hardware.

#include <map>
#include <random>
#include <set>
#include <sstream>

#include "tests/support/plugin_test.h"

namespace standin {
namespace {

using enum mokcmds;

// Random creations, deletions, spare assignments, disk pulls, insertions and rebuilds, drawn from
// one seeded generator, hit a simulated server while the plug-in monitors it. Disks to act on come
// from the firmware's model, virtual disks from the store. Once the background tasks have ended,
// the store is reduced to a text per object, the plug-in is started afresh on an emptied store,
// and the two results must be equal. The first picture has to be taken before that restart, which
// wipes what it reads.
constexpr u32 kSteps = 100;
constexpr Duration kBetweenSteps = std::chrono::seconds(10);
constexpr u32 kMostTaskSteps = 200;
// Each insertion takes the next number, so a run of 100 steps uses at most the ids 100 to 199.
constexpr u16 kFirstNewDeviceId = 100;

// By key, the properties that must agree: state, status and size.
using Picture = std::map<std::string, std::string>;

class Convergence : public PluginTest, public testing::WithParamInterface<u32> {
  protected:
    void SetUp() override {
        ASSERT_EQ(Boot(ExampleMachine("server.json"), {.log = DebugLog::Off}), 0u);
        ASSERT_EQ(rig.StartMonitoring(), 0u);
        random.seed(GetParam());
    }

    // A property that is missing is shown as 0, so the comparison does not tell the two apart. The
    // kind is part of the key, which keeps disk 0 and virtual disk 0 as two entries.
    Picture Stored() const {
        Picture picture;
        const auto add = [&](const std::string& key, const Set& object) {
            std::ostringstream shown;
            shown << "state " << object.U64(SSPROP_STATE_U64).value_or(0) << ", status "
                  << object.U32(SSPROP_STATUS_U32).value_or(0) << ", size "
                  << object.U64(SSPROP_SIZE_U64).value_or(0);
            picture[key] = shown.str();
        };
        for (const Set& disk : rig.Objects(SS_OBJ_ARRAY_DISK)) {
            if (IsPlaceholder(disk)) continue;
            add("disk " + Number(disk, SSPROP_DEVICEID_U32), disk);
        }
        for (const Set& drive : rig.Objects(SS_OBJ_VIRTUAL_DISK)) {
            add("virtual disk " + Number(drive, SSPROP_LOGICAL_DRIVE_NUMBER_U32), drive);
        }
        return picture;
    }

    static std::string Number(const Set& object, PropertyId id) {
        return std::to_string(object.U32(id).value_or(~0U));
    }

    // A pulled member stays in its virtual disk as removed, which a fresh plug-in cannot know of.
    static bool IsPlaceholder(const Set& disk) {
        return disk.U64(SSPROP_STATE_U64) == u64{SS_STATE_REMOVED};
    }

    // The placeholders that no virtual disk still short of a member lists.
    std::vector<std::string> StrayPlaceholders() const {
        std::set<std::string> listed;
        for (const Set& drive : rig.Objects(SS_OBJ_VIRTUAL_DISK)) {
            // A virtual disk that is ready has all its members, so it excuses no placeholder. If
            // disk 3 is pulled from a mirror, its placeholder may stay while the mirror is
            // degraded, and has to be gone once a rebuild onto disk 100 has made the mirror ready.
            if (drive.U64(SSPROP_STATE_U64) == u64{SS_STATE_READY}) continue;
            for (const Set& disk : rig.Objects(SS_OBJ_ARRAY_DISK, drive)) {
                listed.insert(Number(disk, SSPROP_DEVICEID_U32));
            }
        }
        std::vector<std::string> stray;
        for (const Set& disk : rig.Objects(SS_OBJ_ARRAY_DISK)) {
            const std::string id = Number(disk, SSPROP_DEVICEID_U32);
            if (IsPlaceholder(disk) && !listed.contains(id)) stray.push_back(id);
        }
        return stray;
    }

    Controller Model() const { return firmware.Model(); }

    std::vector<u16> DrivesIn(u16 state) const {
        std::vector<u16> ids;
        for (const Drive& drive : Model().drives) {
            if (drive.state == state) ids.push_back(drive.deviceId);
        }
        return ids;
    }

    template <class Item>
    std::optional<Item> Pick(const std::vector<Item>& items) {
        if (items.empty()) return std::nullopt;
        return items[random() % items.size()];
    }

    // Changes the hardware or sends a command. One that finds nothing to act on passes.
    void ChangeSomething() {
        // Creating and inserting have two chances in nine, the other five actions one each.
        switch (random() % 9) {
            case 0:
            case 1: return Create();
            case 2: return Delete();
            case 3: return AssignSpare();
            case 4: return UnassignSpare();
            case 5: return PullDisk();
            case 6:
            case 7: return InsertDisk();
            default: return Rebuild();
        }
    }

    void Create() {
        std::vector<u16> free = DrivesIn(MR_PD_STATE_UNCONFIGURED_GOOD);
        if (free.empty()) return;
        std::ranges::shuffle(free, random);
        // A lone free disk gives a RAID0 without a draw; with two or more, an odd draw gives a
        // RAID1 of the first two after the shuffle.
        const bool mirror = free.size() >= 2 && random() % 2;
        free.resize(mirror ? 2 : 1);
        std::vector<Set> members;
        for (const u16 id : free) members.push_back(rig.Disk(0, id));
        // The size is 1 to 50 GiB: a draw of 120 leaves 20, and 21 shifted by 30 bits is 21 GiB.
        const Set settings{{SSPROP_CONTROLLERNUM_U32, firmware.id()},
                           {SSPROP_RAIDLEVEL_U32, mirror ? SS_RAID1 : SS_RAID0},
                           {SSPROP_SIZE_U64, (u64{1} + random() % 50) << 30}};
        rig.Send(MPCreate_VD, {.param0 = PointerTo(settings),
                               .param1 = 0,
                               .param2 = members,
                               .param3 = static_cast<u32>(members.size()),
                               .param4 = rig.Controller(0)});
    }

    void Delete() {
        if (const auto drive = Pick(rig.Objects(SS_OBJ_VIRTUAL_DISK))) {
            rig.Send(Delete_VD, {.param0 = *drive});
        }
    }

    void AssignSpare() {
        if (const auto id = Pick(DrivesIn(MR_PD_STATE_UNCONFIGURED_GOOD))) {
            rig.Send(Set_HotSpare, {.param0 = PointerTo(rig.Disk(0, *id)),
                                    .param8 = CommandSet().With({{SSPROP_COMMAND_U64, 8}})});
        }
    }

    void UnassignSpare() {
        if (const auto id = Pick(DrivesIn(MR_PD_STATE_HOT_SPARE))) {
            rig.Send(UnSet_HotSpare, {.param0 = std::vector{rig.Disk(0, *id)}, .param2 = 1});
        }
    }

    void PullDisk() {
        std::vector<u16> present;
        for (const Drive& drive : Model().drives) present.push_back(drive.deviceId);
        if (const auto id = Pick(present)) {
            // The copy is taken while the model still has the drive, and InsertDisk builds the new
            // disk from it.
            pulled.push_back(*FindDrive(Model(), *id));
            firmware.Pull(*id);
        }
    }

    // A new disk takes a pulled one's place, and the firmware rebuilds onto it if it can.
    void InsertDisk() {
        if (pulled.empty()) return;
        Drive drive = pulled.front();
        pulled.erase(pulled.begin());
        drive.deviceId = nextDeviceId++;
        drive.state = MR_PD_STATE_UNCONFIGURED_GOOD;
        drive.foreign = false;
        drive.progress = {};  // the pulled one may have been rebuilding
        firmware.Insert(drive);
    }

    void Rebuild() {
        if (const auto id = Pick(DrivesIn(MR_PD_STATE_OFFLINE))) {
            rig.Send(RebuildDisk, rig.Disk(0, *id), Block{});
        }
    }

    // Until every rebuild, copyback and initialisation has ended.
    void FinishTasks() {
        for (u32 step = 0; step < kMostTaskSteps; ++step) {
            const std::optional<Duration> due = NextTaskStep();
            if (!due) return;
            // The due time is an uptime, while Advance takes a span. With a step due at 1000 s and
            // an uptime of 990 s the clock moves 11 s, one past the step; a step already due gives
            // 0 and that one second.
            rig.Advance(std::max(*due - Uptime(), Duration(0)) + std::chrono::seconds(1));
        }
        ADD_FAILURE() << "the background tasks have not ended";
    }

    // What a plug-in started afresh publishes, in an empty store.
    Picture Rediscovered() {
        rig.Terminate();
        ResetStore();
        EXPECT_EQ(rig.Start(), 0u);
        return Stored();
    }

    std::mt19937 random;
    const ControllerHandle firmware{0};
    std::vector<Drive> pulled;
    u16 nextDeviceId = kFirstNewDeviceId;
};

TEST_P(Convergence, TheStoreAgreesWithAFreshDiscoveryOfTheSameHardware) {
    for (u32 step = 0; step < kSteps; ++step) {
        ChangeSomething();
        rig.Advance(kBetweenSteps);
    }
    // A task still running could move on between the two pictures and make them differ.
    FinishTasks();
    EXPECT_THAT(StrayPlaceholders(), testing::IsEmpty());
    // Kept in a variable because Rediscovered empties the store; as two arguments of one call, the
    // order of the readings would not be fixed.
    const Picture stored = Stored();
    EXPECT_EQ(stored, Rediscovered());
}

// The end of the range is left out: the seeds are 1 to 6.
INSTANTIATE_TEST_SUITE_P(Seed, Convergence, testing::Range(1U, 7U));

}  // namespace
}  // namespace standin
