// Where the creation of an SSD cache differs from that of a virtual disk.
#include "sasmok/sasmok.h"
#include "tests/operations/create_fixture.h"
#include "tests/support/internals_test.h"

namespace standin {
namespace {

using testing::_;
using testing::ElementsAre;
using testing::FieldsAre;

constexpr mokcmds kCreateCache = mokcmds::MPCreate_EC;

// Drive 0 holds the system, so that the operating system has a device to report.
std::string MachineWithSsds(const std::string& ssds, const std::string& keys = "") {
    // The keys are put straight before another key, so they must be empty or end in a comma. The
    // drives passed in are numbered from 1.
    return MachineWith("{}, " + ssds,
                       keys + R"("virtualDisks": [{"level": "RAID0", "drives": 1}])");
}

constexpr char kFourSsds[] = R"({"count": 4, "media": "ssd", "size": "100 GiB", "seqNum": 5})";

// The size that Level adds, 1 GiB, stays in the settings although a new cache takes its disks
// whole. The tests rely on it being ignored.
Set Cache(u32 level = SS_RAID0) { return Level(level).With({{SSPROP_SSD_CACHE_VD_U32, 1}}); }

// Built on InternalsTest because one test reads sasmok::cache directly. Its Create hides that of
// the fixture, so every creation through it uses the cache command, even one with the settings of
// a plain drive.
class CreateCache : public CreateFixture<InternalsTest> {
  protected:
    u32 Create(const Set& settings, const std::vector<u32>& deviceIds) {
        return rig.Send(kCreateCache, BlockFor(settings, Disks(deviceIds)));
    }
};

// The request asks for 1 GiB and protection information, and gets neither. Three disks of 100 GiB
// in a RAID5 give 200 GiB, as do four in a RAID10.
TEST_F(CreateCache, TakesWholeDisksWhateverTheLevelModelAndSectorSize) {
    const struct {
        const char* keys;
        u32 blockSize, level;
        std::vector<u32> disks;
        u64 gib;
    } rows[] = {
        {"", 512, SS_RAID0, {1, 2}, 200},
        {"", 4096, SS_RAID0, {1, 2}, 200},
        {"", 4096, SS_RAID1, {1, 2}, 100},
        {"", 512, SS_RAID10, {1, 2, 3, 4}, 200},  // in pairs, on a model of uneven spans
        {R"("model": "0x1AE0",)", 512, SS_RAID5, {1, 2, 3}, 200},
        {R"("model": "0x1F0C",)", 512, SS_RAID0, {1}, 100},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(&row - rows);
        Start(MachineWithSsds(R"({"count": 4, "media": "ssd", "size": "100 GiB", "seqNum": 5,
                                  "blockSize": )" +
                                  std::to_string(row.blockSize) + "}",
                              row.keys));
        EXPECT_EQ(Create(Cache(row.level).With({{SSPROP_VD_PI_ENABLE_U32, 1}}), row.disks), 0u);
        EXPECT_EQ(LastAddition().arrays[0].pd[0].ref.seqNum, 5);
        // The target id is 1 because the system drive already holds 0.
        EXPECT_THAT(rig.VirtualDisk(0, 1), HasProperties({{SSPROP_NAME_STRING, "CacheCade1"},
                                                          {SSPROP_SIZE_U64, row.gib * GIB},
                                                          {SSPROP_VD_PI_ENABLE_U32, 0},
                                                          {SSPROP_SSD_CACHE_VD_U32, 1}}));
        EXPECT_THAT(rig.Notifications(), ElementsAre(Completion(0, Set())));
    }
}

// Disks 1 and 2 form the first array, 3 and 4 the second. The smaller pair must not cut the first
// array down to 80 GiB.
TEST_F(CreateCache, EachNewArrayIsAsLargeAsItsOwnDisks) {
    Start(MachineWithSsds(R"({"count": 2, "size": "100 GiB"}, {"count": 2, "size": "80 GiB"})"));
    EXPECT_EQ(Create(Cache(SS_RAID10), {1, 2, 3, 4}), 0u);
    EXPECT_EQ(LastAddition().arrays[0].size, 100 * BLOCKS_PER_GIB);
    EXPECT_EQ(LastAddition().arrays[1].size, 80 * BLOCKS_PER_GIB);
}

TEST_F(CreateCache, OnAnExistingArrayItTakesWhatIsFreeAfterGrowth) {
    Start(MachineWith(kFourSsds,
                      R"("virtualDisks": [{"level": "RAID1", "drives": 2, "size": "30 GiB"}])"));
    // Makes the array smaller than its 100 GiB disks, so that there is something to grow into. The
    // span then starts after the 30 GiB in use and is 70 long, where 20 would show that no growth
    // took place.
    rig.controller(0).Change(
        [](Controller& c) { c.configuration.arrays[0].blocks = 50 * BLOCKS_PER_GIB; });
    EXPECT_EQ(Create(Cache(SS_RAID1), {0, 1}), 0u);
    EXPECT_THAT(LastAddition().drive.span[0],
                FieldsAre(30 * BLOCKS_PER_GIB, 70 * BLOCKS_PER_GIB, 0, _));
    // The array is full now, so nothing is left to take.
    ExpectRefusedWithoutAdd(kCreateCache, BlockFor(Cache(SS_RAID1), Disks({0, 1})));
}

TEST_F(CreateCache, HasItsOwnDefaultPolicies) {
    const std::pair<Set, u8> rows[] = {
        {{}, 0x01},
        {{{SSPROP_READ_POLICY_U32, 1}, {SSPROP_WRITE_POLICY_U32, 1}}, 0},
        {{{SSPROP_READ_POLICY_U32, 8}, {SSPROP_WRITE_POLICY_U32, 0x20}}, 0x1D},
    };
    Start(MachineWithSsds(kFourSsds));
    u32 disk = 0;
    for (const auto& [settings, policy] : rows) {
        // The machine is started once for the whole table, so each row moves on to an unused disk.
        EXPECT_EQ(Create(Cache().With(settings), {++disk}), 0u);
        EXPECT_EQ(LastAddition().drive.properties.defaultCachePolicy, policy);
    }
}

TEST_F(CreateCache, ItsDisksMustShareOneProtocol) {
    Start(MachineWithSsds(R"({"media": "ssd"}, {"media": "ssd", "interface": "sata"})"));
    ExpectRefusedWithoutAdd(kCreateCache, BlockFor(Cache(), Disks({1, 2})), 2286);
    // A disk named twice is reported ahead of the mixed protocols: the same pair with a repetition
    // gives 2114 instead of 2286.
    ExpectRefusedWithoutAdd(kCreateCache, BlockFor(Cache(), Disks({1, 2, 2})), 2114);
    // The rule belongs to caches alone. The same two disks are accepted for a virtual disk.
    EXPECT_EQ(rig.Send(mokcmds::MPCreate_VD, BlockFor(Level(SS_RAID0), Disks({1, 2}))), 0u);
}

TEST_F(CreateCache, AFailedSurveyGoesOnWithTheNextSpanButASequenceNumberIsNeeded) {
    Start(MachineWithSsds(kFourSsds));
    rig.controller(0).Refuse(RequestMatch(SL_GET_PD_INFO).OnTarget(2), 3);
    EXPECT_EQ(Create(Cache(SS_RAID10), {1, 2, 3, 4}), 2114u);
    const auto read = [](u16 deviceId) { return Request(SL_GET_PD_INFO, deviceId); };
    // The whole sequence is matched. Disk 2 is asked for three times and refused each time, disks
    // 3 and 4 are not reached, and no addition follows.
    EXPECT_THAT(rig.Requests(),
                ElementsAre(Request(SL_READ_CONFIG), read(1), read(2), read(2), read(1), read(2)));
}

TEST_F(CreateCache, TheNoteForTheEventPrecedesTheAdditionAndGoesWithAFailure) {
    Start(MachineWithSsds(kFourSsds));
    std::vector<u32> notes;
    // Looks at isSSC at the moment the addition arrives, since after the command it could already
    // have been changed.
    rig.controller(0).Before(
        SL_ADD_CONFIG, [&](const RecordedRequest&) { notes.push_back(sasmok::cache->isSSC); });
    rig.controller(0).Refuse(SL_ADD_CONFIG, 3, 1);
    EXPECT_EQ(Create(Cache(), {1}), 2114u);
    // One disk is too few for a RAID5, so this fails before an addition and adds nothing to the
    // notes. That is why three notes stand for four creations.
    EXPECT_EQ(Create(Cache(SS_RAID5), {1}), 2114u);
    EXPECT_EQ(sasmok::cache->isSSC, 0u);

    // Still the cache command, but without the cache property. The note is 0 and so is isSSCD, so
    // the property decides and not the command.
    EXPECT_EQ(Create(Level(SS_RAID0), {1}), 0u);
    EXPECT_EQ(LastAddition().drive.params.isSSCD, 0);
    EXPECT_EQ(Create(Cache(), {2}), 0u);
    EXPECT_THAT(notes, ElementsAre(1, 0, 1));
}

TEST_F(CreateCache, OnlyASuccessCarriesAResultAndThatHasNoStatus) {
    Start(MachineWithSsds(R"({}, {"powerState": 1}, {}, {})"));
    const Set settings =
        Cache().With({{SSPROP_DEDICATED_HOTSPARE_LIST, {Disks({4}), SDO_TYPE_U32_ARRAY}}});
    // One creation asks twice before it gives up, so four refusals use up the first two creations
    // and the third succeeds.
    rig.controller(0).Refuse(SL_LD_DISTRIBUTION, 0x801C, 4);
    EXPECT_EQ(Create(settings, {1}), 2237u);
    EXPECT_EQ(Create(settings, {2}), 2248u);
    // The number is 3, because the two creations reported as failures did leave drives 1 and 2 on
    // the controller.
    EXPECT_EQ(Create(settings, {3}), 0u);
    EXPECT_THAT(
        rig.Notifications(),
        ElementsAre(Completion(2237, Set()), Completion(2248, Set()),
                    Completion(0, AllOf(HasProperties({{SSPROP_LOGICAL_DRIVE_NUMBER_U32, 3}}),
                                        Lacks({SSPROP_LAST_ERROR_STATUS_U32})))));
}

}  // namespace
}  // namespace standin
