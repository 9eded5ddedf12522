/*
 * Checks the functions that turn facts about a virtual disk into its RAID level, health, method
 * masks, stripe size and disk cache policy. Raid5With builds a healthy set of facts and lets a
 * callback change a few, so a row of the health and method tables shows only what departs from
 * that base. To see which bits a change adds or takes, compare its row with the healthy one.
 */
#include "sasmok/properties/virtual_disk_rules.h"

#include <gmock/gmock.h>

#include "sasmok/properties/config_queries.h"

namespace sasmok {
namespace {

using Facts = VirtualDiskFacts;

MR_LD_PARAMETERS& Params(Facts& d) { return d.info.ldConfig.params; }
auto& Running(Facts& d) { return d.info.progInfo.active; }

// A healthy RAID5 whose firmware allows everything but securing it.
Facts Raid5With(void (*change)(Facts&)) {
    Facts d;
    Params(d).state = MR_LD_STATE_OPTIMAL;
    d.allowed = {
        .deleteLD = 1, .startRecon = 1, .startCC = 1, .stopCC = 1, .startFGI = 1, .stopFGI = 1};
    d.members = {.canBlink = true, .canCopyBack = true};
    d.level = SS_RAID5;
    d.model = 0x1F47;
    d.copybackEnabled = true;
    // Runs last, so that a row can override each default above.
    change(d);
    return d;
}

void Integrate(Facts& d, u32 model) {
    d.model = model;
    d.onStorelib = d.copybackEnabled = false;
}

TEST(VirtualDiskRules, RaidLevels) {
    // PRL 17 depends on the model: SRL 1 on one span gives 0x200 on 0x1F41 but 0 on 0x1F1D, which
    // wants a second span for it. With PRL 1, 5 and 6 the span count picks the level, as 5 with
    // RLQ 3 gives 0x40 on one span and 0x800 on two. A combination without a level gives 0.
    const struct {
        u8 PRL, RLQ, SRL, spans;
        u32 model, level;
    } rows[] = {
        {0, 0, 0, 2, 0x1F47, 0x2},      {0, 1, 0, 1, 0x1F47, 0},
        {1, 0, 0, 0, 0x1F47, 0x4},      {1, 0, 0, 3, 0x1F47, 0x200},
        {5, 3, 0, 1, 0x1F47, 0x40},     {5, 3, 0, 2, 0x1F47, 0x800},
        {5, 0, 0, 1, 0x1F47, 0},        {6, 3, 0, 1, 0x1F47, 0x80},
        {6, 3, 0, 2, 0x1F47, 0x40000},  {17, 0, 1, 1, 0x1F41, 0x200},
        {17, 0, 0, 0, 0x1F41, 0x80000}, {17, 0, 0, 1, 0x1F1D, 0x80000},
        {17, 0, 3, 1, 0x1F1D, 0x80000}, {17, 0, 1, 1, 0x1F1D, 0},
        {17, 0, 1, 2, 0x1F1D, 0x200},   {17, 3, 0, 2, 0x1F41, 0},
        {3, 0, 0, 1, 0x1F47, 0},
    };
    for (const auto& row : rows) {
        const MR_LD_PARAMETERS params{
            .PRL = row.PRL, .RLQ = row.RLQ, .SRL = row.SRL, .spanDepth = row.spans};
        EXPECT_EQ(GetRAIDLevel(params, row.model), row.level) << "row " << &row - rows;
    }
}

TEST(VirtualDiskRules, Health) {
    // Running work replaces the state, in the order cc, bgi, fgi, recon, while the status still
    // follows the disk's condition: a degraded disk under a check gives 0x4000 with 3. Offline
    // outranks the work. Bad blocks raise only the status, to 4; a full table changes both.
    const struct {
        const char* name;
        VirtualDiskHealth health;
        void (*change)(Facts&);
    } rows[] = {
        {"optimal", {0x1, 2}, [](Facts&) {}},
        {"degraded", {0x20, 3}, [](Facts& d) { Params(d).state = 2; }},
        {"partly degraded", {0x20000000000000, 3}, [](Facts& d) { Params(d).state = 1; }},
        {"unknown", {0, 1}, [](Facts& d) { Params(d).state = 9; }},
        {"degraded, checking",
         {0x4000, 3},
         [](Facts& d) {
             Params(d).state = 2;
             Running(d).cc = Running(d).bgi = 1;
         }},
        {"offline hides work",
         {0x2, 4},
         [](Facts& d) {
             Params(d).state = 0;
             Running(d).recon = 1;
         }},
        {"background", {0x800000000, 2}, [](Facts& d) { Running(d).bgi = Running(d).fgi = 1; }},
        {"foreground", {0x10000000, 2}, [](Facts& d) { Running(d).fgi = Running(d).recon = 1; }},
        {"reconstructing", {0x80000000, 2}, [](Facts& d) { Running(d).recon = 1; }},
        {"bad blocks", {0x1, 4}, [](Facts& d) { Params(d).badBlocksExist = 1; }},
        {"table full", {0x8000000000000, 4}, [](Facts& d) { d.members.badBlockTableFull = true; }},
    };
    for (const auto& row : rows) EXPECT_EQ(HealthOf(Raid5With(row.change)), row.health) << row.name;
}

TEST(VirtualDiskRules, Methods) {
    // A passing condition changes only the current mask: reconstruction takes 0x80481 from
    // 0x01C807B1 and leaves 0x01C00330. The current mask need not be a subset of the supported
    // one: the "integrated" row has 0xC00001 beyond its supported 0x80310.
    const struct {
        const char* name;
        u32 supported, current;
        void (*change)(Facts&);
    } rows[] = {
        {"healthy", 0x0DD81FB1, 0x01C807B1, [](Facts&) {}},
        {"nothing allowed", 0x0DD81FB1, 0x01080780, [](Facts& d) { d.allowed = {}; }},
        {"RAID0", 0x0DC81F31, 0x01C80731, [](Facts& d) { d.level = SS_RAID0; }},
        {"RAID1E", 0x0DD81FB1, 0x01C807B0, [](Facts& d) { d.level = SS_RAID1E; }},
        {"degraded", 0x0DD81FB1, 0x01C807B0, [](Facts& d) { Params(d).state = 2; }},
        {"offline", 0x0DD81FB1, 0x01C00330, [](Facts& d) { Params(d).state = 0; }},
        {"reconstructing", 0x0DD81FB1, 0x01C00330, [](Facts& d) { Running(d).recon = 1; }},
        {"checking", 0x0DD81FB1, 0x01C80FB0, [](Facts& d) { Running(d).cc = 1; }},
        {"initialising", 0x0DD81FB1, 0x01C817B0, [](Facts& d) { Running(d).fgi = 1; }},
        {"background", 0x0DD81FB1, 0x01180790, [](Facts& d) { Running(d).bgi = 1; }},
        {"protected RAID5", 0x0DD81FB1, 0x01C807B1, [](Facts& d) { Params(d).piType = 2; }},
        {"protected RAID6", 0x0D981FB1, 0x018807B1,
         [](Facts& d) {
             Params(d).piType = 2;
             d.level = SS_RAID6;
         }},
        {"cache", 0x1DD01FB0, 0x11C007B0, [](Facts& d) { Params(d).isSSCD = 1; }},
        {"securable", 0x0DD81FB1, 0x09C807B1, [](Facts& d) { d.allowed.secure = 1; }},
        {"pass-through", 0x0DD81FB1, 0x01C003B1,
         [](Facts& d) { d.allowed.secure = Params(d).characteristics.isEPD = 1; }},
        {"pass-through, local key", 0x0DD81FB1, 0x09C003B1,
         [](Facts& d) {
             // A pass-through disk offers 0x8000000 only with the local key; allowed.secure alone
             // is not enough, as the row before shows.
             d.allowed.secure = Params(d).characteristics.isEPD = d.hasLocalKey = true;
         }},
        {"bad blocks", 0x0DD81FB1, 0x05C807B1, [](Facts& d) { Params(d).badBlocksExist = 1; }},
        {"older model", 0x01D81FB1, 0x01C807B1,
         [](Facts& d) {
             // On the base model these two facts add 0x8000000 and 0x4000000. This model supports
             // neither, so its current mask equals the healthy one.
             d.model = 0x1F0C;
             d.allowed.secure = Params(d).badBlocksExist = 1;
         }},
        {"no enclosure", 0x0DD81CB1, 0x01C804B1, [](Facts& d) { d.members.canBlink = false; }},
        {"no copyback", 0x0CD81FB1, 0x00C807B1, [](Facts& d) { d.copybackEnabled = false; }},
        {"no member to copy", 0x0DD81FB1, 0x00C807B1,
         [](Facts& d) { d.members.canCopyBack = false; }},
        {"lockdown", 0x0DD81FB1, 0x320, [](Facts& d) { Running(d).cc = d.lockdown = true; }},
        {"lockdown, checking", 0x0DD81FB1, 0xB00,
         [](Facts& d) {
             Running(d).cc = d.lockdown = true;
             // Under lockdown startCC decides which bit a running check leaves: 0x20 if allowed,
             // as in the row before, otherwise 0x800.
             d.allowed.startCC = 0;
         }},
        {"integrated", 0x80310, 0xC80311, [](Facts& d) { Integrate(d, 0x1F0E); }},
        {"integrated, background", 0x80310, 0x80310,
         [](Facts& d) {
             Integrate(d, 0x1F0E);
             Running(d).bgi = 1;
         }},
        {"first integrated", 0x80300, 0xC00301, [](Facts& d) { Integrate(d, 0x1F07); }},
        {"the same in TEB mode", 0x80310, 0xC00311,
         [](Facts& d) {
             Integrate(d, 0x1F07);
             d.tebMode = true;
         }},
    };
    for (const auto& row : rows) {
        const VirtualDiskMethods methods = MethodsOf(Raid5With(row.change));
        EXPECT_EQ(methods.supported, row.supported) << row.name;
        EXPECT_EQ(methods.current, row.current) << row.name;
    }
}

TEST(VirtualDiskRules, StripeAndDiskCacheCodesOutOfRangeGiveZero) {
    Facts d = Raid5With([](Facts&) {});
    // The code is a power of two: 7 gives 128 blocks and 15 gives 32768. 0 gives 0 instead of 1,
    // and 16 lies past the last code.
    for (const auto& [code, blocks] : {std::pair{0, 0u}, {7, 128u}, {15, 32768u}, {16, 0u}}) {
        Params(d).stripeSize = code;
        EXPECT_EQ(StripeSizeOf(d), blocks);
    }
    d.info.ldConfig.properties.diskCachePolicy = 200;
    EXPECT_EQ(DiskCachePolicyOf(d, SS_BUS_SAS), 0u);
}

TEST(VirtualDiskRules, OlderModelsShowAnUnchangedDiskCacheAsTheDrivesDefault) {
    Facts d = Raid5With([](Facts&) {});
    // The policy code is still the one Raid5With left. 0x1F47 reports it as 1, while 0x1F16 puts
    // the bus's default in its place: 4 for SAS, 2 for SATA, and 1 again for a bus that is
    // neither.
    EXPECT_EQ(DiskCachePolicyOf(d, SS_BUS_SAS), 1u);
    d.model = 0x1F16;
    EXPECT_EQ(DiskCachePolicyOf(d, SS_BUS_SAS), 4u);
    EXPECT_EQ(DiskCachePolicyOf(d, SS_BUS_SATA), 2u);
    EXPECT_EQ(DiskCachePolicyOf(d, 15), 1u);
    // A policy that is set outright is not swapped for the bus's default, so SAS now gives 2
    // instead of 4.
    d.info.ldConfig.properties.diskCachePolicy = 1;
    EXPECT_EQ(DiskCachePolicyOf(d, SS_BUS_SAS), 2u);
}

}  // namespace
}  // namespace sasmok
