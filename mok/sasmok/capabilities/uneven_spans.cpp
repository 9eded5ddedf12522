#include "sasmok/capabilities/uneven_spans.h"

#include <algorithm>
#include <numeric>
#include <optional>

#include "platform/storelib/configuration.h"
#include "sasmok/capabilities/disk_groups.h"
#include "sasmok/core/log.h"
#include "sasmok/core/requests.h"
#include "sasmok/core/slots.h"
#include "sasmok/core/targets.h"

namespace sasmok {
namespace {

constexpr u32 kFewestDisks = 4;

// False when the request cannot name every one of the disks.
bool AddDiskListToSpanConfig(MR_CONFIG_SPAN* list, u32 ctrlId, SetList disks) {
    if (disks.size() > MR_MAX_SPANNED_DRIVES) return false;
    for (const SDOConfig* disk : disks) {
        const std::optional<u16> deviceId = DeviceIdOn(ctrlId, disk);
        if (!deviceId) return false;
        list->pdDeviceList.deviceId[list->pdDeviceList.count++] = *deviceId;
    }
    list->size = MR_CONFIG_SPAN_HEAD_SIZE + list->pdDeviceList.count * sizeof(u16);
    return true;
}

std::optional<MR_CONFIG_SPAN> GetSpanLayout(const SDOConfig* controller, SetList disks) {
    const std::optional<u32> ctrlId = ControllerIdOf(controller);
    MR_CONFIG_SPAN list{};
    if (!ctrlId || !AddDiskListToSpanConfig(&list, *ctrlId, disks)) return std::nullopt;

    const u32 status = SendDcmd(*ctrlId, MR_DCMD_LD_GET_SPAN_LIST, SL_DIR_BOTH, BytesOf(list));
    if (status == MFI_STAT_OK) return list;
    DebugPrint("SASMOK:GetSpanLayout: CallStorelib returns %u", status);
    return std::nullopt;
}

const SDOConfig* searchDeviceId(SetList disks, u16 deviceId) {
    const auto found = std::ranges::find(disks, deviceId, DeviceIdOf);
    return found == disks.end() ? nullptr : *found;
}

// None unless the reply has spans, and fills each place in them with another of the disks sent.
std::optional<_SPANCONFIG> LayoutIn(const MR_CONFIG_SPAN& reply, SetList sent) {
    if (reply.spanCount > MR_MAX_SPAN_DEPTH) return std::nullopt;
    _SPANCONFIG layout{.spanCount = reply.spanCount};
    std::copy_n(reply.pdPerSpan, reply.spanCount, layout.pdCountPerSpan.begin());
    const u32 count = getDiskCount(layout);
    if (count == 0 || count > sent.size()) return std::nullopt;

    std::vector<const SDOConfig*>& disks = layout.ppArrayDiskList;
    for (const u16 deviceId : Bounded(reply.pdDeviceList.deviceId, count)) {
        const SDOConfig* disk = searchDeviceId(sent, deviceId);
        if (!disk || std::ranges::find(disks, disk) != disks.end()) return std::nullopt;
        disks.push_back(disk);
    }
    return layout;
}

// The group serves the other levels too, so a disk that the layout leaves out stays in it.
void Rearrange(_DISKGROUP* group, _SPANCONFIG layout) {
    auto place = group->arraydisklist.begin();
    for (const SDOConfig* disk : layout.ppArrayDiskList) {
        const auto found = std::find(place, group->arraydisklist.end(), disk);
        std::rotate(place++, found, found + 1);
    }
    group->pSpanConfig = std::move(layout);
}

}  // namespace

void LayOutSpans(_DISKGROUP* group, const SDOConfig* controller, u32 mindrives) {
    group->pSpanConfig.reset();
    SetList disks = group->arraydisklist;
    if (disks.size() < kFewestDisks) return;
    if (IsFreeGroup(group->id) && disks.size() > mindrives) disks = disks.first(mindrives);

    const std::optional<MR_CONFIG_SPAN> reply = GetSpanLayout(controller, disks);
    if (!reply) return;
    std::optional<_SPANCONFIG> layout = LayoutIn(*reply, disks);

    // The answer for an existing array lists all its members, and so must its layout.
    if (layout && (IsFreeGroup(group->id) || getDiskCount(*layout) == disks.size())) {
        Rearrange(group, std::move(*layout));
    } else {
        DebugPrint("SASMOK:LayOutSpans: the layout does not fit the disks that were sent");
    }
}

u32 getDiskCount(const _SPANCONFIG& layout) {
    const std::span<const u8> lengths = layout.SpanLengths();
    return std::accumulate(lengths.begin(), lengths.end(), 0U);
}

u64 calcMaxFreeSizeFromSpanConfig(const _SPANCONFIG& layout, PropertyId sizefield) {
    if (layout.ppArrayDiskList.empty()) return 0;
    u64 smallest = UINT64_MAX;
    for (const SDOConfig* disk : layout.ppArrayDiskList) {
        smallest = std::min(smallest, U64OrZero(disk, sizefield));
    }
    u64 pairs = 0;
    for (const u8 length : layout.SpanLengths()) pairs += length / 2;
    return pairs * smallest;
}

std::vector<u32> PrepareMirrorIdSet(const _SPANCONFIG& layout) {
    std::vector<u32> ids;
    u32 mirror = 0;
    for (const u8 length : layout.SpanLengths()) {
        for (u32 i = 0; i < length; ++i) {
            if (ids.size() % 2 == 0) ++mirror;
            ids.push_back(mirror);
        }
        ++mirror;  // a number is skipped between spans
    }
    return ids;
}

}  // namespace sasmok
