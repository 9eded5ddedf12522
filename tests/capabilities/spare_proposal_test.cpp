/*
 * Checks which disks are proposed as spares for a planned layout, and the rules on mixing kinds of
 * disks. Propose puts the members into a Result, hands it to getPredictiveHotspares with the
 * controller and the layout's parameters, and reads the spares from the same Result. The candidate
 * disks are not passed in, so a test that needs a different one plants it in the store.
 */
#include "sasmok/capabilities/spare_proposal.h"

#include "sasmok/capabilities/spare_rules.h"
#include "sasmok/sasmok.h"
#include "tests/support/internals_test.h"

namespace standin {
namespace {

using Ids = std::vector<u32>;

TEST(SpareKinds, WhatEachMixingCapabilityAllows) {
    constexpr sasmok::MemberKinds kSasHdd{8, 1, 512};
    constexpr sasmok::MemberKinds kSasSsd{8, 2, 512};
    struct Case {
        sasmok::MemberKinds members, spare;
        std::string existing, planned;  // the capabilities under which it suits
    };
    // Each digit is a capability number. 4 is in no string, so it allows nothing, not even a spare
    // equal to the members. The last row is where the two functions part: under 1, a 4096-byte SSD
    // suits an existing virtual disk of 512-byte SSDs but not a planned one.
    const Case cases[] = {
        {kSasHdd, kSasHdd, "0123", "0123"}, {kSasHdd, kSasSsd, "23", "23"},
        {kSasSsd, kSasHdd, "23", "23"},     {kSasHdd, {7, 1, 512}, "3", "3"},
        {kSasHdd, {8, 1, 4096}, "3", "3"},  {kSasSsd, {7, 2, 512}, "13", "13"},
        {kSasSsd, {8, 2, 4096}, "13", "3"},
    };
    for (const Case& c : cases) {
        std::string existing, planned;
        for (u32 number = 0; number <= 4; ++number) {
            const auto mix = static_cast<sasmok::PDMixCapability>(number);
            if (SuitsVirtualDisk(mix, c.members, c.spare)) existing += std::to_string(number);
            if (SuitsLayout(mix, c.members, c.spare)) planned += std::to_string(number);
        }
        EXPECT_EQ(existing, c.existing) << &c - cases;
        EXPECT_EQ(planned, c.planned) << &c - cases;
    }
}

// Disks 0 to 3 are members of two virtual disks, and 4 is the second one's spare.
constexpr char kMachine[] = R"({"controllers": [{"drives": [{"deviceId": 20}]}, {
    "flags": {"allowSSDMixInLD": false, "allowMixSSDHDDInLD": false},
    "enclosures": [{"drives": [
        {"count": 5}, {"size": "900 GB"}, {},
        {"security": {"fdeCapable": true}}, {"piEligible": true},
        {"size": "300 GB"}, {"media": "ssd"}, {"state": "spare"}, {"predictedFailures": 1},
        {"foreign": true}, {"state": "bad"}]}],
    "virtualDisks": [{"level": "RAID1", "slots": [0, 1], "size": "1 GB"},
                     {"level": "RAID1", "slots": [2, 3], "size": "1 GB", "spares": [4]}]}]})";

class SpareProposal : public InternalsTest {
  protected:
    SpareProposal() { EXPECT_EQ(Boot(kMachine), 0u); }

    sasmok::Result LayoutOf(const Ids& members) const {
        // Keeps an armed fault from hitting the setup. The pause ends on return, so the proposal
        // itself meets the fault.
        const FaultsPaused paused;
        sasmok::Result result;
        // release() gives up the set, and the result owns it from here on.
        for (const u32 id : members) result.disks.emplace_back(HostSet(rig.Disk(1, id)).release());
        return result;
    }

    // The spares are read after the store's list has gone.
    Ids Propose(const Ids& members, const Set& params = {}) const {
        sasmok::Result result = LayoutOf(members);
        sasmok::getPredictiveHotspares(HostSet(rig.Controller(1)), HostSet(params), &result);
        Ids ids;
        for (const sasmok::OwnedSet& spare : result.spares) {
            ids.push_back(*Set::Of(spare.get()).U32(SSPROP_DEVICEID_U32));
        }
        return ids;
    }

    void ChangeStored(u32 deviceId, const Set& changes) {
        rig.Plant(SS_OBJ_ARRAY_DISK, rig.Disk(1, deviceId).With(changes));
    }
};

// Of the disks outside the virtual disks and the layout, 9 is too small, 10 is an SSD, 11 is a
// spare, 12 predicts a failure, 13 is foreign and 14 is bad, which leaves 7 and 8. Disk 5 alone
// asks for 900 GB, which no other disk has.
TEST_F(SpareProposal, EveryFreeDiskOfTheRightKindAndSizeIsProposed) {
    EXPECT_EQ(Propose({5, 6}), (Ids{7, 8}));
    EXPECT_EQ(Propose({5}), Ids{});
    EXPECT_EQ(Propose({5, 6}, {{SSPROP_SECURE_FLAG_U32, 1}}), Ids{7});
    EXPECT_EQ(Propose({5, 6}, {{SSPROP_VD_PI_ENABLE_U32, 1}}), Ids{8});

    ChangeStored(7, {{SSPROP_STATUS_U32, 3}});
    EXPECT_EQ(Propose({5, 6}), Ids{8});
    ChangeStored(7, {{SSPROP_ATTRIBUTES_MASK_U32, 0x1000}});
    EXPECT_EQ(Propose({5, 6}), (Ids{7, 8}));
}

TEST_F(SpareProposal, AnArrayThatHasADedicatedSpareGetsNoMore) {
    EXPECT_EQ(Propose({0, 1}), (Ids{5, 6, 7, 8}));
    EXPECT_EQ(Propose({2, 3}), Ids{});
}

// Members, spares and a disk that predicts its failure are proposed here, and disks 2 and 3 get
// spares although 4 already serves them. Disks 9 and 10 still drop out for size and media, and the
// foreign disk 13 needs the parameter.
TEST_F(SpareProposal, TebModeLeavesOutOnlyFailedAndForeignDisks) {
    sasmok::cache->teb = 1;
    EXPECT_EQ(Propose({2, 3}), (Ids{0, 1, 4, 5, 6, 7, 8, 11, 12}));
    EXPECT_EQ(Propose({2, 3}, {{SSPROP_TEB_PARAMETER_U32, 1}}),
              (Ids{0, 1, 4, 5, 6, 7, 8, 11, 12, 13}));
}

TEST_F(SpareProposal, AnyFailureProposesNothing) {
    // Moves the fault one allocation further each round until none is hit. A fault must leave no
    // spares at all, never a part of the list. The second layout expects nothing either way, but
    // takes the failures through the case of an existing dedicated spare.
    for (const auto& [members, whole] : {std::pair<Ids, Ids>{{0, 1}, {5, 6, 7, 8}}, {{2, 3}, {}}}) {
        for (u64 nth = 1, injected = 1; injected != 0; ++nth) {
            ClearFaults();
            FailAllocation(nth);
            const Ids proposed = Propose(members);
            injected = FaultsInjected();
            EXPECT_EQ(proposed, injected ? Ids{} : whole) << nth;
        }
    }
    ClearFaults();
    rig.controller(1).Refuse(SL_GET_CTRL_INFO, MFI_STAT_INVALID_CMD);
    EXPECT_EQ(Propose({5, 6}), Ids{});
}

}  // namespace
}  // namespace standin
