/*
 * Finds the largest virtual disk of one level by letting the disk groups compete. The request is
 * first turned into bounds, then the spans are prepared, each group's capacity is calculated, and
 * the winner's spans are described. The bounds are shared by all these steps and change on the
 * way: intelligent mirroring stores its span length there. The winner is a pointer into the
 * caller's groups, so they must not move before it has been described.
 */
#include "sasmok/capabilities/best_layout.h"

#include "sasmok/capabilities/mirroring.h"
#include "sasmok/core/bits.h"
#include "sasmok/core/log.h"
#include "sasmok/models/capabilities.h"

namespace sasmok {
namespace {

constexpr u32 kMirrorPair = 2;

// In pairs, 7 disks give 3 spans of 2 and leave one disk over, and a single disk gives no span at
// all.
SpanShape MirrorShape(const SDOConfig* controller, u32 disks) {
    const bool longSpans = U32OrZero(controller, SSPROP_CTRL_RAIDLEVEL_1E0_RLQ0_U32) != 0;
    return longSpans ? GetOptimumNumberofSpansForRAID10E(disks)
                     : SpanShape{disks / kMirrorPair, kMirrorPair};
}

// Ordering drops the disks that find no partner, so the spans are chosen before it and again after.
u32 OrderForMirroring(_DISKGROUP* group, const SDOConfig* controller, u32 offered,
                      _BOUNDS* bounds) {
    SpanShape shape = MirrorShape(controller, offered);
    if (shape.Disks() == 0) return SS_STATUS_ERROR;
    if (const u32 status = getOrderedSpanForIM(&group->arraydisklist, shape.Disks())) return status;

    // If ordering leaves 7 entries, pairs now make 3 spans of 2, and the list is cut to 6 disks.
    shape = MirrorShape(controller, group->entries());
    if (shape.Disks() == 0) return SS_STATUS_ERROR;
    // A shape never takes more disks than it was chosen for.
    group->arraydisklist.resize(shape.Disks());
    // ChooseSpanSize sets no length for RAID10 under intelligent mirroring, so it is settled here.
    // DescribeSpans reads it back for the result.
    bounds->spansize = shape.spanLength;
    bounds->spansizespecified = true;
    return SS_STATUS_SUCCESS;
}

// The groups must not be empty, since mirroring takes the front one. ProcessDisks has checked that
// by then.
u32 PrepareSpans(DiskGroups* groups, const SDOConfig* controller, u32 raidlevel, u32 offered,
                 _BOUNDS* bounds) {
    if (bounds->rules == RULES_INTELLIGENT_MIRRORING) {
        if (raidlevel != SS_RAID10) return SS_STATUS_ERROR;
        return OrderForMirroring(&groups->front(), controller, offered, bounds);
    }
    if (IsUnevenSpanRAID(raidlevel, controller)) {
        for (_DISKGROUP& group : *groups) LayOutSpans(&group, controller, bounds->mindrives);
    }
    return SS_STATUS_SUCCESS;
}

void AddToMasks(const _DISKGROUP& group, Layout* layout) {
    layout->protocolMask |= ProtocolMaskOf(group.protocol);
    layout->mediaMask |= BitsIf(group.media <= MEDIA_HDD_AND_SSD, group.media);
    layout->sectorMask |= BitsIf(
        group.sector == SMALL_SECTOR_SIZE || group.sector == LARGE_SECTOR_SIZE, group.sector);
}

// Fills in the masks, and the disks and size of the first of the largest. Without a winner,
// `status` says why the last group did not fit.
const _DISKGROUP* Compete(DiskGroups* groups, u32 raidlevel, _BOUNDS* bounds, Layout* layout,
                          u32* status) {
    const _DISKGROUP* winner = nullptr;
    for (_DISKGROUP& group : *groups) {
        Capacity capacity;
        *status = IsFreeGroup(group.id)
                      ? CalcMaxFromFreeGroup(&group, raidlevel, bounds, &capacity)
                      : CalcMaxFromExistingGroup(group, raidlevel, *bounds, &capacity);
        if (*status != SS_STATUS_SUCCESS) continue;

        // The masks are added before the sizes are compared, so a group that fits but loses still
        // counts in them.
        AddToMasks(group, layout);
        // A tie keeps the earlier group: of sizes 400, 600 and 600, the second wins.
        if (winner && capacity.size <= layout->maxSize) continue;
        winner = &group;
        layout->maxSize = capacity.size;
        layout->disks = std::move(capacity.disks);
    }
    // The status can hold a later group's failure even when there is a winner, so the caller has
    // to test the pointer first.
    return winner;
}

void DescribeSpans(const _DISKGROUP& winner, u32 raidlevel, const _BOUNDS& bounds, Layout* layout) {
    if (bounds.rules == RULES_INTELLIGENT_MIRRORING) {
        layout->spanLength = bounds.spansize;
    } else if (IsUnevenSpanRAID(raidlevel, winner.arraydisklist.front()) && winner.pSpanConfig &&
               winner.pSpanConfig->spanCount > 0) {
        const std::span<const u8> lengths = winner.pSpanConfig->SpanLengths();
        layout->spanLength = lengths.front();
        layout->spanLengths.assign(lengths.begin(), lengths.end());
        layout->mirrorIds = PrepareMirrorIdSet(*winner.pSpanConfig);
    } else {
        layout->spanLength = winner.spanLength;
    }
}

}  // namespace

u32 ProcessDisks(DiskGroups* groups, const SDOConfig* controller, const SDOConfig* parameters,
                 u32 raidlevel, u32 arraydiskcount, Layout* layout) {
    *layout = {};
    _BOUNDS bounds;
    u32 status = GetBounds(parameters, &bounds, controller, raidlevel, arraydiskcount);
    if (status != SS_STATUS_SUCCESS) return status;
    // A level that the controller does not offer is no failure: the layout stays empty and the
    // status is success, so callers must look at the disks.
    if (!(bounds.raidmask & raidlevel) || groups->empty()) return SS_STATUS_SUCCESS;

    status = PrepareSpans(groups, controller, raidlevel, arraydiskcount, &bounds);
    if (status != SS_STATUS_SUCCESS) return status;
    const _DISKGROUP* winner = Compete(groups, raidlevel, &bounds, layout, &status);
    if (!winner) return status;

    // Where the level takes whole disks only, the smallest size is raised to the largest, which
    // leaves a single size to choose. The listed models keep the lower minimum.
    const bool wholeDisksOnly = (bounds.fulldiskmask & raidlevel) &&
                                !MODELS_MIN_SIZE_NOT_FORCED.Contains(ModelOf(controller));
    layout->minSize = wholeDisksOnly ? layout->maxSize : bounds.minsize;
    DescribeSpans(*winner, raidlevel, bounds, layout);
    return SS_STATUS_SUCCESS;
}

}  // namespace sasmok
