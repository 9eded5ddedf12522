#include "sasmok/capabilities/cache_query.h"

#include "platform/host/controller_masks.h"
#include "sasmok/capabilities/cache_candidates.h"
#include "sasmok/capabilities/capacity.h"
#include "sasmok/capabilities/layout_question.h"
#include "sasmok/core/answers.h"
#include "sasmok/core/attributes.h"

namespace sasmok {
namespace {

constexpr char kFunction[] = "sasGetcapsCreateEC";

constexpr u64 kSmallestCache = 0x100000;  // bytes
constexpr u64 kLargestCache = 0x20000000;
constexpr u32 kMostCacheDisks = 10;

struct Offer {
    Capacity capacity;  // without disks when no cache can be built

    // Over the groups that fit, whether or not they were chosen.
    u32 protocolMask = 0;
    u32 mediaMask = 0;
};

bool AreKnownRules(u32 rules) {
    return rules <= RULES_WHOLE_DISKS_IN_GIVEN_ORDER || rules == RULES_INTELLIGENT_MIRRORING;
}

// Whatever the rules, the disks are sorted and offer their free space.
u32 GetBoundsEC(const SDOConfig* parameters, _BOUNDS* bounds, const SDOConfig* controller) {
    Limits limits{.mindrives = 1, .maxdrives = kMostCacheDisks};
    if (HasAttribute(controller, ATTRIB_CTRL_SSD_CACHE)) {
        limits.minsize = kSmallestCache;
        limits.maxsize = kLargestCache;
    }
    if (const u32 status = NarrowToRequest(limits, parameters, controller, bounds)) return status;
    return AreKnownRules(bounds->rules) ? SS_STATUS_SUCCESS : SS_STATUS_BAD_BOUNDS;
}

// A mixed group and a PCIe group replace the protocols noted before them.
void AddToMasks(const _DISKGROUP& group, Offer* offer) {
    if (group.protocol == BUS_SAS_AND_SATA || group.protocol == SS_BUS_PCIE) {
        offer->protocolMask = 0;
    }
    offer->protocolMask |= ProtocolMaskOf(group.protocol);
    if (group.media <= MEDIA_HDD_AND_SSD) offer->mediaMask |= group.media;
}

// An array fits only at its own level, and GetRAIDLevel calls none a cache: so far none is offered.
std::optional<Offer> FirstExistingArray(const DiskGroups& groups, const _BOUNDS& bounds) {
    for (const _DISKGROUP& group : groups) {
        if (IsFreeGroup(group.id)) continue;
        Offer offer;
        if (CalcMaxFromExistingGroup(group, SS_RAID_SSD_CACHE, bounds, &offer.capacity) == 0) {
            AddToMasks(group, &offer);
            return offer;
        }
    }
    return std::nullopt;
}

// The last of the largest, among those that take no more disks than were asked for.
Offer BestFreeSelection(DiskGroups* groups, _BOUNDS bounds) {
    Offer offer;
    for (_DISKGROUP& group : *groups) {
        if (!IsFreeGroup(group.id)) continue;
        Capacity capacity;
        if (CalcMaxFromFreeGroup(&group, SS_RAID_SSD_CACHE, &bounds, &capacity) != 0) continue;
        AddToMasks(group, &offer);
        if (capacity.disks.size() == bounds.mindrives && capacity.size >= offer.capacity.size) {
            offer.capacity = std::move(capacity);
        }
    }
    return offer;
}

Offer ProcessDisksEC(SetList disks, const SDOConfig* parameters, const _BOUNDS& bounds) {
    DiskGroups groups = SortGroupsEC(disks, bounds, U32OrZero(parameters, SSPROP_BUS_PROTOCOL_U32),
                                     U32OrZero(parameters, SSPROP_MEDIA_TYPE_U32));
    std::optional<Offer> existing = FirstExistingArray(groups, bounds);
    return existing ? std::move(*existing) : BestFreeSelection(&groups, bounds);
}

OwnedAnswer AnswerOf(const Offer& offer, const _BOUNDS& bounds) {
    const bool wholeDisksOnly = bounds.fulldiskmask & SS_RAID_SSD_CACHE;
    std::vector<Result> results(1);
    SDOConfig* set = results.front().set.get();
    PutU64(set, SSPROP_SIZE_U64, offer.capacity.size);
    PutU64(set, SSPROP_MIN_SIZE_U64, wholeDisksOnly ? offer.capacity.size : bounds.minsize);
    PutU32(set, SSPROP_RAIDLEVEL_U32, SS_RAID0);
    PutU32(set, SSPROP_PROTOCOL_MASK_U32, offer.protocolMask);
    PutU32(set, SSPROP_MEDIA_MASK_U32, offer.mediaMask);
    results.front().disks = Clones(offer.capacity.disks);
    return NewAnswer(std::move(results));
}

}  // namespace

u32 sasGetcapsCreateEC(_mokmulti* inp) {
    const std::optional<LayoutQuestion> question = LayoutQuestionIn(inp);
    if (!question) return PostWithoutAnswer(kFunction, SS_STATUS_FAILED, inp);

    _BOUNDS bounds;
    if (const u32 status = GetBoundsEC(question->parameters, &bounds, question->controller)) {
        return LogExit(kFunction, status);
    }
    return Answering(kFunction, inp, [&] {
        const Offer offer = ProcessDisksEC(question->disks, question->parameters, bounds);
        if (offer.capacity.disks.empty()) return PostNoLayout(kFunction, inp);
        return PostAnswer(kFunction, AnswerOf(offer, bounds), inp);
    });
}

}  // namespace sasmok
