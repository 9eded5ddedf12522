/*
 * Checks how a group of disks is split into RAID10 spans of unequal size, a layout that the
 * firmware works out. LaidOut builds the group and calls LayOutSpans, which sends the first
 * mindrives disks of a free group, checks the reply, stores it in pSpanConfig and reorders the
 * group's disks to match. AlterLayout falsifies the reply on its way back. Without a sound reply
 * pSpanConfig stays empty.
 */
#include "sasmok/capabilities/uneven_spans.h"

#include <deque>
#include <numeric>

#include "sasmok/capabilities/disk_groups.h"
#include "tests/support/internals_test.h"

namespace standin {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Ids = std::vector<u32>;

constexpr u32 kFreeGroup = 0xFFFFFFFF;

// Disks 0 to 11 are free, and 12 to 17 are a RAID10 of three pairs.
constexpr char kMachine[] = R"({"controllers": [{
    "enclosures": [{"drives": [{"count": 9, "size": "1 TB"}, {"size": "500 GB"}, {"count": 8}]}],
    "virtualDisks": [{"level": "RAID10", "slots": [12, 13, 14, 15, 16, 17], "size": "90 GB"}]}]})";

Ids Sequence(u32 first, u32 count) {
    Ids ids(count);
    std::iota(ids.begin(), ids.end(), first);
    return ids;
}

Ids IdsOf(const std::vector<const SDOConfig*>& disks) {
    Ids ids;
    for (const SDOConfig* disk : disks) ids.push_back(*Set::Of(disk).U32(SSPROP_DEVICEID_U32));
    return ids;
}

class UnevenSpans : public InternalsTest {
  protected:
    UnevenSpans() { Boot(kMachine); }

    sasmok::_DISKGROUP LaidOut(const Ids& ids, u32 mindrives, u32 groupId = kFreeGroup) {
        sasmok::_DISKGROUP group{.id = groupId};
        for (const u32 id : ids) group.arraydisklist.push_back(sets_.emplace_back(rig.Disk(0, id)));
        // Reading the disks comes first, so that the requests left to inspect are those of the
        // layout alone.
        rig.Forget();
        sasmok::LayOutSpans(&group, HostSet(rig.Controller(0)), mindrives);
        return group;
    }

    void AlterLayout(const std::function<void(MR_CONFIG_SPAN&)>& alter) {
        // Drops the previous alteration, so that each case starts from the firmware's true reply.
        ClearInterference();
        rig.controller(0).Alter(MR_DCMD_LD_GET_SPAN_LIST,
                                [alter](Reply& reply) { alter(reply.As<MR_CONFIG_SPAN>()); });
    }

  private:
    // Owns the sets that the groups point to. A deque does not move its elements when it grows at
    // the end, so earlier groups stay usable while later ones are built.
    std::deque<HostSet> sets_;
};

TEST_F(UnevenSpans, TheFirstDisksOfAFreeGroupAreLaidOut) {
    const sasmok::_DISKGROUP group = LaidOut(Sequence(0, 12), 10);

    std::vector<u8> sent = {46, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0,
                            0,  0, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0,  9};
    sent.resize(538);
    ASSERT_THAT(rig.Requests(), ElementsAre(Request(MR_DCMD_LD_GET_SPAN_LIST)));
    EXPECT_EQ(rig.Requests()[0].sent, sent);

    ASSERT_TRUE(group.pSpanConfig);
    const sasmok::_SPANCONFIG& layout = *group.pSpanConfig;
    EXPECT_EQ(layout.spanCount, 2U);
    EXPECT_THAT(layout.pdCountPerSpan, ElementsAre(4, 6, 0, 0, 0, 0, 0, 0));
    // The ten disks sent are paired across their halves, 0 with 5, 1 with 6 and so on. Disks 10
    // and 11 were not sent and follow at the end.
    EXPECT_THAT(IdsOf(group.arraydisklist), ElementsAre(0, 5, 1, 6, 2, 7, 3, 8, 4, 9, 10, 11));
    // Both disks of a pair share an id. The first span uses 1 and 2, then 3 is passed over, and
    // the second span starts at 4.
    EXPECT_THAT(sasmok::PrepareMirrorIdSet(layout), ElementsAre(1, 1, 2, 2, 4, 4, 5, 5, 6, 6));
    // There are 2 + 3 = 5 pairs, and each counts with the size of disk 9, the smallest, although
    // the first span has only larger disks.
    EXPECT_EQ(sasmok::calcMaxFreeSizeFromSpanConfig(layout, SSPROP_SIZE_U64),
              5 * *rig.Disk(0, 9).U64(SSPROP_SIZE_U64));
}

TEST_F(UnevenSpans, AnExistingArrayIsLaidOutWholeOrNotAtAll) {
    // The members come shuffled and go out in the layout's order. All six are laid out although
    // mindrives is 4, and a reply cut to two of the three spans is rejected.
    const Ids members = {17, 12, 14, 13, 16, 15};
    const sasmok::_DISKGROUP group = LaidOut(members, 4, 0);
    ASSERT_TRUE(group.pSpanConfig);
    EXPECT_THAT(group.pSpanConfig->pdCountPerSpan, ElementsAre(2, 2, 2, 0, 0, 0, 0, 0));
    EXPECT_EQ(IdsOf(group.arraydisklist), Sequence(12, 6));

    AlterLayout([](MR_CONFIG_SPAN& list) { list.spanCount = 2; });
    EXPECT_FALSE(LaidOut(members, 4, 0).pSpanConfig);
}

TEST_F(UnevenSpans, DisksThatTheLayoutLeavesOutStayInTheGroup) {
    // Disk 6 is beyond the six asked for, and the shortened span leaves out more, yet all seven
    // ids must come back.
    AlterLayout([](MR_CONFIG_SPAN& list) { list.pdPerSpan[1] = 2; });
    EXPECT_THAT(IdsOf(LaidOut(Sequence(0, 7), 6).arraydisklist), ElementsAre(0, 3, 1, 4, 2, 5, 6));
}

TEST_F(UnevenSpans, AnUnsoundReplyIsNoLayout) {
    // The counts hold at most eight spans. Four disks are sent, 0 to 3, so id 4 in the reply is
    // foreign to the request although the group has that disk. Each rejection must also leave the
    // group in its old order.
    const std::pair<const char*, void (*)(MR_CONFIG_SPAN&)> cases[] = {
        {"no spans", [](MR_CONFIG_SPAN& list) { list.spanCount = 0; }},
        {"nine spans", [](MR_CONFIG_SPAN& list) { list.spanCount = 9; }},
        {"more disks than sent", [](MR_CONFIG_SPAN& list) { list.pdPerSpan[1] = 255; }},
        {"a disk not sent", [](MR_CONFIG_SPAN& list) { list.pdDeviceList.deviceId[3] = 4; }},
        {"a disk twice", [](MR_CONFIG_SPAN& list) { list.pdDeviceList.deviceId[3] = 0; }},
    };
    for (const auto& [about, alter] : cases) {
        AlterLayout(alter);
        const sasmok::_DISKGROUP group = LaidOut(Sequence(0, 6), 4);
        EXPECT_FALSE(group.pSpanConfig) << about;
        EXPECT_EQ(IdsOf(group.arraydisklist), Sequence(0, 6)) << about;
    }
}

TEST_F(UnevenSpans, TooFewOrUnnamedDisksAreNotSent) {
    for (const Ids& ids : {Ids{0, 1, 2}, Ids{0, 1, 2, 99}}) {
        EXPECT_FALSE(LaidOut(ids, 4).pSpanConfig);
        EXPECT_THAT(rig.Requests(), IsEmpty());
    }
}

TEST_F(UnevenSpans, ARefusalIsNoLayout) {
    // These do reach the firmware, which does the refusing: an odd number of disks, one disk named
    // twice, and disk 12, which is already in an array.
    const std::pair<Ids, u32> cases[] = {
        {Sequence(0, 5), MFI_STAT_INVALID_PARAMETER},
        {{0, 1, 2, 2}, MFI_STAT_INVALID_PARAMETER},
        {{0, 1, 2, 12}, MFI_STAT_WRONG_STATE},
    };
    for (const auto& [ids, status] : cases) {
        EXPECT_FALSE(LaidOut(ids, ids.size()).pSpanConfig);
        EXPECT_EQ(rig.Requests().at(0).status, status);
    }
}

TEST_F(UnevenSpans, TheFirmwareOpensASpanForEvery32Disks) {
    Boot(R"({"controllers": [{"enclosures": [{"deviceId": 200, "slots": 70,
                                              "drives": [{"count": 70}]}]}]})");
    const sasmok::_DISKGROUP group = LaidOut(Sequence(0, 70), 70);
    ASSERT_TRUE(group.pSpanConfig);
    // 70 disks need three spans at 32 each. Their 35 pairs split into 11, 12 and 12, with the
    // smaller span first, just as five pairs split into 2 and 3.
    EXPECT_THAT(group.pSpanConfig->pdCountPerSpan, ElementsAre(22, 24, 24, 0, 0, 0, 0, 0));
}

}  // namespace
}  // namespace standin
