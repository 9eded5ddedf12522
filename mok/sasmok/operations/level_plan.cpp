/*
 * Turns a request for a RAID level into spans and firmware parameters, without touching a
 * controller. PlanLevel has CutIntoSpans propose a layout, which may be unusable, and IsSound then
 * rejects whatever the firmware limits or the disk count rule out. The parity qualifier, the span
 * mode and the size per disk are filled in after that check, because the division by DataDisks
 * relies on it. HasEnoughDisks is a separate question that PlanLevel does not ask.
 */
#include "sasmok/operations/level_plan.h"

#include <algorithm>
#include <numeric>

#include "sasmok/core/one_of.h"

namespace sasmok {
namespace {

constexpr u32 kMirrorPair = 2;
constexpr u32 kShortestParitySpan = 3;
constexpr u32 kLongestChosenParitySpan = 16;

// These divide into no equal spans but pairs, of which there would be too many.
constexpr u32 kRaid10CountsBuiltAsRaid1E[] = {22, 26};

u32 ParityDisks(u8 primary) {
    if (primary == MR_PRL_RAID6) return 2;
    return primary == MR_PRL_RAID5 ? 1 : 0;
}

// A parity span needs at least one disk beyond its parity, so a RAID6 span of 3 passes and one of
// 2 does not. This is looser than HasEnoughDisks, since a RAID5 span of 2 passes here.
bool HoldsData(u8 primary, u32 spanLength) {
    if (primary == MR_PRL_RAID1E) return spanLength >= kMirrorPair;
    return spanLength > ParityDisks(primary);
}

// How many disks the size is shared among. Not 0 for a sound plan.
u32 DataDisks(const LevelPlan& plan, u32 diskCount) {
    if (plan.level == SS_RAID1) return 1;
    if (plan.level == SS_RAID10 || plan.level == SS_RAID1E) return diskCount / kMirrorPair;
    return diskCount - ParityDisks(plan.PRL) * static_cast<u32>(plan.spanLengths.size());
}

bool IsSound(const LevelPlan& plan, u32 diskCount) {
    const std::vector<u32>& spans = plan.spanLengths;
    const auto fitsAnArray = [&](u32 length) {
        return length <= MR_MAX_ROW_SIZE && HoldsData(plan.PRL, length);
    };
    // The length limits are tested before the sum. No spans at all is unsound too, which is how a
    // span length greater than the disk count gets refused.
    return !spans.empty() && spans.size() <= MR_MAX_SPAN_DEPTH &&
           std::ranges::all_of(spans, fitsAnArray) &&
           std::accumulate(spans.begin(), spans.end(), 0U) <= diskCount;
}

LevelPlan EvenSpans(u32 level, u8 primary, u32 spans, u32 spanLength) {
    return {.level = level, .PRL = primary, .spanLengths = std::vector(spans, spanLength)};
}

std::optional<LevelPlan> Raid10Spans(const LevelRequest& request) {
    const u32 disks = request.diskCount;
    if (request.unevenSpans) {
        return LevelPlan{.level = SS_RAID10,
                         .PRL = MR_PRL_RAID1E,
                         .spanLengths = *request.unevenSpans,
                         .uneven = true};
    }
    // With no length asked for, 22 disks become one RAID1E span of 22. An explicit length of 2
    // skips this and proposes 11 pairs, which IsSound then judges.
    if (request.spanLength == 0 && IsOneOf(disks, kRaid10CountsBuiltAsRaid1E)) {
        return EvenSpans(SS_RAID1E, MR_PRL_RAID1E, 1, disks);
    }
    const u32 spans = disks / (request.spanLength != 0 ? request.spanLength : kMirrorPair);
    // Lengths 0, 1 and 2 all end up as pairs. A length of 1 gives as many pairs as there are
    // disks, so 8 disks would need 16 and IsSound refuses the plan.
    if (request.spanLength <= kMirrorPair) {
        return EvenSpans(SS_RAID10, MR_PRL_RAID1, spans, kMirrorPair);
    }
    // Testing spans for 0 also guards the division below, which can lengthen the spans beyond the
    // request: 12 disks at length 5 give 2 spans, and 12 / 2 makes them 6 long.
    if (!request.enhancedRaid10 || spans == 0) return std::nullopt;
    return EvenSpans(SS_RAID10, MR_PRL_RAID1E, spans, disks / spans);
}

// The longest that makes two or more equal spans of all the disks.
u32 ChooseParitySpanLength(u32 disks) {
    // For 12 disks the search passes 12, which would give a single span, and stops at 6 for two.
    // For 7 disks nothing fits, so it ends at 3 untested, and the caller makes 2 spans with one
    // disk left over.
    u32 length = kLongestChosenParitySpan;
    while (length > kShortestParitySpan && (disks % length != 0 || disks / length < 2)) --length;
    return length;
}

LevelPlan ParitySpans(const LevelRequest& request, u8 primary) {
    const u32 disks = request.diskCount;
    const u32 length = request.spanLength != 0 ? request.spanLength : ChooseParitySpanLength(disks);
    return EvenSpans(request.level, primary, std::min(disks / length, MR_MAX_SPAN_DEPTH), length);
}

std::optional<LevelPlan> CutIntoSpans(const LevelRequest& request) {
    const auto oneSpan = [&](u8 primary) {
        return EvenSpans(request.level, primary, 1, request.diskCount);
    };
    switch (request.level) {
        case SS_RAID0: return oneSpan(MR_PRL_RAID0);
        case SS_RAID1: return oneSpan(MR_PRL_RAID1);
        case SS_RAID5: return oneSpan(MR_PRL_RAID5);
        case SS_RAID6: return oneSpan(MR_PRL_RAID6);
        case SS_RAID1E: return oneSpan(MR_PRL_RAID1E);
        case SS_RAID10: return Raid10Spans(request);
        case SS_RAID50: return ParitySpans(request, MR_PRL_RAID5);
        case SS_RAID60: return ParitySpans(request, MR_PRL_RAID6);
        default: return std::nullopt;
    }
}

u32 FirstSpanLength(const LevelRequest& request) {
    if (!request.unevenSpans) return request.spanLength;
    return request.unevenSpans->empty() ? 0 : request.unevenSpans->front();
}

}  // namespace

bool HasEnoughDisks(const LevelRequest& request) {
    const bool reachesMinimum = request.diskCount >= request.minimumDisks;
    switch (request.level) {
        case SS_RAID5:
        case SS_RAID6: return reachesMinimum && request.diskCount >= kShortestParitySpan;
        // A length of 0, meaning none was chosen, counts as even here.
        case SS_RAID10: return reachesMinimum || FirstSpanLength(request) % kMirrorPair == 0;
        default: return reachesMinimum;
    }
}

std::optional<LevelPlan> PlanLevel(const LevelRequest& request) {
    std::optional<LevelPlan> plan = CutIntoSpans(request);
    if (!plan || !IsSound(*plan, request.diskCount)) return std::nullopt;
    if (ParityDisks(plan->PRL) != 0) plan->RLQ = MR_RLQ_ROTATING_PARITY;

    // Older firmware joins spans end to end, and gives the spanned levels whole disks.
    const bool spanned = (plan->level & (SS_RAID10 | SS_RAID50 | SS_RAID60)) != 0;
    if (!request.sizeModel && (spanned || plan->level == SS_RAID0)) plan->SRL = MR_SRL_SPANNED;
    // The test is on the plan's level, not the request's, so a RAID10 that became a RAID1E gets a
    // size here. The spanned levels without a size model keep a partsize of 0.
    if (request.sizeModel || !spanned) {
        plan->partsize = request.size / DataDisks(*plan, request.diskCount);
    }
    return plan;
}

// The span length must be at least 2 and the disk count not 0, as in a sound plan, or this divides
// by 0. With a size of 1200 on 6 disks, a span of 4 gives 4 * 200 / 2 = 400 for each disk.
u64 UnevenPartSize(const LevelRequest& request, u32 spanLength) {
    return spanLength * (request.size / request.diskCount) / (spanLength / kMirrorPair);
}

}  // namespace sasmok
