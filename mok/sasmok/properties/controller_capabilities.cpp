// The RAID levels that a controller can build, and from how many disks.

#include "sasmok/core/log.h"
#include "sasmok/properties/config_queries.h"
#include "sasmok/properties/controller_read.h"
#include "sasmok/sasmok.h"

namespace sasmok {
namespace {

// Removed from what the firmware reports for IR models, in SupportedLevels.
constexpr u32 kLevelsBeyondIr = SS_RAID5 | SS_RAID6 | SS_RAID10 | SS_RAID50 | SS_RAID60;
constexpr u32 kIrVirtualDisks = 2;
// Counts the disks already configured on the whole controller, not those of one virtual disk.
constexpr u32 kConfiguredDriveLimit = 14;
constexpr u32 kRaid10DisksPerSpan = 32;

// The host expects these three of every controller.
constexpr u32 kHostConstant15 = 15;
constexpr u32 kHostConstant16 = 16;
constexpr u64 kHostSizeConstant = 0xFFFFF7FF00;

struct DiskCounts {
    u32 min;
    u32 max;
};

bool Spans(const MR_CTRL_INFO& info) { return info.adapterOperations.spanningAllowed; }

// RAID1E needs both bits; the 1E bit without RAID1 does not count.
bool HasRaid1E(const MR_CTRL_INFO& info) {
    return info.raidLevels.raidLevel_1 && info.raidLevels.raidLevel_1E_RLQ0;
}

// Each spanned level follows from its base level: with spanning allowed, RAID1 and RAID5 give
// RAID10 and RAID50. Without spanning there are none, whatever the base levels.
u32 SpannedLevels(const MR_CTRL_INFO& info) {
    const auto& levels = info.raidLevels;
    if (!Spans(info)) return 0;
    return BitsIf(levels.raidLevel_1, SS_RAID10) | BitsIf(levels.raidLevel_5, SS_RAID50) |
           BitsIf(levels.raidLevel_6, SS_RAID60);
}

// The levels whose virtual disks take whole disks.
u32 FullDiskLevels(const ControllerRead& read) {
    // IR models get RAID0 and RAID1 without a look at the firmware's level bits; only RAID1E
    // depends on them. Other models get a mask only if they belong to the full-disk group and can
    // span, and it then holds the spanned levels and RAID1E.
    const u32 raid1E = BitsIf(HasRaid1E(read.info), SS_RAID1E);
    if (read.Is(IR_MODELS)) {
        if (raid1E) DebugPrint("SASMOK:GetControllerProps : adding RAID1E for full disk mask");
        return SS_RAID0 | SS_RAID1 | raid1E;
    }
    return BitsIf(read.Is(FULL_DISK_FIRMWARE_MODELS) && Spans(read.info),
                  SpannedLevels(read.info) | raid1E);
}

u32 FirmwareLevels(const MR_CTRL_INFO& info) {
    const auto& levels = info.raidLevels;
    // Which bit announces RAID1E depends on spanning: the 1E0 bit where spans are allowed, the
    // plain 1E bit otherwise. Either one counts only together with RAID1, since it is nested in
    // that level's mask below.
    const bool enhanced = Spans(info) ? levels.raidLevel_1E0_RLQ0 : levels.raidLevel_1E_RLQ0;
    return BitsIf(levels.raidLevel_0, SS_RAID0) |
           BitsIf(levels.raidLevel_1, SS_RAID1 | BitsIf(enhanced, SS_RAID1E)) |
           BitsIf(levels.raidLevel_5, SS_RAID5) | BitsIf(levels.raidLevel_6, SS_RAID6) |
           SpannedLevels(info);
}

// An HBA model supports no level. For an IR model that reports levels 0, 1 and 5 with spanning,
// FirmwareLevels gives RAID0, 1, 5, 10 and 50, and the mask leaves RAID0 and RAID1.
u32 SupportedLevels(const ControllerRead& read) {
    if (read.Is(HBA_MODELS)) return 0;
    return FirmwareLevels(read.info) & ~BitsIf(read.Is(IR_MODELS), kLevelsBeyondIr);
}

// The property appears only with RAID1 and spanning, and then as 0 or 1. In the other cases it is
// not put at all, so a reader must expect it to be absent.
void PublishEnhancedRaid10(const ControllerRead& read) {
    if (!read.info.raidLevels.raidLevel_1) return;
    if (Spans(read.info)) {
        const bool enhanced = read.info.raidLevels.raidLevel_1E0_RLQ0;
        DebugPrint("SASMOK:%sEnhanced RAID10 Support has been added to controller property\n",
                   enhanced ? "" : "No ");
        // A failed put is logged and otherwise ignored; it does not end the read.
        const bool added = TryPutU32(read.set, SSPROP_CTRL_RAIDLEVEL_1E0_RLQ0_U32, enhanced);
        DebugPrint("SASMOK:SSPROP_CTRL_RAIDLEVEL_1E0_RLQ0_U32 addition %s\n",
                   added ? "succeeds" : "failed");
    } else if (HasRaid1E(read.info)) {
        DebugPrint("SASMOK:Enhanced RAID10 i.e. RAID1E support is present on the controller\n");
    }
}

u32 MaxVirtualDisks(const ControllerRead& read) {
    // Tested before HBA mode, so these models report two virtual disks in any mode. The others
    // report 0 in HBA mode and the firmware's maximum otherwise.
    if (read.Is(IR_TWO_VD_MODELS)) return kIrVirtualDisks;
    return read.Is(HBA_NO_VD_MODELS) || read.InHbaMode() ? 0 : read.info.maxLDs;
}

DiskCounts Raid0Counts(const ControllerRead& read) {
    // Only these models may build a RAID0 from a single disk; the rest need two.
    if (read.Is(MEGARAID_MODELS)) return {.min = 1, .max = read.info.maxArms};
    if (read.Is(IR_TEN_DISK_RAID0_MODELS)) return {.min = 2, .max = 10};
    return {.min = 2, .max = 4};
}

// The first match wins, so a controller that has both RAID1E and spanning takes the first pair
// even if its model is in one of the lists below. With no match, PublishDiskCounts puts no RAID1E
// counts.
std::optional<DiskCounts> Raid1ECounts(const ControllerRead& read) {
    if (HasRaid1E(read.info) && Spans(read.info)) return DiskCounts{.min = 22, .max = 26};
    if (read.Is(IR_TEN_DISK_RAID1E_MODELS)) return DiskCounts{.min = 4, .max = 10};
    if (read.Is(IR_FOUR_DISK_RAID1E_MODELS)) return DiskCounts{.min = 4, .max = 4};
    return std::nullopt;
}

void PublishCounts(SDOConfig* set, PropertyId minimum, PropertyId maximum, DiskCounts counts) {
    PutU32(set, minimum, counts.min);
    PutU32(set, maximum, counts.max);
}

// Published whether or not the level is supported, except for RAID6 and RAID60.
void PublishParityAndSpanCounts(SDOConfig* set, const MR_CTRL_INFO& info) {
    // The most disks that a spanned set can hold: 8 spans of 32 arms give 256.
    const u32 spanned = info.maxSpans * info.maxArms;
    PublishCounts(set, SSPROP_MIN_NUMBER_OF_DISKS_R5_U32, SSPROP_MAX_NUMBER_OF_DISKS_R5_U32,
                  {.min = 3, .max = info.maxArms});
    // RAID10 multiplies the spans by a fixed 32 instead of maxArms, so 8 spans give 256 even where
    // maxArms is 16.
    PublishCounts(set, SSPROP_MIN_NUMBER_OF_DISKS_R10_U32, SSPROP_MAX_NUMBER_OF_DISKS_R10_U32,
                  {.min = 4, .max = info.maxSpans * kRaid10DisksPerSpan});
    PublishCounts(set, SSPROP_MIN_NUMBER_OF_DISKS_R50_U32, SSPROP_MAX_NUMBER_OF_DISKS_R50_U32,
                  {.min = 6, .max = spanned});
    // The two returns stack: RAID6 counts need the level itself, and RAID60 counts need both the
    // level and spanning.
    if (!info.raidLevels.raidLevel_6) return;
    PublishCounts(set, SSPROP_MIN_NUMBER_OF_DISKS_R6_U32, SSPROP_MAX_NUMBER_OF_DISKS_R6_U32,
                  {.min = 4, .max = info.maxArms});
    if (!Spans(info)) return;
    PublishCounts(set, SSPROP_MIN_NUMBER_OF_DISKS_R60_U32, SSPROP_MAX_NUMBER_OF_DISKS_R60_U32,
                  {.min = 8, .max = spanned});
}

// Lowers the two published maxima to the disks that may still be configured.
u32 ModifyMaxADiskValuesBasedOnTotalConfigDriveLimit(SDOConfig* controller, u32 cid) {
    const std::optional<u32> raid0 = FindU32(controller, SSPROP_MAX_NUMBER_OF_DISKS_R0_U32);
    const std::optional<u32> raid1E = FindU32(controller, SSPROP_MAX_NUMBER_OF_DISKS_R1E_U32);
    u32 configured = 0;
    // Both maxima must already be in the set, because they are read back here. A missing one, or a
    // failed count of configured disks, is an error that PublishDiskCounts turns into the end of
    // the read.
    if (!raid0 || !raid1E || GetConfiguredPDCount(cid, &configured) != 0) {
        return LogExit(__func__, SS_STATUS_ERROR);
    }
    if (configured > kConfiguredDriveLimit) return SS_STATUS_SUCCESS;
    // The host takes a lowered maximum as a u16, whatever the property's name says.
    const auto room = static_cast<u16>(kConfiguredDriveLimit - configured);
    if (room < *raid0) PutU16(controller, SSPROP_MAX_NUMBER_OF_DISKS_R0_U32, room);
    // RAID1E gets an even number of disks. With 9 configured, room is 5: a RAID0 maximum of 10
    // drops to 5 and a RAID1E maximum of 10 drops to 4. A maximum that is already no larger than
    // room stays as it was.
    if (room < *raid1E) PutU16(controller, SSPROP_MAX_NUMBER_OF_DISKS_R1E_U32, room - room % 2);
    return SS_STATUS_SUCCESS;
}

}  // namespace

void PublishRaidLevels(ControllerRead& read) {
    PutMask32(read.set, SSPROP_FULL_DISK_RAIDLEVEL_MASK_U32, FullDiskLevels(read));
    PublishEnhancedRaid10(read);
    const u32 levels = SupportedLevels(read);
    PutMask32(read.set, SSPROP_RAIDLEVEL_MASK_U32, levels);
    DebugPrint("SASMOK:GetControllerProps: raid mask is 0x%02X", levels);
    // For IR models the subset starts from RAID0 alone, although the full mask published above may
    // also hold RAID1 and RAID1E.
    const u32 subset = read.Is(IR_MODELS) ? SS_RAID0 : levels;
    PutMask32(read.set, SSPROP_RAIDLEVEL_SUBSET_MASK_U32,
              subset & ~BitsIf(cache->teb == 1, SS_RAID1));
}

void PublishLimits(ControllerRead& read) {
    const MR_CTRL_INFO& info = read.info;
    DebugPrint("SASMOK:GetControllerProps: pci link capability %u",
               info.hostInterface.pciLinkSpeed);
    PutU32(read.set, SSPROP_PCIE_LINK_SPEED_U32, info.hostInterface.pciLinkSpeed);
    // Other models get no cache size property at all, rather than a size of 0.
    if (read.Is(MEGARAID_MODELS)) PutU32(read.set, SSPROP_CACHE_MEMORY_SIZE_U32, info.memorySize);
    PutU32(read.set, SSPROP_MAX_VIRTUAL_DISKS_U32, MaxVirtualDisks(read));
    PutU32(read.set, SSPROP_MAX_SPANS_U32, info.maxSpans);
    PutU32(read.set, SSPROP_MAX_ARRAYS_U32, info.maxArrays);
    PutU32(read.set, SSPROP_CTRL_CONSTANT_16_U32, kHostConstant16);
    PutU32(read.set, SSPROP_BUS_PROTOCOL_U32, SS_BUS_SAS);
}

void PublishDiskMixing(ControllerRead& read) {
    const auto& mixing = read.info.pdMixSupport;
    DebugPrint("SASMOK:GetControllerProps: mixing SAS and SATA SSDs is %s",
               mixing.allowSSDMixInLD ? "allowed" : "not allowed");
    DebugPrint("SASMOK:GetControllerProps: mixing HDDs and SSDs is %s",
               mixing.allowMixSSDHDDInLD ? "allowed" : "not allowed");
    // The two flags above are only logged; what the host sees is the mask that PDMixMaskOf derives
    // from the same description.
    const u32 mask = PDMixMaskOf(read.info);
    DebugPrint("SASMOK:GetControllerProps: pdMix mask is 0x%02X", mask);
    PutMask32(read.set, SSPROP_PDMIX_MASK_U32, mask);
}

void PublishDiskCounts(ControllerRead& read) {
    PutU32(read.set, SSPROP_MAX_DRIVES_PER_SPAN_U32, read.info.maxArms);
    if (!read.Is(MEGARAID_MODELS)) PutMask32(read.set, SSPROP_IR_ZERO_MASK_U32, 0);
    PublishCounts(read.set, SSPROP_MIN_NUMBER_OF_DISKS_R0_U32, SSPROP_MAX_NUMBER_OF_DISKS_R0_U32,
                  Raid0Counts(read));
    PublishCounts(read.set, SSPROP_MIN_NUMBER_OF_DISKS_R1_U32, SSPROP_MAX_NUMBER_OF_DISKS_R1_U32,
                  {.min = 2, .max = 2});
    // Without counts for the model both properties are left out, so nothing suggests a RAID1E of
    // zero disks.
    if (const std::optional<DiskCounts> counts = Raid1ECounts(read)) {
        PublishCounts(read.set, SSPROP_MIN_NUMBER_OF_DISKS_R1E_U32,
                      SSPROP_MAX_NUMBER_OF_DISKS_R1E_U32, *counts);
    }
    // Has to follow the RAID0 and RAID1E counts, which it reads back from the set and lowers. Its
    // failure ends the whole read, and the properties further down are then not put.
    if (read.Is(DRIVE_LIMIT_14_MODELS) &&
        ModifyMaxADiskValuesBasedOnTotalConfigDriveLimit(read.set, read.cid) != 0) {
        read.result = SS_STATUS_FAILED;
        return;
    }
    // Kept to these models, as the parity and spanned counts rest on the firmware's limits for
    // arms and spans.
    if (read.Is(MEGARAID_MODELS)) PublishParityAndSpanCounts(read.set, read.info);
    PutU32(read.set, SSPROP_CTRL_CONSTANT_15_U32, kHostConstant15);
    PutU64(read.set, SSPROP_CTRL_SIZE_CONSTANT_U64, kHostSizeConstant);
}

}  // namespace sasmok
