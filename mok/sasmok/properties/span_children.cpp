// The host shows each span of a spanned virtual disk as a child virtual disk.
#include "platform/host/disk_masks.h"
#include "sasmok/core/common_requests.h"
#include "sasmok/core/log.h"
#include "sasmok/core/replies.h"
#include "sasmok/core/sasutil.h"
#include "sasmok/core/targets.h"
#include "sasmok/properties/config_queries.h"
#include "sasmok/properties/virtual_disk.h"

namespace sasmok {
namespace {

// Each target id owns a block of child numbers, one for every span that its controller allows.
constexpr u32 kFirstBlock = FIRST_SPAN_CHILD_NUMBER + 1;
// Stands in when the controller's set has no maximum of spans.
constexpr u32 kDefaultBlockSize = 32;

// With 8 spans allowed, target 3 starts at kFirstBlock + 24 and target 4 at kFirstBlock + 32, so
// the blocks do not overlap while no drive has more spans than the maximum. The number depends
// only on controller and target id, so a child keeps it from one read to the next.
u32 FirstChildNumber(u32 cid, u8 targetId) {
    const std::optional<u32> maxSpans = FindU32(FindController(cid).get(), SSPROP_MAX_SPANS_U32);
    return kFirstBlock + maxSpans.value_or(kDefaultBlockSize) * targetId;
}

// The child gets a number of its own, and the parent's number moves to the property that links the
// two. The caller owns the result.
OwnedSet NewChild(const SDOConfig* parent, u32 number, u32 spanIndex, u16 arrayRef) {
    OwnedSet child = NewSet({{SSPROP_OBJECT_TYPE_U32, SS_OBJ_VIRTUAL_DISK},
                             {SSPROP_OWNER_PLUGIN_U32, SS_OWNER_SAS_PLUGIN},
                             {SSPROP_LOGICAL_DRIVE_NUMBER_U32, number},
                             {SSPROP_SPAN_INDEX_U32, spanIndex},
                             {SSPROP_ARRAY_REF_U32, arrayRef}});
    PutKeyList(child.get(), VIRTUAL_DISK_KEYS);
    Copy(parent, child.get(), SSPROP_GLOBAL_CONTROLLERNUM_U32);
    CopyAs(parent, SSPROP_LOGICAL_DRIVE_NUMBER_U32, child.get(),
           SSPROP_PARENT_LOGICAL_DRIVE_NUMBER_U32);
    // Both masks are zero, so a child offers the host no operation.
    PutMask32(child.get(), SSPROP_CURRENT_METHOD_MASK_U32, 0);
    PutMask32(child.get(), SSPROP_METHOD_MASK_U32, 0);
    return child;
}

}  // namespace

bool HasSpanChildren(u32 level) {
    return level == SS_RAID10 || level == SS_RAID50 || level == SS_RAID60;
}

// Judges by the number alone. A set without one reads as 0 and is no child.
bool IsSpanChild(const SDOConfig* virtualdisk) {
    return U32OrZero(virtualdisk, SSPROP_LOGICAL_DRIVE_NUMBER_U32) >= FIRST_SPAN_CHILD_NUMBER;
}

// The RAID level must already be in the set, as GetVdiskProps leaves it; a missing level reads as
// 0. The list is cleared first, so after a failure it is empty and holds nothing from an earlier
// call.
u32 GetChildVdiskProps(const SDOConfig* virtualdisk, std::vector<OwnedSet>* children) {
    children->clear();
    if (!HasSpanChildren(U32OrZero(virtualdisk, SSPROP_RAIDLEVEL_U32))) {
        DebugPrint("SASMOK:GetChildVdiskProps: exit, no children possible with this raid level...");
        return SS_STATUS_SUCCESS;
    }
    const std::optional<u32> cid = FindU32(virtualdisk, SSPROP_CONTROLLERNUM_U32);
    const std::optional<u8> targetId = TargetIdOf(virtualdisk);
    if (!cid || !targetId) return SS_STATUS_FAILED;
    MR_LD_INFO info;
    if (const u32 status = GetLDInfo(*cid, *targetId, &info)) return status;

    const u32 firstNumber = FirstChildNumber(*cid, *targetId);
    const std::span<const MR_SPAN> spans = Spans(info.ldConfig);
    // The span's index serves twice, as the child's place in its target's block and as its span
    // index.
    for (u32 i = 0; i < spans.size(); ++i) {
        children->push_back(NewChild(virtualdisk, firstNumber + i, i, spans[i].arrayRef));
    }
    return SS_STATUS_SUCCESS;
}

}  // namespace sasmok
