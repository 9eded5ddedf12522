/*
 * Sends the hot spare query Get_HS_Configs to a simulated machine and checks which disks come
 * back. Sub-command 8 asks for a global spare, 32 for one dedicated to the virtual disk passed
 * along, and 68 for the choice while editing. A test alters the firmware's model or the sets it
 * passes in, then calls Ask, which returns either device ids or a lone status in the same list, so
 * Ids{0x8BE} means a status.
 */
#include "tests/support/plugin_test.h"

namespace standin {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

using Ids = std::vector<u32>;

// Virtual disk 0 is of 600 GB disks and has spare 4. Virtual disk 1 is of 900 GB disks and has
// spare 5. Disk 6 is a global spare, and the rest are free.
constexpr char kMachine[] = R"({"controllers": [{}, {
    "flags": {"allowSSDMixInLD": false, "allowMixSSDHDDInLD": false},
    "enclosures": [{"drives": [
        {"count": 2}, {"count": 4, "size": "900 GB"}, {"size": "900 GB", "state": "spare"},
        {"size": "900 GB"}, {}, {"size": "900 GB", "media": "ssd"},
        {"size": "900 GB", "security": {"fdeCapable": true}}, {"size": "900 GB", "piEligible": true}]}],
    "virtualDisks": [{"level": "RAID1", "slots": [0, 1], "size": "1 GB", "spares": [4]},
                     {"level": "RAID1", "slots": [2, 3], "spares": [5]}]}]})";

// Device ids follow the order of the drives in kMachine: 2 + 4 disks take 0 to 5, the spare is 6,
// and the free ones start at 7. Inserting a drive shifts them.
constexpr u32 kPlain = 7;
constexpr u32 kSmall = 8;
constexpr u32 kSsd = 9;
constexpr u32 kSed = 10;
constexpr u32 kPiCapable = 11;

class SpareCandidates : public PluginTest {
  protected:
    SpareCandidates() { EXPECT_EQ(Boot(kMachine), 0u); }

    std::vector<Set> All() const { return rig.Objects(SS_OBJ_ARRAY_DISK); }
    Set Disk(u32 deviceId) const { return rig.Disk(1, deviceId); }
    Set Drive(u32 targetId) const { return rig.VirtualDisk(1, targetId); }

    static Block Query(s64 subCommand, const std::vector<Set>& disks, const Argument& drive) {
        return {.param0 = disks,
                .param1 = static_cast<u32>(disks.size()),
                .param2 = drive,
                .param8 = CommandSet(subCommand)};
    }

    // The device ids of the candidates, or the status of an answer without any.
    Ids Ask(const Block& query) {
        // Leaves only this query's traffic in the rig, where a test can still read it after Ask
        // returns.
        rig.Forget();
        const u32 status = rig.Send(mokcmds::Get_HS_Configs, query);
        const std::vector<Notification> sent = rig.Notifications();
        EXPECT_THAT(sent, ElementsAre(Completion(status)));
        EXPECT_EQ(rig.UnreturnedCommandSets(), 0u);
        // at() throws if nothing was sent, as the expectation above does not stop the function. A
        // success without a payload gives {0}, the same list that disk 0 would give.
        if (!sent.at(0).payload) return {status};
        EXPECT_EQ(status, 0u);
        Ids ids;
        for (const Set& result : sent[0].Results()) {
            EXPECT_THAT(result.Sets(SSPROP_DISK_LIST), SizeIs(1));
            ids.push_back(*result.Nested(SSPROP_DISK_LIST).U32(SSPROP_DEVICEID_U32));
        }
        return ids;
    }
    Ids Ask(s64 subCommand, const std::vector<Set>& disks, const Argument& drive = {}) {
        return Ask(Query(subCommand, disks, drive));
    }

    void ChangeDrive(u32 targetId, const std::function<void(LogicalDrive&)>& change) {
        controller.Change(
            [&](Controller& model) { change(*FindLogicalDrive(model.configuration, targetId)); });
    }

    const ControllerHandle controller{1};
};

// A global spare has to fit the larger virtual disk 1, so the 600 GB disk 8 drops out, while for
// virtual disk 0 alone it is large enough. The SSD is left out because mixing is off. Once the
// configuration is empty, neither size nor media counts.
TEST_F(SpareCandidates, AGlobalSpareCoversEveryVirtualDiskAndADedicatedOneItsOwn) {
    EXPECT_EQ(Ask(8, All()), (Ids{kPlain, kSed, kPiCapable}));
    EXPECT_EQ(rig.Notifications()[0].Results()[0].Nested(SSPROP_DISK_LIST), Disk(kPlain));
    EXPECT_EQ(Ask(32, All(), Drive(0)), (Ids{kPlain, kSmall, kSed, kPiCapable}));
    EXPECT_EQ(Ask(32, All(), Drive(1)), (Ids{kPlain, kSed, kPiCapable}));

    controller.Change([](Controller& model) { model.configuration = {}; });
    EXPECT_EQ(Ask(8, {Disk(kSmall), Disk(kSsd)}), (Ids{kSmall, kSsd}));
}

// Spares already in place join the free disks here. Naming virtual disk 1 brings in its own spare
// 5 and the global 6; naming none brings in 6 alone. Spare 4 belongs to virtual disk 0 and appears
// in neither answer.
TEST_F(SpareCandidates, EditingAlsoOffersGlobalSparesAndTheVirtualDisksOwn) {
    EXPECT_EQ(Ask(68, All(), Drive(1)), (Ids{5, 6, kPlain, kSed, kPiCapable}));
    EXPECT_EQ(Ask(68, All()), (Ids{6, kPlain, kSed, kPiCapable}));
}

TEST_F(SpareCandidates, ADiskMustBeReadyHealthyAndFree) {
    // Status 3 bars a disk unless attribute 0x1000 is set, yet 0x1800, which adds 0x800, bars it
    // with the status untouched. Membership in virtual disk 0 bars too, so 0 counts as a target id
    // and not as unset.
    const std::pair<Set, u32> cases[] = {
        {{{SSPROP_STATUS_U32, 3}}, 0x8BE},
        {{{SSPROP_STATUS_U32, 3}, {SSPROP_ATTRIBUTES_MASK_U32, 0x1000}}, kPlain},
        {{{SSPROP_ATTRIBUTES_MASK_U32, 0x1800}}, 0x8BE},
        {{{SSPROP_STATE_U64, 0x4}}, 0x8BE},
        {{{SSPROP_STATE_U64, 0x400001}}, kPlain},
        {{{SSPROP_MEMBER_LOGICAL_DRIVE_U32, 0}}, 0x8BE},
    };
    for (const auto& [change, expected] : cases) {
        EXPECT_EQ(Ask(8, {Disk(kPlain).With(change)}), Ids{expected}) << change;
    }
}

TEST_F(SpareCandidates, AnAnswerWithoutCandidatesSaysWhy) {
    // An empty list is a success, answered before the firmware is asked anything.
    EXPECT_EQ(Ask(8, {}), Ids{0});
    EXPECT_THAT(rig.Requests(), IsEmpty());
    // The wrong media gives 0x8BA and too small a size 0x8BB. When both occur, even on different
    // disks, the status is 0x8BC.
    EXPECT_EQ(Ask(8, {Disk(kSsd)}), Ids{0x8BA});
    EXPECT_EQ(Ask(8, {Disk(kSmall)}), Ids{0x8BB});
    EXPECT_EQ(Ask(8, {Disk(kSmall), Disk(kSsd)}), Ids{0x8BC});

    controller.Change([](Controller& model) { model.info.pdMixSupport.allowMixSSDHDDInLD = 1; });
    EXPECT_EQ(Ask(8, {Disk(kSsd)}), Ids{kSsd});
}

// The specific reasons come from disks that are otherwise fit to serve. Disk 8 is too small, but
// once failed it gives the general 0x8BE. Healthy and offered next to the member disk 0, it gives
// 0x8BB again.
TEST_F(SpareCandidates, OnlyADiskThatCouldServeSaysWhyNoneDoes) {
    const Set failed{{SSPROP_STATE_U64, SS_STATE_FAILED}};
    const std::pair<std::vector<Set>, u32> cases[] = {
        {{Disk(0)}, 0x8BE},
        {{Disk(4)}, 0x8BE},
        {{Disk(kSmall).With(failed)}, 0x8BE},
        {{Disk(kSsd).With(failed)}, 0x8BE},
        {{Disk(0), Disk(kSmall)}, 0x8BB},
        {{Disk(4), Disk(kSsd)}, 0x8BA},
    };
    for (const auto& [offered, status] : cases) {
        EXPECT_EQ(Ask(8, offered), Ids{status}) << testing::PrintToString(offered);
    }
}

TEST_F(SpareCandidates, SizeIsThatOfTheLargestArrayInTheVirtualDisksSectors) {
    Boot(R"({"controllers": [{}, {"drives": [
        {"count": 2, "blockSize": 4096, "size": "4 GiB"}, {"count": 3, "blockSize": 4096, "size": "8 GiB"}],
        "virtualDisks": [{"level": "RAID10", "drives": 4}]}]})");
    // 0x200000 blocks of 4096 bytes are 0x200000000 bytes, so 0x1FFFFFFFF is one byte short. The
    // first array lies on 4 GiB disks and would let the short disk pass, so the bound must come
    // from the second.
    controller.Change([](Controller& model) { model.configuration.arrays[1].blocks = 0x200000; });
    const Set oneByteShort = Disk(4).With({{SSPROP_SIZE_U64, 0x1FFFFFFFFu}});
    EXPECT_EQ(Ask(32, {Disk(4)}, Drive(0)), Ids{4});
    EXPECT_EQ(Ask(32, {oneByteShort}, Drive(0)), Ids{0x8BB});
    // Losing this read is not an error: the bound becomes looser, and the disk refused a moment
    // ago is accepted.
    controller.Refuse(SL_GET_LD_INFO, MFI_STAT_DEVICE_NOT_FOUND);
    EXPECT_EQ(Ask(32, {oneByteShort}, Drive(0)), Ids{4});
}

// The demand follows the virtual disk that the spare would serve, so a spare for virtual disk 0
// may still be plain. A lack of encryption has no status of its own and ends in 0x8BE.
TEST_F(SpareCandidates, ASecuredVirtualDiskNeedsASelfEncryptingSpare) {
    ChangeDrive(
        1, [](LogicalDrive& drive) { drive.config.params.encryptionType = MR_LD_ENCRYPTION_FDE; });
    const std::vector disks{Disk(kPlain), Disk(kSed)};
    EXPECT_EQ(Ask(8, disks), Ids{kSed});
    EXPECT_EQ(Ask(8, {Disk(kPlain)}), Ids{0x8BE});
    EXPECT_EQ(Ask(32, disks, Drive(1)), Ids{kSed});
    EXPECT_EQ(Ask(32, disks, Drive(0)), (Ids{kPlain, kSed}));
}

// Either sign is enough for a global spare: the firmware lists securing among the allowed
// operations, or both members can encrypt. The operations are cleared before the second sign is
// tried, so that it stands alone.
TEST_F(SpareCandidates, OneThatCouldBeSecuredNeedsItOnlyOfAGlobalSpare) {
    const std::vector disks{Disk(kPlain), Disk(kSed)};
    ChangeDrive(1, [](LogicalDrive& drive) { drive.allowedOps = MR_LD_ALLOWED_OPS{.secure = 1}; });
    // The family mask in the stored controller decides how many bytes are asked for, 4 or 8, and
    // the answer must not depend on it.
    for (const auto& [family, size] : {std::pair{0u, 4u}, {0x200u, 8u}}) {
        rig.Plant(SS_OBJ_CONTROLLER,
                  rig.Controller(1).With({{SSPROP_CTRL_FAMILY_MASK_U32, family}}));
        EXPECT_EQ(Ask(8, disks), Ids{kSed});
        EXPECT_EQ(rig.Requests(MR_DCMD_LD_GET_ALLOWED_OPS).at(0).dataSize, size);
    }
    EXPECT_EQ(Ask(32, disks, Drive(1)), (Ids{kPlain, kSed}));

    ChangeDrive(1, [](LogicalDrive& drive) { drive.allowedOps = MR_LD_ALLOWED_OPS{}; });
    controller.Change([](Controller& model) {
        for (const u32 member : {2, 3}) FindDrive(model, member)->security.fdeCapable = 1;
    });
    EXPECT_EQ(Ask(8, disks), Ids{kSed});
}

TEST_F(SpareCandidates, ProtectionInformationBarsDisksThatSayTheyLackIt) {
    // Disk 7 reports that it lacks the capability and is barred. Disk 10 has the property taken
    // out, says nothing either way, and passes.
    const std::vector disks{Disk(kPlain), Disk(kSed).Without({SSPROP_PD_PI_CAPABLE_U32}),
                            Disk(kPiCapable)};
    // For a dedicated spare the flag in the virtual disk passed in is enough. A global query
    // passes no virtual disk, so there the firmware's model has to change.
    EXPECT_EQ(Ask(32, disks, Drive(0).With({{SSPROP_VD_PI_ENABLE_U32, 1}})),
              (Ids{kSed, kPiCapable}));
    ChangeDrive(1, [](LogicalDrive& drive) { drive.config.params.piType = 2; });
    EXPECT_EQ(Ask(8, disks), (Ids{kSed, kPiCapable}));
}

TEST_F(SpareCandidates, AFailedReadOrABadQueryIsAnsweredWithItsStatus) {
    // A refused configuration read is turned into 272, whereas the other two commands pass the
    // firmware's 45 through.
    const std::pair<SL_COMMAND, u32> reads[] = {
        {SL_READ_CONFIG, 272}, {SL_GET_LD_LIST, 45}, {SL_GET_CTRL_INFO, 45}};
    for (const auto& [command, status] : reads) {
        controller.Refuse(command, 45);
        EXPECT_EQ(Ask(8, All()), Ids{status});
        ClearInterference();
    }
    const Set disk = Disk(kPlain);
    // The sets and their count must both be there, and all disks and the virtual disk must name
    // the same controller. Target 256 is refused as well: cut to a byte it would be 0, which is an
    // existing virtual disk.
    const Block queries[] = {
        {.param0 = PointerTo(disk), .param8 = CommandSet(8)},
        {.param1 = 1, .param8 = CommandSet(8)},
        Query(8, {disk.Without({SSPROP_CONTROLLERNUM_U32})}, {}),
        Query(8, {disk, disk.With({{SSPROP_CONTROLLERNUM_U32, 0}})}, {}),
        Query(32, {disk}, Drive(0).With({{SSPROP_CONTROLLERNUM_U32, 0}})),
        Query(32, {disk}, Drive(0).With({{SSPROP_DEVICEID_U32, 256}})),
    };
    for (const Block& query : queries) EXPECT_EQ(Ask(query), Ids{2050}) << &query - queries;
}

TEST_F(SpareCandidates, ALackOfMemoryNeverShortensTheAnswer) {
    const std::vector disks{Disk(5), Disk(kPlain), Disk(kSsd)};
    const std::pair<Block, Ids> queries[] = {{Query(8, disks, {}), {kPlain}},
                                             {Query(68, disks, Drive(1)), {5, kPlain}}};
    for (const auto& [query, whole] : queries) {
        // Fails the first allocation, then the second, and so on, until a run ends without a fault
        // because nth has passed the last allocation. A fault may be absorbed, but then status 0
        // must come with the whole list; 272 comes with no results.
        for (u64 nth = 1, injected = 1; injected != 0; ++nth) {
            rig.Forget();
            ClearFaults();
            FailAllocation(nth);
            const u32 status = rig.Send(mokcmds::Get_HS_Configs, query);
            injected = FaultsInjected();
            EXPECT_THAT(status, testing::AnyOf(0u, 272u)) << nth;
            for (const Notification& sent : rig.Notifications()) {
                EXPECT_THAT(sent, Completion(status)) << nth;
                EXPECT_THAT(sent.Results(), SizeIs(status == 0 ? whole.size() : 0)) << nth;
            }
        }
    }
    ClearFaults();
}

}  // namespace
}  // namespace standin
