/*
 * Checks the layer that sends commands to the storage libraries: how an id picks a library, how
 * reply buffers are sized and retried, and how the lists in a reply are cut to what it can hold.
 * The fixture starts the plug-in on a small mirrored machine and forgets the requests of the
 * start, so a test sees only its own. Refusals and altered replies are armed before the call they
 * should meet. Reply objects and records are often used again after a success, to show that a
 * failure empties them.
 */
#include "sasmok/core/common_requests.h"
#include "sasmok/core/replies.h"
#include "tests/support/internals_test.h"

namespace standin {
namespace {

using testing::ElementsAre;
using testing::Field;
using testing::IsEmpty;
using testing::SizeIs;

constexpr u32 kId = 1;

// Logical drive 3 mirrors disks 0x105 and 6, and disk 7 is their spare.
Controller Mirror(bool extendedOperations) {
    // Array ref 9 ties the parts together: the drive's span and the spare both refer to it.
    Controller controller(Library::Storelib, kId);
    controller.info.adapterOperations2.supportExtLDAllowedOps = extendedOperations;
    // 0x105 does not fit into one byte. Cut to 8 bits it would be 5, an id that the sequence
    // number test expects to be unknown.
    controller.drives = {{.deviceId = 0x105, .seqNum = 40, .slot = 0, .state = MR_PD_STATE_ONLINE},
                         {.deviceId = 6, .slot = 1, .state = MR_PD_STATE_ONLINE},
                         {.deviceId = 7, .slot = 2, .state = MR_PD_STATE_HOT_SPARE}};
    LogicalDrive drive{.osDevice = OsDevice{.name = "sdc"}, .allowedOps = {{.secure = 1}}};
    drive.config = {.properties = {.ldRef = {.targetId = 3, .seqNum = 50}},
                    .params = {.PRL = MR_PRL_RAID1, .numDrives = 2, .spanDepth = 1},
                    .span = {{.numBlocks = 1000, .arrayRef = 9}}};
    controller.configuration = {.arrays = {{.ref = 9, .blocks = 1000, .members = {0x105, 6}}},
                                .logicalDrives = {drive},
                                .spares = {{.deviceId = 7, .arrays = {9}}}};
    return controller;
}

class Requests : public InternalsTest {
  protected:
    Requests() { Start(Mirror(false)); }

    // A test may call this again to replace the machine from the constructor, as those for the
    // extended list do.
    void Start(const Controller& controller) {
        Initialize(Machine{.controllers = {controller}});
        rig.Forget();
    }

    // Sizes in the order of sending, with one entry for each repeated attempt.
    std::vector<u32> SizesSent() const {
        std::vector<u32> sizes;
        for (const RecordedRequest& request : rig.Requests()) sizes.push_back(request.dataSize);
        return sizes;
    }

    sasmok::Reply<MR_PD_LIST> disks;
    sasmok::Reply<MR_CONFIG_DATA> config;
    sasmok::Reply<MR_LD_ALLOWED_OPS_LIST_EXT> operations;
};

// Each library lists controller 2 under each top byte that it answers for.
TEST_F(Requests, TheTopByteOfTheIdPicksTheLibraryAndAnIdThatNoneListedReachesNone) {
    using enum Library;
    // The index is the top byte of the id. Several bytes may share a library: 1, 3 and 6 all lead
    // to StorelibIr.
    const Library byTopByte[] = {Storelib,    StorelibIr, StorelibIr2, StorelibIr,
                                 StorelibIr3, StorelibIt, StorelibIr};
    Machine machine;
    for (u32 top = 0; top < std::size(byTopByte); ++top) {
        Controller controller(byTopByte[top]);
        // The shift binds tighter than the or, so top byte 4 gives 0x04000002.
        controller.id = top << 24 | 2;
        machine.controllers.push_back(controller);
    }
    Initialize(machine);
    rig.Forget();
    for (u32 top = 0; top < std::size(byTopByte); ++top) {
        SCOPED_TRACE(top);
        sasmok::ClearEventLog(top << 24 | 2);
        EXPECT_THAT(TakeRequests(), ElementsAre(Field(&RecordedRequest::library, byTopByte[top])));
        // Id 3 has a known top byte but was listed by no library, so the call fails before
        // anything is sent.
        EXPECT_EQ(sasmok::ClearEventLog(top << 24 | 3), 2183u);
        EXPECT_THAT(TakeRequests(), IsEmpty());
    }
}

TEST_F(Requests, OnlyTwoSystemCommandsAreRouted) {
    for (u8 number = 0; number <= 12; ++number) {
        // Any request would be refused once with 77, so that status proves that the library was
        // reached, and 0xFFFFFFFF that it was not.
        Refuse({}, 77, 1);
        const bool routed = number == 1 || number == 8;
        // The plus turns the u8 into an int, which prints as a number and not as a character.
        EXPECT_EQ(sasmok::Request(kId, {0, number}).Send(), routed ? 77 : 0xFFFFFFFF) << +number;
        EXPECT_THAT(TakeRequests(), SizeIs(routed));
        // A command that was not routed leaves its refusal unused, and it must not linger into the
        // next round.
        ClearInterference();
    }
    sasmok::Request(kId, {9, 4}).Send();
    EXPECT_THAT(rig.Requests(), SizeIs(1)) << "an unknown type is the library's to refuse";
}

TEST_F(Requests, TheReplyBufferGrowsUntilTheAnswerFits) {
    // Two refusals for lack of space mean three attempts. The buffer grows by its first size each
    // time, 245760, 491520, 737280, and does not double.
    Refuse(SL_GET_PD_LIST, 0x800C, 2);
    EXPECT_EQ(sasmok::GetPDList(kId, &disks), 0u);
    EXPECT_THAT(SizesSent(), ElementsAre(245760, 491520, 737280));
    EXPECT_THAT(Devices(disks), SizeIs(3));
}

TEST_F(Requests, OnlyReplyBufferCommandsAreRepeatedAndNotForEver) {
    // The number is how often the command is sent in all: 16 attempts for those that get a reply
    // buffer, and a single one for the last two.
    const std::pair<SL_COMMAND, size_t> attempts[] = {{{1, 4}, 16}, {{1, 6}, 16}, {{1, 13}, 16},
                                                      {{4, 0}, 16}, {{4, 4}, 16}, {{4, 5}, 16},
                                                      {{1, 0}, 1},  {{3, 13}, 1}};
    Refuse({}, 0x800C);
    for (const auto& [command, count] : attempts) {
        SL_LIB_CMD_PARAM_T record{.cmdType = command.cmdType, .cmd = command.cmd, .ctrlId = kId};
        EXPECT_EQ(sasmok::CallStorelib(&record), 0x800Cu);
        // After giving up, the record must not keep a pointer to the reply buffer.
        EXPECT_EQ(record.pData, nullptr);
        EXPECT_THAT(TakeRequests(), SizeIs(count));
    }
}

TEST_F(Requests, AFailureLeavesNoReply) {
    // The buffer is allocated before sending, so this failure means that the library hears
    // nothing.
    FailCall(HostCall::AllocMem, 1);
    EXPECT_EQ(sasmok::GetPDList(kId, &disks), 272u);
    EXPECT_THAT(rig.Requests(), IsEmpty());
    Refuse(SL_GET_PD_LIST, 3);
    EXPECT_EQ(sasmok::GetPDList(kId, &disks), 3u);
    EXPECT_THAT(Devices(disks), IsEmpty());

    AlterReply(SL_GET_CTRL_LIST, [](Reply& reply) { reply.status = 3; });
    // Declared without an initialiser, so the empty list below depends on the failing call having
    // cleared it.
    SL_CTRL_LIST_T list;
    EXPECT_EQ(sasmok::GetControllerList(Library::Storelib, &list), 3u);
    EXPECT_THAT(sasmok::ControllerIds(list), IsEmpty());
}

TEST_F(Requests, ClearingTheLogTellsAMissingControllerFromARefusal) {
    EXPECT_EQ(sasmok::ClearEventLog(kId), 0u);
    EXPECT_EQ(sasmok::ClearEventLog(kId + 1), 2183u);
    Refuse(SL_CLEAR_EVENTS, 3);
    // The library's own code 3 is not passed on; callers see 2050 for a refusal and 2183 for a
    // controller that is not listed.
    EXPECT_EQ(sasmok::ClearEventLog(kId), 2050u);
}

TEST_F(Requests, SequenceNumbersAreZeroAfterAFailure) {
    u32 disk = 0;
    u32 drive = 0;
    EXPECT_EQ(sasmok::GetPDSequenceNumber(0x105, kId, &disk), 0u);
    EXPECT_EQ(sasmok::GetLDSequenceNumber(3, kId, &drive), 0u);
    EXPECT_EQ(std::pair(disk, drive), std::pair(40u, 50u));
    // Both variables still hold 40 and 50 here, so the zeros below show that a failed call
    // overwrites its output.
    EXPECT_EQ(sasmok::GetPDSequenceNumber(5, kId, &disk), 12u);
    EXPECT_EQ(sasmok::GetLDSequenceNumber(4, kId, &drive), 12u);
    EXPECT_EQ(std::pair(disk, drive), std::pair(0u, 0u));
}

TEST_F(Requests, WithoutARecordNothingIsSent) {
    EXPECT_EQ(sasmok::GetPDInfo(6, kId, nullptr), 0xFFFFFFFF);
    // The two name maps return 0 for a null record, so their status does not tell that nothing was
    // read.
    EXPECT_EQ(sasmok::GetVdidOsnameMap(kId, nullptr), 0u);
    EXPECT_EQ(sasmok::GetepdptidOsnameMap(kId, nullptr), 0u);
    EXPECT_FALSE(sasmok::GetVDAllowedOps(kId, nullptr));
    EXPECT_THAT(rig.Requests(), IsEmpty());
}

TEST_F(Requests, ALogicalDriveIsReadByItsTargetId) {
    sasmok::Reply<MR_LD_LIST> list;
    ASSERT_EQ(sasmok::GetLDList(kId, &list), 0u);
    ASSERT_THAT(Drives(list), SizeIs(1));
    const u8 targetId = Drives(list)[0].ref.targetId;

    MR_LD_INFO info;
    EXPECT_EQ(sasmok::GetLDInfo(kId, targetId, &info), 0u);
    EXPECT_THAT(sasmok::Spans(info.ldConfig), ElementsAre(Field(&MR_SPAN::arrayRef, 9)));
    SL_PD_IN_LD_T members;
    EXPECT_EQ(sasmok::GetPDsInLD(kId, targetId, &members), 0u);
    EXPECT_THAT(sasmok::Members(members), ElementsAre(0x105, 6));

    SL_DRIVE_DISTRIBUTION_T names;
    EXPECT_EQ(sasmok::GetVdidOsnameMap(kId, &names), 0u);
    EXPECT_THAT(sasmok::MappedDevices(names), ElementsAre(Field(&SL_OS_DEVICE_T::ldNumber, 3)));
    // Uses the record that the call before had filled; its entry must be gone after the failure.
    EXPECT_EQ(sasmok::GetepdptidOsnameMap(kId, &names), 0x8019u);
    EXPECT_THAT(sasmok::MappedDevices(names), IsEmpty());
}

TEST_F(Requests, AllowedOperationsInEitherSize) {
    MR_LD_ALLOWED_OPS plain;
    MR_LD_ALLOWED_OPS_EXT extended;
    SL_ALL_LDS_ALLOWED_OPER_T all;
    EXPECT_EQ(sasmok::GetLdAllowedOperation(kId, 3, &plain), 0u);
    EXPECT_EQ(sasmok::GetLdAllowedOperationExt(kId, 3, &extended), 0u);
    EXPECT_TRUE(sasmok::GetVDAllowedOps(kId, &all));
    EXPECT_THAT(SizesSent(), ElementsAre(4, 8, 2052));
    EXPECT_TRUE(plain.secure && extended.allowedOps.secure);
    EXPECT_THAT(sasmok::AllowedOps(all), ElementsAre(Field(&SL_LD_ALLOWED_OPER_T::targetId, 3)));

    // Drive 4 does not exist. The record still had `secure` set from drive 3, and the failed call
    // must clear it.
    EXPECT_EQ(sasmok::GetLdAllowedOperation(kId, 4, &plain), 12u);
    EXPECT_FALSE(plain.secure);
    EXPECT_FALSE(sasmok::GetVDAllowedOps(kId + 1, &all));
}

TEST_F(Requests, TheExtendedListIsMeasuredAndThenRead) {
    Start(Mirror(true));
    // Skip 0 hits the first step, which measures the list, and skip 1 the second, which reads it.
    // Each step is failed once by its allocation and once by its request.
    for (const u32 skip : {0, 1}) {
        FailCall(HostCall::AllocMem, 1, skip);
        EXPECT_FALSE(GetVDAllowedOpsExt(kId, &operations));
        FailNthRequest(skip + 1);
        EXPECT_FALSE(GetVDAllowedOpsExt(kId, &operations));
    }
    EXPECT_FALSE(operations);

    rig.Forget();
    EXPECT_TRUE(GetVDAllowedOpsExt(kId, &operations));
    // The first request has room for one entry, 24 bytes. Each further entry takes 8, so four need
    // 24 + 3 * 8 = 48.
    EXPECT_THAT(SizesSent(), ElementsAre(24, 48));
    ASSERT_THAT(AllowedOps(operations), SizeIs(4));
    // The list is indexed by target id, which is why the only drive, number 3, needs four entries.
    EXPECT_TRUE(AllowedOps(operations)[3].allowedOps.secure);
}

TEST_F(Requests, TheExtendedListsOwnFiguresAreNotTrusted) {
    // A count of 0 saves the second request. A huge count is cut to the 4 entries that 48 bytes
    // hold, a size of 2 is raised to 24 with room for 1, and a huge size is cut to 65536, where
    // the count of 4 decides.
    const struct {
        MR_LD_ALLOWED_OPS_LIST_EXT head;
        std::vector<u32> sizes;
        size_t entries;
    } cases[] = {
        {{.size = 48, .count = 0}, {24}, 0},
        {{.size = 48, .count = 0xFFFFFFFF}, {24, 48}, 4},
        {{.size = 2, .count = 4}, {24, 24}, 1},
        {{.size = 0xFFFFFFFF, .count = 4}, {24, 65536}, 4},
    };
    for (const auto& each : cases) {
        Start(Mirror(true));
        AlterReply(SL_GET_ALL_LDS_ALLOWED_OPERATION,
                   [&](Reply& reply) { reply.As<MR_LD_ALLOWED_OPS_LIST_EXT>() = each.head; });
        EXPECT_TRUE(GetVDAllowedOpsExt(kId, &operations));
        EXPECT_EQ(SizesSent(), each.sizes);
        EXPECT_THAT(AllowedOps(operations), SizeIs(each.entries));
        // Emptied so that the next case cannot pass on the entries of this one.
        operations = {};
    }
}

TEST_F(Requests, AConfigurationFallsIntoArraysDrivesAndSpares) {
    ASSERT_EQ(ReadConfig(kId, &config), 0u);
    ASSERT_THAT(Arrays(config), SizeIs(1));
    ASSERT_THAT(sasmok::Members(Arrays(config)[0]), SizeIs(2));
    // The second member, since members keep the order in which the array names them.
    EXPECT_EQ(sasmok::Members(Arrays(config)[0])[1].ref.deviceId, 6);
    ASSERT_THAT(LogicalDrives(config), SizeIs(1));
    EXPECT_EQ(LogicalDrives(config)[0].properties.ldRef.targetId, 3);
    ASSERT_THAT(Spares(config), SizeIs(1));
    EXPECT_EQ(Spares(config)[0].ref.deviceId, 7);
    EXPECT_THAT(sasmok::ArrayRefs(Spares(config)[0]), ElementsAre(9));
}

TEST_F(Requests, AConfigurationsListsStayInsideTheReply) {
    using Counts = std::array<size_t, 3>;  // arrays, logical drives, spares
    // In 616 bytes at most two arrays of 288 fit, so a count of 0xFFFF becomes 2 and leaves no
    // room for the other lists. One byte less, 615, costs the spare, which comes last. A size of 0
    // sets no limit. In the last case 853 arrays take 245664 bytes, and one more would pass the
    // 245760 of a first reply buffer.
    const std::pair<MR_CONFIG_DATA, Counts> cases[] = {
        {{616, 0xFFFF, 288, 1, 256, 1}, {2, 0, 0}},
        {{616, 1, 288, 0xFFFF, 256, 1}, {1, 1, 0}},
        {{616, 1, 288, 1, 256, 0xFFFF}, {1, 1, 1}},
        {{615, 1, 288, 1, 256, 1}, {1, 1, 0}},
        {{616, 1, 287, 1, 256, 1}, {1, 1, 0}},  // the spare would be misaligned
        {{0, 1, 288, 1, 256, 1}, {1, 1, 1}},
        {{0xFFFFFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, {853, 0, 0}},
    };
    for (const auto& each : cases) {
        // Drops the alteration of the case before, so that only one is in force.
        ClearInterference();
        AlterReply(SL_READ_CONFIG, [&](Reply& reply) { reply.As<MR_CONFIG_DATA>() = each.first; });
        ASSERT_EQ(ReadConfig(kId, &config), 0u);
        EXPECT_EQ(
            (Counts{Arrays(config).size(), LogicalDrives(config).size(), Spares(config).size()}),
            each.second);
    }
}

TEST_F(Requests, AnInflatedCountInventsNoDevices) {
    // Only the count is changed; the rest of the reply still describes three disks, and that must
    // decide.
    AlterReply(SL_GET_PD_LIST, [](Reply& reply) { reply.As<MR_PD_LIST>().count = 0xFFFFFFFF; });
    ASSERT_EQ(sasmok::GetPDList(kId, &disks), 0u);
    EXPECT_THAT(Devices(disks), SizeIs(3));
}

// Sets every bit, so each unsigned count in the record has its largest value. The memset requires
// a trivially copyable Record.
template <class Record>
Record AllOnes() {
    Record record;
    std::memset(&record, 0xFF, sizeof record);
    return record;
}

TEST_F(Requests, EveryOtherCountEndsWithItsArray) {
    // The expected figures are the capacities of the arrays inside the records: with every count
    // at its largest, only the array's own length can end the list.
    EXPECT_EQ(sasmok::ControllerIds(AllOnes<SL_CTRL_LIST_T>()).size(), 64u);
    EXPECT_EQ(sasmok::Spans(AllOnes<MR_LD_CONFIG>()).size(), 8u);
    EXPECT_EQ(sasmok::ArrayRefs(AllOnes<MR_SPARE>()).size(), 16u);
    EXPECT_EQ(sasmok::Members(AllOnes<MR_ARRAY>()).size(), 32u);
    EXPECT_EQ(sasmok::Members(AllOnes<SL_PD_IN_LD_T>()).size(), 256u);
    EXPECT_EQ(sasmok::MappedDevices(AllOnes<SL_DRIVE_DISTRIBUTION_T>()).size(), 300u);
    EXPECT_EQ(sasmok::AllowedOps(AllOnes<SL_ALL_LDS_ALLOWED_OPER_T>()).size(), 256u);

    // This list comes in a reply buffer and not as a plain record, so the ones are written into
    // the library's answer.
    AlterReply(SL_GET_LD_LIST,
               [](Reply& reply) { reply.As<MR_LD_LIST>() = AllOnes<MR_LD_LIST>(); });
    sasmok::Reply<MR_LD_LIST> list;
    ASSERT_EQ(sasmok::GetLDList(kId, &list), 0u);
    EXPECT_EQ(Drives(list).size(), 256u);
}

}  // namespace
}  // namespace standin
