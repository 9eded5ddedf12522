/*
 * Works out the limits within which a virtual disk of one level may be created, and checks a
 * request against them. The controller's own limits come first, then an OS drive window may
 * replace the sizes, and the request's values fill in or fall back to what results. The span
 * length is chosen last, because it depends on the rules and the span maximum already stored in
 * the bounds. A failing call leaves the bounds partly filled.
 */
#include "sasmok/capabilities/bounds.h"

#include <algorithm>

#include "sasmok/capabilities/uneven_spans.h"
#include "sasmok/sasmok.h"

namespace sasmok {
namespace {

constexpr u32 kShortestRaid10Span = 2;
constexpr u32 kShortestRaid50Span = 3;
constexpr u32 kShortestRaid60Span = 4;

// Where a controller publishes how many disks a level takes.
struct DiskCountRow {
    u32 level;
    PropertyId fewest;
    PropertyId most;
};

constexpr DiskCountRow kDiskCounts[] = {
    {SS_RAID0, SSPROP_MIN_NUMBER_OF_DISKS_R0_U32, SSPROP_MAX_NUMBER_OF_DISKS_R0_U32},
    {SS_RAID1, SSPROP_MIN_NUMBER_OF_DISKS_R1_U32, SSPROP_MAX_NUMBER_OF_DISKS_R1_U32},
    {SS_RAID5, SSPROP_MIN_NUMBER_OF_DISKS_R5_U32, SSPROP_MAX_NUMBER_OF_DISKS_R5_U32},
    {SS_RAID6, SSPROP_MIN_NUMBER_OF_DISKS_R6_U32, SSPROP_MAX_NUMBER_OF_DISKS_R6_U32},
    {SS_RAID10, SSPROP_MIN_NUMBER_OF_DISKS_R10_U32, SSPROP_MAX_NUMBER_OF_DISKS_R10_U32},
    {SS_RAID50, SSPROP_MIN_NUMBER_OF_DISKS_R50_U32, SSPROP_MAX_NUMBER_OF_DISKS_R50_U32},
    {SS_RAID60, SSPROP_MIN_NUMBER_OF_DISKS_R60_U32, SSPROP_MAX_NUMBER_OF_DISKS_R60_U32},
    {SS_RAID1E, SSPROP_MIN_NUMBER_OF_DISKS_R1E_U32, SSPROP_MAX_NUMBER_OF_DISKS_R1E_U32},
};

// The window replaces both size limits instead of being intersected with them. It needs both ends:
// if either is absent or 0, the controller's limits stand.
void ApplyOsDriveWindow(const SDOConfig* parameters, Limits* limits) {
    const u64 smallest = U64OrZero(parameters, SSPROP_MIN_OS_DRIVE_SIZE_U64);
    const u64 largest = U64OrZero(parameters, SSPROP_MAX_OS_DRIVE_SIZE_U64);
    if (smallest == 0 || largest == 0) return;
    limits->minsize = smallest;
    limits->maxsize = largest;
}

// With limits of 3 to 32 drives, a request for 4 to 8 fits and one for 4 to 40 does not. A request
// without a size has a userlength of 0, which passes the upper check.
bool IsWithin(const Limits& limits, const _BOUNDS& bounds) {
    const auto allowed = [&](u32 drives) {
        return limits.mindrives <= drives && drives <= limits.maxdrives;
    };
    return bounds.minsize >= limits.minsize && bounds.userlength <= limits.maxsize &&
           allowed(bounds.mindrives) && allowed(bounds.maxdrives);
}

void SetSpanSize(u32 specified, u32 otherwise, _BOUNDS* bounds) {
    bounds->spansizespecified = specified != 0;
    bounds->spansize = bounds->spansizespecified ? specified : otherwise;
}

// False when the request asks for a longer span than the controller builds.
bool ChooseSpanSize(u32 requested, u32 raidlevel, u32 arraydiskcount, _BOUNDS* bounds) {
    // A request of 0 means no wish: RAID50 then takes 3 and RAID60 takes 4, marked as not
    // specified. With at most 16 drives in a span, a requested 8 is kept and a requested 20 is
    // refused.
    if (raidlevel == SS_RAID50 || raidlevel == SS_RAID60) {
        const u32 shortest = raidlevel == SS_RAID50 ? kShortestRaid50Span : kShortestRaid60Span;
        SetSpanSize(requested, shortest, bounds);
        return requested <= bounds->maxdrivesinspan;
    }
    if (raidlevel == SS_RAID10 && bounds->rules != RULES_INTELLIGENT_MIRRORING) {
        SetSpanSize(requested, kShortestRaid10Span, bounds);
    }
    // RAID1E ignores the requested length and takes all the offered disks as one span.
    if (raidlevel == SS_RAID1E) SetSpanSize(arraydiskcount, 0, bounds);
    return true;
}

bool KeepsOrder(u32 rules) {
    return rules == RULES_GIVEN_ORDER || rules == RULES_WHOLE_DISKS_IN_GIVEN_ORDER ||
           rules == RULES_INTELLIGENT_MIRRORING;
}

}  // namespace

Limits LimitsOf(const SDOConfig* controller, u32 raidlevel) {
    const VirtualDiskSizes defaults = cache->defaultSizes.Get();
    Limits limits{
        FindU64(controller, SSPROP_CTRL_MIN_CREATE_DISK_SIZE_U64).value_or(defaults.mindisksize),
        FindU64(controller, SSPROP_CTRL_MAX_CREATE_DISK_SIZE_U64).value_or(defaults.maxdisksize)};
    // A level without a row keeps the default drive counts of Limits. A level with a row whose
    // properties the controller lacks gets 0 for them.
    const auto* row = std::ranges::find(kDiskCounts, raidlevel, &DiskCountRow::level);
    if (row != std::end(kDiskCounts)) {
        limits.mindrives = U32OrZero(controller, row->fewest);
        limits.maxdrives = U32OrZero(controller, row->most);
    }
    return limits;
}

// The limits are taken by value, so the window changes only this copy. It has to be applied first,
// since the sizes below and the final check use the result.
u32 NarrowToRequest(Limits limits, const SDOConfig* parameters, const SDOConfig* controller,
                    _BOUNDS* bounds) {
    ApplyOsDriveWindow(parameters, &limits);
    bounds->rules = U32OrZero(parameters, SSPROP_RULES_U32);
    bounds->minsize = FindU64(parameters, SSPROP_MIN_SIZE_U64).value_or(limits.minsize);
    bounds->maxsize = limits.maxsize;
    bounds->userlength = U64OrZero(parameters, SSPROP_SIZE_U64);
    bounds->fulldiskmask = U32OrZero(controller, SSPROP_FULL_DISK_RAIDLEVEL_MASK_U32);
    bounds->raidmask = U32OrZero(controller, SSPROP_RAIDLEVEL_MASK_U32);
    bounds->mindrives = FindU32(parameters, SSPROP_MIN_DRIVES_U32).value_or(limits.mindrives);
    bounds->maxdrives = FindU32(parameters, SSPROP_MAX_DRIVES_U32).value_or(limits.maxdrives);
    return IsWithin(limits, *bounds) ? SS_STATUS_SUCCESS : SS_STATUS_BAD_BOUNDS;
}

u32 GetBounds(const SDOConfig* parameters, _BOUNDS* bounds, const SDOConfig* controller,
              u32 raidlevel, u32 arraydiskcount) {
    *bounds = {};
    // The drives per span must be stored before ChooseSpanSize runs, as it measures the requested
    // length against them.
    bounds->maxspans = U32OrZero(controller, SSPROP_MAX_SPANS_U32);
    bounds->maxdrivesinspan = U32OrZero(controller, SSPROP_MAX_DRIVES_PER_SPAN_U32);
    const Limits limits = LimitsOf(controller, raidlevel);
    if (const u32 status = NarrowToRequest(limits, parameters, controller, bounds)) return status;

    const u32 spanLength = U32OrZero(parameters, SSPROP_SPAN_LENGTH_U32);
    if (!ChooseSpanSize(spanLength, raidlevel, arraydiskcount, bounds)) return SS_STATUS_BAD_BOUNDS;

    if (CountsWholeDisks(bounds->rules)) bounds->sizefield = SSPROP_SIZE_U64;
    // The order is kept either because the rules ask for it or because the level has uneven spans
    // on this controller, whatever the rules say.
    bounds->spanordering = KeepsOrder(bounds->rules) || IsUnevenSpanRAID(raidlevel, controller);
    return SS_STATUS_SUCCESS;
}

}  // namespace sasmok
