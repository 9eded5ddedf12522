// The firmware's proposal for the spans of a RAID10. Asking for one changes nothing.
#include <algorithm>
#include <set>

#include "standin/controllers/firmware/requests.h"

namespace standin {
namespace {

constexpr u32 kPair = 2;
constexpr u32 kFewestSpans = 2;

using Ids = std::vector<u16>;
using Layout = std::vector<Ids>;  // the members of each span

bool IsWellFormed(const MR_CONFIG_SPAN& list) {
    const u32 count = list.pdDeviceList.count;
    return count >= kFewestSpans * kPair && count <= MR_MAX_SPANNED_DRIVES && count % kPair == 0 &&
           list.size == MR_CONFIG_SPAN_HEAD_SIZE + count * sizeof(u16);
}

// The spans of the mirrored logical drive that has exactly these members; empty without one.
Layout ExistingLayout(const Configuration& configuration, const Ids& ids) {
    for (const LogicalDrive& drive : configuration.logicalDrives) {
        const u8 level = drive.config.params.PRL;
        if (level != MR_PRL_RAID1 && level != MR_PRL_RAID1E) continue;
        if (!std::ranges::is_permutation(MembersOf(configuration, drive), ids)) continue;
        Layout layout;
        for (const MR_SPAN& span : drive.Spans()) {
            layout.push_back(FindArray(configuration, span.arrayRef)->members);
        }
        return layout;
    }
    return {};
}

// As few spans as hold the disks; the later ones take the pairs that do not divide evenly. Each
// disk of the list's first half is mirrored on its counterpart in the second. Empty when the
// controller has too few spans.
Layout NewLayout(const MR_CTRL_INFO& limits, const Ids& ids) {
    const u32 pairs = ids.size() / kPair;
    const u32 pairsInSpan = std::min<u32>(limits.maxArms, MR_MAX_ROW_SIZE) / kPair;
    if (pairsInSpan == 0) return {};
    const u32 spans = std::max(kFewestSpans, (pairs + pairsInSpan - 1) / pairsInSpan);
    if (spans > std::min<u32>(limits.maxSpans, MR_MAX_SPAN_DEPTH)) return {};

    Layout layout(spans);
    u32 next = 0;
    for (u32 span = 0; span < spans; ++span) {
        for (const u32 end = next + (pairs - next) / (spans - span); next < end; ++next) {
            layout[span].push_back(ids[next]);
            layout[span].push_back(ids[pairs + next]);
        }
    }
    return layout;
}

u32 AnswerLayout(Exchange& x, MR_CONFIG_SPAN list, const Layout& layout) {
    list.spanCount = 0;
    u16* next = list.pdDeviceList.deviceId;
    for (const Ids& span : layout) {
        list.pdPerSpan[list.spanCount++] = span.size();
        next = std::ranges::copy(span, next).out;
    }
    return Answer(x.data, list);
}

u32 GetSpanList(Exchange& x) {
    const Controller& controller = x.controller;
    if (controller.kind != ControllerKind::Raid) return MFI_STAT_INVALID_DCMD;
    const auto list = Received<MR_CONFIG_SPAN>(x.data);
    if (!IsWellFormed(list)) return MFI_STAT_INVALID_PARAMETER;

    const Ids ids(list.pdDeviceList.deviceId, list.pdDeviceList.deviceId + list.pdDeviceList.count);
    if (std::set(ids.begin(), ids.end()).size() != ids.size()) return MFI_STAT_INVALID_PARAMETER;
    const Layout existing = ExistingLayout(controller.configuration, ids);
    if (!existing.empty()) return AnswerLayout(x, list, existing);

    for (const u16 deviceId : ids) {
        const Drive* drive = FindDrive(controller, deviceId);
        if (!drive || drive->scsiType != SCSI_DEVICE_DISK) return MFI_STAT_DEVICE_NOT_FOUND;
        if (drive->state != MR_PD_STATE_UNCONFIGURED_GOOD || drive->foreign) {
            return MFI_STAT_WRONG_STATE;
        }
    }
    const Layout fresh = NewLayout(controller.info, ids);
    return fresh.empty() ? MFI_STAT_INVALID_PARAMETER : AnswerLayout(x, list, fresh);
}

constexpr RequestRow kRows[] = {
    {MR_DCMD_LD_GET_SPAN_LIST, EXACTLY<MR_CONFIG_SPAN>, GetSpanList, SL_DIR_BOTH},
};

}  // namespace

RequestRows SpanListRequests() { return kRows; }

}  // namespace standin
