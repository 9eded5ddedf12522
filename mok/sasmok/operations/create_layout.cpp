/*
 * Works out the level, arrays and spans of a new logical drive and writes them into its record.
 * LayOutDrive runs the steps in a fixed order, as later ones need the results of earlier ones:
 * existing arrays, level request, plan, survey, span rules, arrays, spans. From the survey on, a
 * Draft carries these results to the helpers. A step that fails returns an empty optional, which
 * ends the whole layout. Existing arrays may be grown on the way, and that comes only after a
 * trial placement has succeeded.
 */
#include "sasmok/operations/create_layout.h"

#include <algorithm>

#include "sasmok/capabilities/bounds.h"
#include "sasmok/capabilities/uneven_spans.h"
#include "sasmok/core/log.h"
#include "sasmok/core/one_of.h"
#include "sasmok/core/replies.h"
#include "sasmok/models/operations.h"
#include "sasmok/operations/array_growth.h"
#include "sasmok/operations/create_arrays.h"
#include "sasmok/operations/level_plan.h"
#include "sasmok/operations/span_sizing.h"
#include "sasmok/properties/free_space.h"
#include "sasmok/sasmok.h"

namespace sasmok {
namespace {

// What is known once the level has been planned and the disks have been surveyed.
struct Draft {
    // References, so a Draft must not outlive the request and the configuration that LayOutDrive
    // was given.
    const CreateRequest& request;
    const Reply<MR_CONFIG_DATA>& config;
    LevelRequest asked;
    LevelPlan plan;
    DiskSurvey survey;
    SpanRules rules;
};

// std::nullopt_t converts to every std::optional, so one helper can end functions of different
// result types.
std::nullopt_t Refuse(const CreateRequest& request, const char* reason) {
    DebugPrint("SASMOK:%s: %s", request.rules.function, reason);
    return std::nullopt;
}

// The level.

u32 MinimumDisks(const SDOConfig* controller, u32 level) {
    // For a RAID1E the controller's limit is not consulted and 0 is handed on.
    return level == SS_RAID1E ? 0 : LimitsOf(controller, level).mindrives;
}

bool HasUnevenSpans(const CreateRequest& request, u32 level) {
    if (!request.rules.unevenSpans || !IsUnevenSpanRAID(level, request.controller)) return false;
    if (FindU8(request.settings, SSPROP_RAID10_IM_STATUS_U8).value_or(0) != 0) return false;
    // A RAID10 that was offered in place of a RAID1E has one span length and no lists.
    return Has(request.settings, SSPROP_SPANCOUNT_LIST_U32) ||
           U32OrZero(request.settings, SSPROP_SPAN_LENGTH_U32) == 0;
}

// Empty when the lengths are not as many as the template says.
std::vector<u32> GetSpanLayoutFromVDConfig(const SDOConfig* settings) {
    // A missing count reads as 0, so a list without its count is dropped as well, and so is one of
    // 3 lengths with a count of 2.
    std::vector<u32> lengths = FindU32List(settings, SSPROP_SPANLENGTH_LIST_U32);
    if (lengths.size() != U32OrZero(settings, SSPROP_SPANCOUNT_LIST_U32)) lengths.clear();
    return lengths;
}

std::vector<u32> LengthsOf(std::span<const MR_ARRAY> arrays) {
    std::vector<u32> lengths;
    for (const MR_ARRAY& array : arrays) lengths.push_back(array.numDrives);
    return lengths;
}

std::optional<LevelRequest> ReadLevelRequest(const CreateRequest& request,
                                             std::span<const MR_ARRAY> existing) {
    const u32 level = U32OrZero(request.settings, SSPROP_RAIDLEVEL_U32);
    if (!IsOneOf(level, CREATABLE_LEVELS)) return Refuse(request, "raid level?!?");
    LevelRequest asked{
        .level = level,
        .diskCount = static_cast<u32>(request.disks.size()),
        .size = U64OrZero(request.settings, SSPROP_SIZE_U64),
        .spanLength = U32OrZero(request.settings, SSPROP_SPAN_LENGTH_U32),
        .minimumDisks = MinimumDisks(request.controller, level),
        .sizeModel = MODELS_CREATE_SIZE_FROM_DISK_INFO.Contains(request.model),
        .enhancedRaid10 = U32OrZero(request.controller, SSPROP_CTRL_RAIDLEVEL_1E0_RLQ0_U32) != 0};
    if (HasUnevenSpans(request, level)) {
        // An odd number of disks, such as 7, is refused before any span lengths are read.
        if (asked.diskCount % 2 != 0) return Refuse(request, "exit, CallStorelib returns 0");
        // Existing arrays are offered with or without the firmware's layout, and have their own.
        asked.unevenSpans =
            existing.empty() ? GetSpanLayoutFromVDConfig(request.settings) : LengthsOf(existing);
    }
    if (!HasEnoughDisks(asked)) return Refuse(request, "exit, not enough drives");
    return asked;
}

// The spans.

u64 SmallestDriveSize(const CreateRequest& request) {
    if (const auto own = FindU64(request.controller, SSPROP_CTRL_MIN_CREATE_DISK_SIZE_U64)) {
        return *own;
    }
    const u64 size = cache->defaultSizes.Get().mindisksize;
    LOG_DETAIL("%s: Min Create VD size set to : %llu", request.rules.function, Wide(size));
    return size;
}

SpanRules SpanRulesOf(const CreateRequest& request, const LevelPlan& plan, const DiskSurvey& survey,
                      u8 stripeSize) {
    const u32 wholeDiskLevels = U32OrZero(request.controller, SSPROP_FULL_DISK_RAIDLEVEL_MASK_U32);
    return {.PRL = plan.PRL,
            .stripeSize = stripeSize,
            .sectorSize = survey.PdSectorSize,
            .smallestDrive = SmallestDriveSize(request),
            .minsize = survey.minsize,
            .takesWhatIsFree = request.rules.takesWhatIsFree,
            .wholeDisks = (plan.level & wholeDiskLevels) != 0,
            .uneven = plan.uneven};
}

std::vector<MR_SPAN> SpansOn(const Reply<MR_CONFIG_DATA>& config, u16 arrayRef) {
    std::vector<MR_SPAN> spans;
    for (const MR_LD_CONFIG& drive : LogicalDrives(config)) {
        for (const MR_SPAN& span : Spans(drive)) {
            if (span.arrayRef == arrayRef) spans.push_back(span);
        }
    }
    return spans;
}

// Only a drive with uneven spans on new arrays gets a size by each array's disk count. On existing
// arrays the plan's one partsize holds for all of them.
u64 PartSizeOn(const Draft& draft, const MR_ARRAY& array) {
    const bool ownShare = draft.plan.uneven && !arrayReUse(draft.request.disks);
    return ownShare ? UnevenPartSize(draft.asked, array.numDrives) : draft.plan.partsize;
}

// The host's disk set says where to start. Only the configuration, which has just been read, says
// how much is free there.
std::optional<std::vector<MR_SPAN>> PlaceSpans(const Draft& draft,
                                               std::span<const MR_ARRAY> arrays) {
    const std::optional<u64> offset = GetFreeSpaceOffsetForDisk(SmallestDisk(draft.request.disks));
    if (!offset) return Refuse(draft.request, "exit, no free space on the disks");
    // The offset is in bytes and spans count in blocks: 1,048,576 bytes are block 2048 at 512
    // bytes a sector and block 256 at 4096. All spans share this start.
    const u64 start = *offset / draft.rules.sectorSize;

    std::vector<MR_SPAN> spans;
    for (const MR_ARRAY& array : arrays) {
        // RoomAt is given the spans that other drives have on this array. A new array has none,
        // because its reference is not yet used in the configuration.
        const SpanSite site{array.size, array.numDrives,
                            RoomAt(start, array.size, SpansOn(draft.config, array.arrayRef))};
        const std::optional<u64> blocks = SpanBlocks(draft.rules, site, PartSizeOn(draft, array));
        if (!blocks) return Refuse(draft.request, "exit, a span does not fit its array");
        spans.push_back({start, *blocks, array.arrayRef, {}});
    }
    return spans;
}

// For each array, the disks whose smallest it may grow to.
std::vector<DiskSizes> ReadGrowthLimits(const CreateRequest& request,
                                        std::span<const MR_ARRAY> arrays) {
    if (!request.rules.sizesEachArrayByItself) {
        // One reading of all the disks, repeated for each array, so that sizes[i] belongs to
        // arrays[i] in both cases.
        return {arrays.size(), ReadDiskSizes(request.ctrlId, request.deviceIds)};
    }
    std::vector<DiskSizes> sizes;
    for (const MR_ARRAY& array : arrays) sizes.push_back(ReadMemberSizes(request.ctrlId, array));
    return sizes;
}

// Growth cannot be undone, so the spans are first tried on the arrays as they would be.
bool GrowIfDriveFits(const Draft& draft, std::vector<MR_ARRAY>& arrays) {
    const CreateRequest& request = draft.request;
    const std::vector<DiskSizes> sizes = ReadGrowthLimits(request, arrays);
    std::vector<MR_ARRAY> grown = arrays;
    for (size_t i = 0; i < arrays.size(); ++i) {
        // std::max keeps the trial from shrinking an array: 1000 blocks with a smallest disk of
        // 1500 are tried as 1500, but with one of 900 they stay 1000. An incomplete reading leaves
        // the size as it is.
        if (sizes[i].complete) grown[i].size = std::max(arrays[i].size, sizes[i].smallest);
    }
    // The spans placed here are thrown away; only whether they fit counts. On failure `arrays` is
    // still unchanged.
    if (!PlaceSpans(draft, grown)) return false;
    for (size_t i = 0; i < arrays.size(); ++i) {
        GrowArray(request.rules.function, request.ctrlId, sizes[i], &arrays[i]);
    }
    return true;
}

std::optional<std::vector<MR_ARRAY>> PrepareArrays(const Draft& draft,
                                                   std::vector<MR_ARRAY> existing) {
    if (existing.empty()) {
        return NewArrays(draft.request, draft.config, draft.plan.spanLengths, draft.survey);
    }
    // Number and order must both agree: arrays of 2 and 2 disks do not pass for a plan of one span
    // of 4, nor do 4 and 2 for a plan of 2 and 4.
    if (LengthsOf(existing) != draft.plan.spanLengths) {
        return Refuse(draft.request, "exit, the spans are not those of the existing arrays");
    }
    if (!GrowIfDriveFits(draft, existing)) return std::nullopt;
    return existing;
}

void WriteLayout(const LevelPlan& plan, std::span<const MR_SPAN> spans, MR_LD_CONFIG& record) {
    record.params.PRL = plan.PRL;
    record.params.RLQ = plan.RLQ;
    record.params.SRL = plan.SRL;
    // The record takes one length, that of the first span. Spans of 4 and 2 disks give numDrives 4
    // and spanDepth 2; the length of the second stands in its array.
    record.params.numDrives = static_cast<u8>(plan.spanLengths.front());
    record.params.spanDepth = static_cast<u8>(spans.size());
    std::ranges::copy(spans, record.span);
}

}  // namespace

std::optional<NewDrive> LayOutDrive(const CreateRequest& request,
                                    const Reply<MR_CONFIG_DATA>& config, MR_LD_CONFIG record) {
    // An empty list and an empty optional differ: the first means that new arrays are to be made,
    // the second that a disk does not belong to the array it names.
    const std::optional<std::vector<MR_ARRAY>> existing =
        arrayReUse(request.disks) ? ExistingArrays(request, config) : std::vector<MR_ARRAY>();
    if (!existing) return std::nullopt;
    const std::optional<LevelRequest> asked = ReadLevelRequest(request, *existing);
    if (!asked) return std::nullopt;
    const std::optional<LevelPlan> plan = PlanLevel(*asked);
    if (!plan) return Refuse(request, "exit, the disks do not divide into such spans");

    const DiskSurvey survey = SurveyDisks(request, plan->spanLengths);
    const SpanRules rules = SpanRulesOf(request, *plan, survey, record.params.stripeSize);
    const Draft draft{request, config, *asked, *plan, survey, rules};
    const std::optional<std::vector<MR_ARRAY>> arrays = PrepareArrays(draft, *existing);
    if (!arrays) return std::nullopt;
    // For existing arrays this is the second placement: the first was a trial on expected sizes,
    // while this one takes the sizes that PrepareArrays left.
    const std::optional<std::vector<MR_SPAN>> spans = PlaceSpans(draft, *arrays);
    if (!spans) return std::nullopt;

    WriteLayout(*plan, *spans, record);
    // The flag also stays false for models that SurveyDisks does not ask.
    return NewDrive{record, *arrays, survey.bHasSpunDowndrives};
}

}  // namespace sasmok
