#include "sasmok/capabilities/create_query.h"

#include "platform/host/controller_masks.h"
#include "sasmok/capabilities/best_layout.h"
#include "sasmok/capabilities/candidates.h"
#include "sasmok/capabilities/layout_question.h"
#include "sasmok/capabilities/selection.h"
#include "sasmok/capabilities/spare_proposal.h"
#include "sasmok/core/answers.h"
#include "sasmok/models/capabilities.h"
#include "sasmok/sasmok.h"

namespace sasmok {
namespace {

constexpr char kFunction[] = "sasGetcapsCreate";

struct Level {
    u32 bit;
    std::optional<PolicySlot> policy;  // where its number of dedicated spares is kept
};

constexpr Level kRaid10{SS_RAID10, POLICY_RAID10};

// In the order of the answer.
constexpr Level kLevels[] = {
    {SS_RAID0, std::nullopt},
    {SS_RAID1, POLICY_RAID1},
    {SS_RAID5, POLICY_RAID5},
    {SS_RAID6, POLICY_RAID6},
    kRaid10,
    {SS_RAID50, POLICY_RAID50},
    {SS_RAID60, POLICY_RAID60},
    {SS_RAID1E, POLICY_RAID1},
};

struct Query {
    SetList disks;
    const SDOConfig* parameters = nullptr;
    const SDOConfig* controller = nullptr;
    u32 levels = 0;
    u32 rules = 0;
    DiskFilter filter;
    u32 pdMixMask = 0;
    u32 attributes = 0;  // the controller's
};

u32 Read(const SDOConfig* set, PropertyId id) {
    const std::optional<u32> value = FindU32(set, id);
    if (!value) DebugPrint("SASMOK:sasGetcapsCreate: property 0x%X is missing", id);
    return value.value_or(0);
}

Query QueryOf(const LayoutQuestion& question) {
    const auto& [disks, parameters, controller] = question;
    const std::optional<u32> levels = FindU32(parameters, SSPROP_RAIDLEVEL_U32);
    return Query{.disks = disks,
                 .parameters = parameters,
                 .controller = controller,
                 .levels = levels ? *levels : Read(controller, SSPROP_RAIDLEVEL_MASK_U32),
                 .rules = Read(parameters, SSPROP_RULES_U32),
                 .filter = {.secureflag = Read(parameters, SSPROP_SECURE_FLAG_U32),
                            .vdPiEnable = Read(parameters, SSPROP_VD_PI_ENABLE_U32),
                            .protocol = Read(parameters, SSPROP_BUS_PROTOCOL_U32),
                            .media = Read(parameters, SSPROP_MEDIA_TYPE_U32),
                            .sector = Read(parameters, SSPROP_SECTOR_SIZE_U32)},
                 .pdMixMask = Read(controller, SSPROP_PDMIX_MASK_U32),
                 .attributes = Read(controller, SSPROP_ATTRIBUTES_MASK_U32)};
}

std::optional<Layout> BestLayout(const Query& query, u32 raidlevel, DiskGroups* groups) {
    Layout layout;
    const u32 status = ProcessDisks(groups, query.controller, query.parameters, raidlevel,
                                    static_cast<u32>(query.disks.size()), &layout);
    for (_DISKGROUP& group : *groups) group.pSpanConfig.reset();

    // Leaving the level out would tell the host that it cannot be built.
    if (status == SS_STATUS_NO_MEMORY) throw std::bad_alloc();
    if (!layout.disks.empty()) return layout;
    DebugPrint("SASMOK:sasGetcapsCreate: no layout for level 0x%X, status %u", raidlevel, status);
    return std::nullopt;
}

void PutSpans(SDOConfig* set, const Query& query, u32 examined, Layout layout) {
    if (IsUnevenSpanRAID(examined, query.controller) &&
        query.rules != RULES_INTELLIGENT_MIRRORING) {
        const u32 spanCount[] = {static_cast<u32>(layout.spanLengths.size())};
        layout.mirrorIds.resize(layout.disks.size());
        PutU32List(set, SSPROP_SPANLENGTH_LIST_U32, layout.spanLengths);
        PutU32List(set, SSPROP_SPANCOUNT_LIST_U32, spanCount);
        PutU32List(set, SSPROP_MIRRORID_LIST_U32, layout.mirrorIds);
    } else if (IsSpanned(examined)) {
        PutU32(set, SSPROP_SPAN_LENGTH_U32, layout.spanLength);
    }
}

// `label` is the level offered, and `examined` the one that was asked for.
Result ResultOf(const Query& query, const Level& label, u32 examined, const Layout& layout) {
    Result result;
    SDOConfig* set = result.set.get();
    if (label.policy) {
        PutU32(set, SSPROP_PROTECTION_POLICY_DHS_COUNT_U32,
               cache->policy.Get().ProtPolicyRAID[*label.policy]);
    }
    PutU32(set, SSPROP_VD_PI_FLAG_U32, query.filter.vdPiEnable);
    PutU64(set, SSPROP_SIZE_U64, layout.maxSize);
    PutU64(set, SSPROP_MIN_SIZE_U64, layout.minSize);
    PutU32(set, SSPROP_RAIDLEVEL_U32, label.bit);
    PutU32(set, SSPROP_PROTOCOL_MASK_U32, layout.protocolMask);
    PutU32(set, SSPROP_MEDIA_MASK_U32, layout.mediaMask);
    PutU32(set, SSPROP_SECTOR_SIZE_MASK_U32, layout.sectorMask);
    PutU32(set, SSPROP_PDMIX_MASK_U32, query.pdMixMask);
    const bool keyPresent = query.attributes & ATTRIB_CTRL_LOCK_KEY_PRESENT;
    PutU32(set, SSPROP_SECURE_FLAG_U32, keyPresent ? query.filter.secureflag : 0);
    PutSpans(set, query, examined, layout);
    result.disks = Clones(layout.disks);
    return result;
}

std::vector<Result> ResultsFor(const Query& query) {
    DiskGroups groups = SortGroups(query.disks, query.filter);
    std::vector<Result> results;
    for (const Level& level : kLevels) {
        if (!(query.levels & level.bit)) continue;
        if (const std::optional<Layout> layout = BestLayout(query, level.bit, &groups)) {
            results.push_back(ResultOf(query, level, level.bit, *layout));
        } else if (level.bit == SS_RAID1E) {
            const std::optional<Layout> instead = BestLayout(query, SS_RAID10, &groups);
            if (instead) results.push_back(ResultOf(query, kRaid10, level.bit, *instead));
        }
    }
    return results;
}

bool WantsSpareProposal(const Query& query) {
    if (U32OrZero(query.parameters, SSPROP_PROPOSE_DHS_U32) != 1) return false;
    if (query.levels == SS_RAID0) return false;
    const std::optional<u32> model = FindU32(query.controller, SSPROP_CONTROLLER_MODEL_U32);
    if (!model) {
        DebugPrint("SASMOK:sasGetcapsCreate: Could not determine model-not selecting DHS for VD");
    }
    return model && !MODELS_WITHOUT_DHS_PROPOSAL.Contains(*model);
}

u32 Answer(const Query& query, _mokmulti* inp) {
    std::vector<Result> results = ResultsFor(query);
    if (results.empty()) return PostNoLayout(kFunction, inp);
    if (results.size() == 1 && WantsSpareProposal(query)) {
        getPredictiveHotspares(query.controller, query.parameters, &results.front());
    }
    return PostAnswer(kFunction, NewAnswer(std::move(results)), inp);
}

}  // namespace

u32 sasGetcapsCreate(_mokmulti* inp) {
    const std::optional<LayoutQuestion> question = LayoutQuestionIn(inp);
    if (!question) return PostWithoutAnswer(kFunction, SS_STATUS_FAILED, inp);

    const Query query = QueryOf(*question);
    constexpr u32 kAnyLockKey = ATTRIB_CTRL_SECURITY_CAPABLE | ATTRIB_CTRL_LOCK_KEY_PRESENT;
    if (query.filter.secureflag != 0 && !(query.attributes & kAnyLockKey)) {
        DebugPrint("SASMOK:sasGetcapsCreate: the controller cannot secure a virtual disk");
        return SS_STATUS_ERROR;
    }
    return Answering(kFunction, inp, [&] { return Answer(query, inp); });
}

}  // namespace sasmok
