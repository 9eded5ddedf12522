/*
 * Checks the rules that turn the facts about one disk into its published state, status, attributes
 * and operations, without a controller or a store. Most tests are tables handed to Check, which
 * builds a healthy disk for each row, lets the row change it and compares all four results with
 * literal numbers. Rows share nothing, so their order is free, and the effect of a fact is best
 * read by comparing two rows that differ only in it. The last tests call the functions for alerts,
 * supported operations, link speeds, lane counts and SAS addresses directly.
 */
#include "sasmok/properties/disk_rules.h"

#include <gtest/gtest.h>

#include "sasmok/properties/device_values.h"

namespace sasmok {
namespace {

constexpr u32 kOldRaid = 0x1F0A;         // clears disks, knows no certification
constexpr u32 kCertifyingRaid = 0x1F15;  // clears disks
// This model and the two below it differ in what lets a disk become non-RAID: ConversionToNonRaid
// shows the model itself, the JBOD settings and the pass-through permission deciding.
constexpr u32 kRaid = 0x1F47;
constexpr u32 kJbodRaid = 0x1FCB;
constexpr u32 kPassThroughRaid = 0x1AE0;
constexpr u32 kIntegrated = 0x1F0E;
constexpr u32 kCertifyingIntegrated = 0x1F1D;
constexpr u32 kEarlyIntegrated = 0x1F07;
constexpr u32 kAdapter = 0x1F45;

// A healthy SAS disk in an enclosure, changed by `change`.
using Change = void (*)(DiskFacts&);
// The defaults are there to keep special cases out. A coerced size of 0 would make the disk
// failed, and an enclosure id of 0xFF or 0xFFFF would mean none. The change comes last and can
// therefore undo any of them; null leaves the disk healthy.
DiskFacts Disk(u32 model, u16 fwState, Change change) {
    DiskFacts disk;
    disk.model = model;
    disk.info.fwState = fwState;
    disk.info.coercedSize = 1000;
    disk.info.enclDeviceId = 32;
    disk.info.state.ddf.pdType.intf = MR_PD_INTERFACE_SAS;
    if (change) change(disk);
    return disk;
}

// Returns a reference into the disk, so that the rows can set its bits through it.
MR_PD_DDF_TYPE& Type(DiskFacts& disk) { return disk.info.state.ddf.pdType; }

// Sets all three facts, as the rules tell them apart: a row that sets `member` alone describes a
// disk whose loss the drive would not survive, and such a disk cannot be taken offline.
void Mirrored(DiskFacts& disk) { Type(disk).inVD = disk.member = disk.redundant = true; }

constexpr u16 kGood = MR_PD_STATE_UNCONFIGURED_GOOD;
constexpr u16 kBad = MR_PD_STATE_UNCONFIGURED_BAD;
constexpr u16 kSpare = MR_PD_STATE_HOT_SPARE;
constexpr u16 kOffline = MR_PD_STATE_OFFLINE;
constexpr u16 kFailed = MR_PD_STATE_FAILED;
constexpr u16 kOnline = MR_PD_STATE_ONLINE;

// The rows fill this by position, so the order of the fields matters. The state needs 64 bits, as
// an incompatible disk has 0x10000000000000. Of the status values, 2 goes with healthy rows, 3
// with warnings, 4 with critical ones and 1 with unknown ones.
struct Outcome {
    u64 state;
    u32 status;
    u32 attributes;
    u32 methods;
};

// The change stands last and has a default, so a row about an untouched disk can leave it out. It
// is a plain function pointer, which only lambdas without captures convert to.
struct Row {
    const char* name;
    u32 model;
    u16 fwState;
    Outcome expected;
    Change change = nullptr;
};

void Check(std::initializer_list<Row> rows) {
    for (const Row& row : rows) {
        // Adds the name of the row to each failure below. As these are expectations and not
        // assertions, the remaining rows still run.
        SCOPED_TRACE(row.name);
        const DiskFacts disk = Disk(row.model, row.fwState, row.change);
        EXPECT_EQ(HealthWithWarnings(disk).state, row.expected.state);
        EXPECT_EQ(HealthWithWarnings(disk).status, row.expected.status);
        EXPECT_EQ(DiskAttributes(disk), row.expected.attributes);
        EXPECT_EQ(CurrentDiskMethods(disk), row.expected.methods);
    }
}

// Pairs of rows isolate single bits. An offline mirrored disk has the operations 0x443, but 0x43
// once the drive itself is offline or not redundant, so 0x400 needs both. An online one has 0x83,
// and loses 0x80 when it is not redundant or when taking it offline was refused. The same unusable
// failed disk is in state 2 on a RAID controller and in 0x10000000000000 on an integrated one.
TEST(DiskRules, EachFirmwareState) {
    // clang-format off
    Check({
        {"ready", kOldRaid, kGood, {1, 2, 0x400, 0x10013}},
        {"ready, on an adapter", kAdapter, kGood, {0x1000, 2, 0x2600, 0x400013}},
        {"bad", kOldRaid, kBad, {2, 4, 0x400, 3}},
        {"global spare", kOldRaid, kSpare, {1, 2, 0x480, 0x23},
         [](DiskFacts& d) { Type(d).isGlobalSpare = 1; }},
        {"dedicated spare", kOldRaid, kSpare, {1, 2, 0x500, 3},
         [](DiskFacts& d) { Type(d).isSpare = 1; }},
        {"offline", kOldRaid, kOffline, {8, 4, 0x410, 0x443}, Mirrored},
        {"offline with its drive", kOldRaid, kOffline, {8, 4, 0x410, 0x43},
         [](DiskFacts& d) { Mirrored(d); d.driveState = MR_LD_STATE_OFFLINE; }},
        {"offline, not redundant", kOldRaid, kOffline, {8, 4, 0x400, 0x43}},
        {"failed", kOldRaid, kFailed, {2, 4, 0x400, 3},
         [](DiskFacts& d) { d.info.unusableInCurrentConfig = 1; }},
        {"failed, incompatible", kIntegrated, kFailed, {0x10000000000000, 4, 0x400, 3},
         [](DiskFacts& d) { d.info.unusableInCurrentConfig = 1; }},
        {"offline, incompatible", kEarlyIntegrated, kOffline, {0x10000000000000, 4, 0x600, 0x43},
         [](DiskFacts& d) { d.info.unusableInCurrentConfig = 1; }},
        {"rebuilding", kOldRaid, MR_PD_STATE_REBUILD, {0x800000, 2, 0x410, 0x803}, Mirrored},
        {"online", kOldRaid, kOnline, {4, 2, 0x410, 0x83}, Mirrored},
        {"online and needed", kOldRaid, kOnline, {4, 2, 0x410, 3},
         [](DiskFacts& d) { Mirrored(d); d.offlineRefused = true; }},
        {"online, not redundant", kOldRaid, kOnline, {4, 2, 0x410, 3},
         [](DiskFacts& d) { d.member = true; }},
        {"copying back", kOldRaid, MR_PD_STATE_COPYBACK, {0x200000, 2, 0x400, 0x80003}},
        {"non-RAID", kRaid, MR_PD_STATE_SYSTEM, {0x1000, 2, 0x2400, 0x800003}},
        {"non-RAID, as HBA", kRaid, MR_PD_STATE_SYSTEM, {0x1000, 2, 0x2400, 3},
         [](DiskFacts& d) { d.hbaPersonality = true; }},
        {"sanitising", kOldRaid, MR_PD_STATE_SANITIZE, {0, 1, 0x400, 3}},
    });
    // clang-format on
}

// The rows with two facts fix the precedence: a bad disk stays in state 2 with status 4 even if it
// is unsupported as well. A clear in progress replaces the operations 0x10010 of a free disk by
// 0x20000. On models that do not show it, the state stays that of the firmware, yet a sanitising
// disk rises from status 1 to 2.
TEST(DiskRules, WhatOverridesTheFirmwareState) {
    // clang-format off
    Check({
        {"no size", kOldRaid, kGood, {2, 4, 0x400, 3},
         [](DiskFacts& d) { d.info.coercedSize = 0; }},
        {"unsupported", kOldRaid, kGood, {0x10000000000, 3, 0x400, 3},
         [](DiskFacts& d) { d.info.notSupported = 1; }},
        {"unsupported and bad", kOldRaid, kBad, {2, 4, 0x400, 3},
         [](DiskFacts& d) { d.info.notSupported = 1; }},
        {"foreign", kOldRaid, kGood, {0x4000000000, 3, 0x400, 3},
         [](DiskFacts& d) { Type(d).isForeign = 1; }},
        {"under a foreign key", kOldRaid, kGood, {0x4000000000, 3, 0x400, 3},
         [](DiskFacts& d) { d.info.security.foreign = 1; }},
        {"prepared for removal", kOldRaid, kGood, {0x400000, 1, 0x400, 3},
         [](DiskFacts& d) { d.info.disabledForRemoval = 1; }},
        {"clearing", kOldRaid, kGood, {0x8000000000, 2, 0x400, 0x20003},
         [](DiskFacts& d) { d.info.progInfo.active.clear = 1; }},
        {"clearing a member", kOldRaid, kOnline, {0x8000000000, 2, 0x410, 3},
         [](DiskFacts& d) { Mirrored(d); d.info.progInfo.active.clear = 1; }},
        {"clearing, not shown", kJbodRaid, kGood, {1, 2, 0x2400, 0x13},
         [](DiskFacts& d) { d.info.progInfo.active.clear = 1; }},
        {"erasing, not shown", kRaid, MR_PD_STATE_SANITIZE, {0, 2, 0x2400, 3},
         [](DiskFacts& d) { d.info.progInfo.active.clear = 1; }},
    });
    // clang-format on
}

// A prediction adds 0x800 to the attributes, raises the status from 2 to 3 and takes away the
// operation 0x10, so 0x10013 becomes 0x10003. It must not lower a 4 to a 3. An adapter's own count
// is ignored: there only the 0x800 already in the stored attributes counts.
TEST(DiskRules, PredictedFailure) {
    // clang-format off
    Check({
        {"counted", kOldRaid, kGood, {1, 3, 0xC00, 0x10003},
         [](DiskFacts& d) { d.info.predFailCount = 1; }},
        {"found at the start", kOldRaid, kOnline, {4, 3, 0x1000C00, 3},
         [](DiskFacts& d) { d.info.predFailCount = 1; d.reportsAlertsOnStart = true; }},
        {"already failed", kOldRaid, kFailed, {2, 4, 0x400, 3},
         [](DiskFacts& d) { d.info.predFailCount = 1; d.reportsAlertsOnStart = true; }},
        {"offline stays critical", kOldRaid, kOffline, {8, 4, 0xC00, 0x43},
         [](DiskFacts& d) { d.info.predFailCount = 1; }},
        {"an adapter's count", kAdapter, kGood, {0x1000, 2, 0x2600, 0x400013},
         [](DiskFacts& d) { d.info.predFailCount = 1; }},
        {"the monitor's flag", kAdapter, kGood, {0x1000, 3, 0x2E00, 0x400003},
         [](DiskFacts& d) { d.storedAttributes = 0x800; }},
        {"flagged, failed stays critical", kAdapter, kFailed, {2, 4, 0x2E00, 3},
         [](DiskFacts& d) { d.storedAttributes = 0x800; }},
    });
    // clang-format on
}

void Uncertified(DiskFacts& disk) { disk.info.notCertified = 1; }
// The policy has something to ignore only if the drive is uncertified, so both are set together.
void Tolerated(DiskFacts& disk) {
    Uncertified(disk);
    disk.certification = CertificationPolicy::Ignore;
}

// Tolerance changes the status and not the facts: the attribute 0x1000 stays in 0x3400 while the
// status goes from 3 back to 2. A warning with a second cause, such as a prediction or a foreign
// configuration, has to remain.
TEST(DiskRules, ToleranceTakesBackOnlyTheWarningAboutCertification) {
    // clang-format off
    Check({
        {"warned", kRaid, kOnline, {4, 3, 0x3400, 3}, Uncertified},
        {"the model cannot tell", kOldRaid, kOnline, {4, 2, 0x400, 3}, Uncertified},
        {"tolerated", kRaid, kOnline, {4, 2, 0x3400, 3}, Tolerated},
        {"predicted", kRaid, kOnline, {4, 3, 0x3C00, 3},
         [](DiskFacts& d) { Tolerated(d); d.info.predFailCount = 1; }},
        {"foreign", kRaid, kGood, {0x4000000000, 3, 0x3400, 3},
         [](DiskFacts& d) { Tolerated(d); Type(d).isForeign = 1; }},
        {"unknown", kRaid, MR_PD_STATE_SANITIZE, {0, 1, 0x3400, 3}, Tolerated},
        {"incompatible", kCertifyingIntegrated, kFailed, {0x10000000000000, 4, 0x3400, 3},
         [](DiskFacts& d) { Uncertified(d); d.info.unusableInCurrentConfig = 1; }},
    });
    // clang-format on
}

// Storing 0xFFFFFFFF shows which bits are decided anew. On the RAID controller 0xFFEDBE6F is left,
// so 0x124190 was recomputed and came out as 0, and the rest was carried over. The integrated
// controller carries just 0x800, except at the first discovery, when the stored 0x400000 passes as
// well.
TEST(DiskRules, CarriedAttributes) {
    // clang-format off
    Check({
        {"RAID keeps what nothing decides", kOldRaid, kBad, {2, 4, 0xFFEDBE6F, 3},
         [](DiskFacts& d) { d.storedAttributes = 0xFFFFFFFF; }},
        {"an adapter keeps the prediction", kIntegrated, kBad, {2, 4, 0xC00, 3},
         [](DiskFacts& d) { d.storedAttributes = 0xFFFFFFFF; }},
        {"but all at first", kIntegrated, kBad, {2, 4, 0x400400, 3},
         [](DiskFacts& d) { d.storedAttributes = 0x400000; d.firstDiscovery = true; }},
        {"unlocked since", kOldRaid, kOnline, {4, 2, 0xC400, 3},
         [](DiskFacts& d) {
             // The stored 0x20000 stands for a locked disk. This one is no longer locked, so
             // 0x2C400 has to shrink to 0xC400.
             d.storedAttributes = 0x2C400;
             d.info.security.fdeCapable = d.info.security.secured = 1;
         }},
        {"erased since", kOldRaid, kOnline, {4, 2, 0x4400, 3},
         [](DiskFacts& d) { d.storedAttributes = 0xC400; d.info.security.fdeCapable = 1; }},
        {"in TEB mode", kEarlyIntegrated, kGood, {1, 2, 0x400, 0x10013},
         [](DiskFacts& d) { d.teb = true; }},
    });
    // clang-format on
}

// Erasing is the operation 0x200000. There are several ways to get it, and a disk that is a member
// or a spare gets it by none of them.
TEST(DiskRules, Erasing) {
    // clang-format off
    Check({
        {"instantly", kOldRaid, kGood, {1, 2, 0x400, 0x210013},
         [](DiskFacts& d) {
             // The row sets both the capability of the disk and the permission of the firmware,
             // and 0x200000 joins the 0x10013 of a ready disk.
             d.info.properties.ISECapable = d.info.allowedOps.startSecureEraseNonSED = 1;
         }},
        {"not while in use", kOldRaid, kOnline, {4, 2, 0x410, 0x83},
         [](DiskFacts& d) {
             Mirrored(d);
             d.info.properties.ISECapable = d.info.allowedOps.startSecureEraseNonSED = 1;
             // Adds the second way to the first, so the row shows that membership blocks both: the
             // operations stay at 0x83.
             d.info.allowedOps.reprovision = 1;
         }},
        {"self-encrypting", kOldRaid, kGood, {1, 2, 0x4400, 0x210013},
         [](DiskFacts& d) { d.securityCapable = true; d.info.security.fdeCapable = 1; }},
        {"not by this controller", kOldRaid, kGood, {1, 2, 0x4400, 0x10013},
         [](DiskFacts& d) { d.info.security.fdeCapable = 1; }},
        {"locked", kOldRaid, kGood, {0x4000000000, 3, 0x20400, 0x200003},
         [](DiskFacts& d) {
             // A self-encrypting disk is erasable only through a controller that supports
             // security, as the row before shows by leaving this out.
             d.securityCapable = true;
             // The foreign key sets the state and the lock sets the attribute 0x20000. Such a disk
             // loses 0x10010 but can still be erased.
             d.info.security.foreign = d.info.security.locked = 1;
         }},
        {"reprovisioned", kOldRaid, kBad, {2, 4, 0x400, 0x200003},
         [](DiskFacts& d) { d.info.allowedOps.reprovision = 1; }},
        {"never a spare", kOldRaid, kSpare, {1, 2, 0x500, 3},
         [](DiskFacts& d) { Type(d).isSpare = d.info.allowedOps.reprovision = 1; }},
    });
    // clang-format on
}

// Conversion is the operation 0x400000. Where JBOD is supported, its switch alone decides, so the
// row "JBOD off" stays at 0x13 although pass-through is allowed; without JBOD support the
// permission decides. On the pass-through model the attribute 0x800000 follows the disk's present
// isEPD bit, and a stored one is dropped.
TEST(DiskRules, ConversionToNonRaid) {
    // clang-format off
    Check({
        {"by model", kRaid, kGood, {1, 2, 0x2400, 0x400013}},
        {"not as HBA", kRaid, kGood, {1, 2, 0x2400, 0x13},
         [](DiskFacts& d) { d.hbaPersonality = true; }},
        {"JBOD on", kJbodRaid, kGood, {1, 2, 0x2400, 0x400013},
         [](DiskFacts& d) { d.jbodSupported = d.jbodEnabled = true; }},
        {"JBOD off", kJbodRaid, kGood, {1, 2, 0x2400, 0x13},
         [](DiskFacts& d) { d.jbodSupported = d.passThroughAllowed = true; }},
        {"no JBOD", kJbodRaid, kGood, {1, 2, 0x2400, 0x400013},
         [](DiskFacts& d) { d.passThroughAllowed = true; }},
        {"converted back", kPassThroughRaid, kGood, {1, 2, 0x2400, 0x400013},
         [](DiskFacts& d) { d.passThroughAllowed = true; d.storedAttributes = 0x800000; }},
        {"converted", kPassThroughRaid, kOnline, {4, 2, 0x802410, 3},
         [](DiskFacts& d) { d.passThroughAllowed = d.member = true; d.info.properties.isEPD = 1; }},
    });
    // clang-format on
}

// Each row takes something from a fuller mask. Without an enclosure the operations 3 and the
// attribute 0x400 go, so 0x10013 becomes 0x10010. Lockdown leaves 3, plus 0x4000000 for NVMe. On
// integrated controllers the firmware has to allow a spare, and the disk must also be free, sound
// and without a predicted failure.
TEST(DiskRules, WhatNarrowsTheOperations) {
    // clang-format off
    Check({
        {"no enclosure", kOldRaid, kGood, {1, 2, 0, 0x10010},
         [](DiskFacts& d) { d.info.enclDeviceId = 0xFFFF; }},
        {"no enclosure, short form", kOldRaid, kGood, {1, 2, 0, 0x10010},
         [](DiskFacts& d) { d.info.enclDeviceId = 0xFF; }},
        {"nothing", kOldRaid, kOnline, {4, 2, 0x410, 0x100083},
         [](DiskFacts& d) { Mirrored(d); d.info.allowedOps.startCopyBack = 1; }},
        {"being added", kOldRaid, kOnline, {4, 2, 0x410, 3},
         [](DiskFacts& d) {
             Mirrored(d);
             // Overrides the permission set below as well: both 0x80 and 0x100000 are gone,
             // compared with the 0x100083 of the row before.
             d.beingAdded = true;
             d.info.allowedOps.startCopyBack = 1;
         }},
        {"lockdown", kOldRaid, kGood, {1, 2, 0x400, 3}, [](DiskFacts& d) { d.lockdown = true; }},
        {"lockdown, NVMe", kOldRaid, kGood, {1, 2, 0x400, 0x4000003},
         [](DiskFacts& d) { d.lockdown = true; Type(d).intf = 5; }},
        {"integrated, free", kIntegrated, kGood, {1, 2, 0x400, 0x13},
         [](DiskFacts& d) { d.info.allowedOps.makeSpare = 1; }},
        {"integrated, not allowed", kIntegrated, kGood, {1, 2, 0x400, 3}},
        {"integrated, failed", kIntegrated, kBad, {2, 4, 0x400, 3},
         [](DiskFacts& d) { d.info.allowedOps.makeSpare = 1; }},
        {"integrated, flagged", kIntegrated, kGood, {1, 3, 0xC00, 3},
         [](DiskFacts& d) { d.info.allowedOps.makeSpare = 1; d.storedAttributes = 0x800; }},
        {"integrated, member", kIntegrated, kOnline, {4, 2, 0x410, 3},
         [](DiskFacts& d) { Mirrored(d); d.info.allowedOps.makeSpare = 1; }},
        {"integrated, spare", kIntegrated, kSpare, {1, 2, 0x480, 0x23},
         [](DiskFacts& d) { Type(d).isGlobalSpare = 1; }},
    });
    // clang-format on
}

// The first two rows show that neither an uncertified drive nor the policy to alert is enough
// alone; 0x937 needs both.
TEST(DiskRules, TheAlertForAnUncertifiedDrive) {
    const struct {
        u32 model;
        std::optional<u32> alert;
        Change change;
    } rows[] = {
        {kRaid, {}, Uncertified},
        {kRaid, {}, [](DiskFacts& d) { d.certification = CertificationPolicy::Alert; }},
        {kRaid, 0x937,
         [](DiskFacts& d) {
             Uncertified(d);
             d.certification = CertificationPolicy::Alert;
             // A predicted failure does not hold back this alert, though it does hold back 0x94E
             // in the last row.
             d.info.predFailCount = 1;
         }},
        {kRaid, 0x8A3,
         [](DiskFacts& d) {
             // Ignoring certification does not silence the alert for an unsupported drive. On the
             // integrated model in the next row the same drive raises none.
             Tolerated(d);
             d.info.notSupported = 1;
         }},
        {kCertifyingIntegrated,
         {},
         [](DiskFacts& d) {
             Uncertified(d);
             d.info.notSupported = 1;
         }},
        {kCertifyingRaid, 0x94E,
         [](DiskFacts& d) {
             Uncertified(d);
             // No policy is set here, so 0x94E does not depend on one.
             d.unsupportedSsd = true;
         }},
        {kCertifyingRaid,
         {},
         [](DiskFacts& d) {
             Uncertified(d);
             d.unsupportedSsd = true;
             d.info.predFailCount = 1;
         }},
    };
    for (const auto& row : rows) {
        // The rows have no names, so the message gives the index, found by subtracting the start
        // of the array from the address of the row.
        EXPECT_EQ(CertificationAlert(Disk(row.model, kGood, row.change)), row.alert)
            << "row " << &row - rows;
    }
}

// The models that clear disks have 0x30000 more, 0x1B0CF3 against 0x180CF3. These masks are no
// upper bound for the current operations: the adapter supports 3 here but currently offers
// 0x400013 for a ready disk.
TEST(DiskRules, SupportedOperationsGoByModel) {
    const Change asHba = [](DiskFacts& disk) { disk.hbaPersonality = true; };
    EXPECT_EQ(SupportedDiskMethods(Disk(kIntegrated, kGood, nullptr)), 0x33u);
    EXPECT_EQ(SupportedDiskMethods(Disk(kIntegrated, kGood, asHba)), 3u);
    EXPECT_EQ(SupportedDiskMethods(Disk(kAdapter, kGood, nullptr)), 3u);
    EXPECT_EQ(SupportedDiskMethods(Disk(kRaid, kGood, asHba)), 0x180CF3u);
    EXPECT_EQ(SupportedDiskMethods(Disk(kOldRaid, kGood, nullptr)), 0x1B0CF3u);
}

TEST(DeviceValues, SpeedsAndWidths) {
    const std::pair<u8, std::optional<u32>> speeds[] = {
        {0, {}},    {1, 1536},  {2, 3072},  {3, 6144},   {4, 12288}, {5, {}},
        {0x80, 25}, {0x81, 50}, {0x82, 80}, {0x83, 160}, {0x84, {}}};
    // The plus sign promotes the u8 to int, so that a failure prints the code as a number and not
    // as a character.
    for (const auto& [code, speed] : speeds) EXPECT_EQ(PublishedSpeed(code), speed) << +code;
    // Codes 1 to 4 double the lanes each time, 1, 2, 4 and 8. Anything else gives 0, whereas an
    // unknown speed gives no value at all.
    const std::pair<u8, u32> widths[] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {4, 8}, {5, 0}, {15, 0}};
    for (const auto& [code, lanes] : widths) EXPECT_EQ(LaneCount(code), lanes) << +code;
}

TEST(DeviceValues, TheAddressIsThatOfTheFirstCountedPathWithOne) {
    MR_PD_INFO info{};
    // The count claims far more paths than the two addresses there are, so the search has to stop
    // at the array and not at the count.
    info.pathInfo.count = 255;
    info.coercedSize = 7;  // lies right behind the two addresses
    EXPECT_EQ(SasAddressOf(info), "");
    // The first path has no address and is skipped, and the one found is padded to 16 hex digits.
    info.pathInfo.sasAddr[1] = 0xAB;
    EXPECT_EQ(SasAddressOf(info), "0x00000000000000AB");
    // The address is still in place, but its path is no longer counted, so it must not be used.
    info.pathInfo.count = 1;
    EXPECT_EQ(SasAddressOf(info), "");
}

}  // namespace
}  // namespace sasmok
