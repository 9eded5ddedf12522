#include "platform/host/disk_masks.h"
#include "tests/support/plugin_test.h"

namespace standin {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Ids = std::vector<u32>;

constexpr u64 kMiB = 1 << 20;

// A hard disk, two SAS and two SATA solid-state disks, and a mirror of two more.
constexpr char kMachine[] = R"({"controllers": [{
    "limits": {"maxConfigurableSSCSize": 512},
    "enclosures": [{"drives": [
        {},
        {"count": 2, "media": "ssd", "size": "400 GB"},
        {"count": 2, "media": "ssd", "size": "200 GB", "interface": "sata"},
        {"count": 2, "media": "ssd", "size": "800 GB"}]}],
    "virtualDisks": [{"level": "RAID1", "slots": [5, 6], "size": "700 GB"}]}]})";

const Set kWideWindow{{SSPROP_MIN_OS_DRIVE_SIZE_U64, 1},
                      {SSPROP_MAX_OS_DRIVE_SIZE_U64, 9000 * GIGABYTE}};

class CacheQuery : public PluginTest {
  protected:
    CacheQuery() {
        Boot(kMachine);
        controller = rig.Controller(0);
    }

    std::vector<Set> Disks(const Ids& ids) const {
        std::vector<Set> disks;
        for (const u32 id : ids) disks.push_back(rig.Disk(0, id));
        return disks;
    }

    u32 Ask(const std::vector<Set>& disks, const Set& parameters = {}) {
        rig.Forget();
        const u32 count = disks.size();
        return rig.Send(mokcmds::Get_EC_Configs, {disks, count, parameters, controller});
    }

    // Empty when no cache is possible.
    Set Offer(const std::vector<Set>& disks, const Set& parameters = {}) {
        EXPECT_EQ(Ask(disks, parameters), 0U);
        EXPECT_EQ(rig.UnreturnedCommandSets(), 0U);
        const Notification answer = rig.Notifications().at(0);
        EXPECT_EQ(answer.status, 0U);
        EXPECT_EQ(answer.Results().size(), answer.payload ? 1U : 0U);
        return answer.payload.Nested(SSPROP_RESULT_LIST_SDO);
    }

    static Ids IdsIn(const Set& offer) {
        Ids ids;
        for (const Set& disk : offer.Sets(SSPROP_DISK_LIST)) {
            ids.push_back(*disk.U32(SSPROP_DEVICEID_U32));
        }
        return ids;
    }

    Set controller;
};

TEST_F(CacheQuery, OneDiskOfTheLastEqualGroupIsOffered) {
    const Set offer = Offer(Disks({0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(offer.Without({SSPROP_DISK_LIST}), (Set{{SSPROP_SIZE_U64, 512 * kMiB},
                                                      {SSPROP_MIN_SIZE_U64, kMiB},
                                                      {SSPROP_RAIDLEVEL_U32, 2},
                                                      {SSPROP_PROTOCOL_MASK_U32, 0x180},
                                                      {SSPROP_MEDIA_MASK_U32, 2}}));
    EXPECT_THAT(IdsIn(offer), ElementsAre(3));
}

TEST_F(CacheQuery, TheRequestNarrowsTheChoice) {
    const struct {
        const char* about;
        Set parameters;
        Ids chosen;
    } cases[] = {
        {"the largest", {}, {1}},
        {"two disks", {{SSPROP_MIN_DRIVES_U32, 2}}, {1, 2}},
        {"members do not count", {{SSPROP_MIN_DRIVES_U32, 3}}, {}},
        {"as whole disks they join",
         {{SSPROP_MIN_DRIVES_U32, 4}, {SSPROP_RULES_U32, 1}},
         {5, 6, 1, 2}},
        {"a size that takes more disks than asked for", {{SSPROP_SIZE_U64, 500 * GIGABYTE}}, {}},
        {"SATA", {{SSPROP_BUS_PROTOCOL_U32, SS_BUS_SATA}}, {3}},
        {"never a hard disk", {{SSPROP_MEDIA_TYPE_U32, SS_MEDIA_HDD}}, {}},
    };
    for (const auto& c : cases) {
        const Set offer = Offer(Disks({0, 1, 2, 3, 4, 5, 6}), kWideWindow.With(c.parameters));
        EXPECT_EQ(IdsIn(offer), c.chosen) << c.about;
    }
}

TEST_F(CacheQuery, TheRulesDecideWhichDisksQualify) {
    const Set doubtful{{SSPROP_STATUS_U32, SS_HEALTH_NON_CRITICAL}};
    const struct {
        Set change;
        bool usually;
        bool asWholeDisk;
    } cases[] = {
        {{{SSPROP_SECTOR_SIZE_U32, 520}}, true, true},
        {{{SSPROP_ATTRIBUTES_MASK_U32, ATTRIB_DISK_PREDICTIVE_FAILURE}}, true, true},
        {{{SSPROP_ATTRIBUTES_MASK_U32, ATTRIB_DISK_GLOBAL_SPARE}}, false, true},
        {{{SSPROP_ATTRIBUTES_MASK_U32, ATTRIB_DISK_MEMBER}}, false, false},
        {{{SSPROP_STATE_U64, SS_STATE_ONLINE}}, false, true},
        {{{SSPROP_STATE_U64, SS_STATE_FOREIGN}}, false, false},
        {doubtful, false, false},
        {doubtful.With({{SSPROP_ATTRIBUTES_MASK_U32, ATTRIB_DISK_NOT_CERTIFIED}}), true, false},
    };
    for (const auto& c : cases) {
        const Set disk = rig.Disk(0, 1).With(c.change);
        EXPECT_EQ(bool{Offer({disk})}, c.usually) << c.change;
        EXPECT_EQ(bool{Offer({disk}, {{SSPROP_RULES_U32, 3}})}, c.asWholeDisk) << c.change;
    }
}

TEST_F(CacheQuery, AnExistingArrayIsNeverTakenForACache) {
    EXPECT_FALSE(Offer(Disks({5, 6}), kWideWindow));
    EXPECT_THAT(rig.Requests(SL_GET_LD_INFO), IsEmpty()) << "a member starts no group";

    std::vector<Set> disks = Disks({5, 6, 3});
    disks[0].Put(SSPROP_ATTRIBUTES_MASK_U32, 0);
    const Set offer = Offer(disks, kWideWindow);
    EXPECT_THAT(rig.Requests(SL_GET_LD_INFO), ElementsAre(Request(SL_GET_LD_INFO, 0)));
    EXPECT_THAT(IdsIn(offer), ElementsAre(3));
    EXPECT_EQ(offer[SSPROP_PROTOCOL_MASK_U32], 0x80);
}

TEST_F(CacheQuery, APcieGroupReplacesTheProtocolsBeforeIt) {
    const Set sas = rig.Disk(0, 1);
    const Set pcie = rig.Disk(0, 2).With({{SSPROP_BUS_PROTOCOL_U32, SS_BUS_PCIE}});
    EXPECT_EQ(Offer({sas, pcie})[SSPROP_PROTOCOL_MASK_U32], 0x200);
    EXPECT_EQ(Offer({pcie, sas})[SSPROP_PROTOCOL_MASK_U32], 0x300);
}

TEST_F(CacheQuery, ABrokenBoundIsRefusedWithoutAnAnswer) {
    const Set broken[] = {
        {{SSPROP_RULES_U32, 4}},           {{SSPROP_SIZE_U64, 512 * kMiB + 1}},
        {{SSPROP_MIN_DRIVES_U32, 0}},      {{SSPROP_MIN_DRIVES_U32, 11}},
        {{SSPROP_MAX_DRIVES_U32, 0}},      {{SSPROP_MAX_DRIVES_U32, 11}},
        {{SSPROP_MIN_SIZE_U64, kMiB - 1}},
    };
    for (const Set& parameters : broken) {
        EXPECT_EQ(Ask(Disks({1}), parameters), 5U) << parameters;
        EXPECT_THAT(rig.Notifications(), IsEmpty()) << parameters;
    }
    const Set atTheLimits{
        {SSPROP_RULES_U32, 6}, {SSPROP_SIZE_U64, 512 * kMiB}, {SSPROP_MAX_DRIVES_U32, 10}};
    EXPECT_EQ(Ask(Disks({1}), atTheLimits), 0U);
}

TEST_F(CacheQuery, TheControllerSetsTheWindow) {
    controller.Put(SSPROP_FULL_DISK_RAIDLEVEL_MASK_U32, SS_RAID_SSD_CACHE);
    EXPECT_EQ(Offer(Disks({1}))[SSPROP_MIN_SIZE_U64], 512 * kMiB);

    controller.Put(SSPROP_ATTRIBUTES_MASK_U32, 0);
    EXPECT_EQ(Offer(Disks({1}))[SSPROP_SIZE_U64], 0);
    EXPECT_EQ(Ask(Disks({1}), {{SSPROP_SIZE_U64, 1}}), 5U);
}

TEST_F(CacheQuery, AMissingArgumentFails) {
    const Block blocks[] = {
        {Disks({1}), nullptr, Set{}, controller},
        {Disks({1}), 1, nullptr, controller},
        {Disks({1}), 1, Set{}, nullptr},
    };
    for (const Block& block : blocks) {
        rig.Forget();
        EXPECT_EQ(rig.Send(mokcmds::Get_EC_Configs, block), 2050U);
        EXPECT_EQ(rig.Notifications().at(0).status, 2050U);
    }
}

TEST_F(CacheQuery, NoFailedAllocationLeaksOrPassesForAnEmptyAnswer) {
    const std::vector<Set> disks = Disks({1, 2});
    for (u64 nth = 1;; ++nth) {
        ClearFaults();
        FailAllocation(nth);
        const u32 status = Ask(disks, {{SSPROP_MIN_DRIVES_U32, 2}});
        if (FaultsInjected() == 0) break;
        EXPECT_THAT(status, testing::AnyOf(0U, 272U)) << nth;
        for (const Notification& answer : rig.Notifications()) {
            EXPECT_EQ(answer.Results().size(), answer.status == 0U ? 1U : 0U) << nth;
        }
    }
    ClearFaults();
}

}  // namespace
}  // namespace standin
