// The list of foreign virtual disks and orphans.
#include <algorithm>
#include <set>

#include "sasmok/capabilities/chunked_answer.h"
#include "sasmok/capabilities/foreign_marks.h"
#include "sasmok/capabilities/foreign_previews.h"
#include "sasmok/capabilities/foreign_records.h"
#include "sasmok/core/replies.h"
#include "sasmok/core/targets.h"

namespace sasmok {
namespace {

constexpr const char* kFunction = "sasGetcapsForeignConfigs";

// Virtual disks take 0xFF00 to 0xFF42, which is 67 numbers. Orphans go on from the next unused
// number up to 0xFF43, so both stay below the span numbers, which start at 0xFFF0.
constexpr u32 kFirstNumber = 0xFF00;
constexpr u32 kLastVirtualDiskNumber = kFirstNumber + 66;
constexpr u32 kLastOrphanNumber = kFirstNumber + 67;
constexpr u32 kOrphanNumberStep = 2;
constexpr u32 kFirstSpanNumber = 0xFFF0;

// Carried through all views and then the orphans, so that numbers go on from one view to the next
// and do not repeat.
struct Preview {
    const ForeignViews& foreign;
    MarkedDisks& disks;
    ChunkedAnswer& answer;
    u32 nextNumber = kFirstNumber;
    u32 nextSpanNumber = kFirstSpanNumber;
    // The addresses serve as identities, so the configurations they point to must outlive the
    // preview.
    std::set<const MR_LD_CONFIG*> listedOwn;  // every view holds the configured virtual disks
};

// The disks that make a configured virtual disk partly foreign if they are foreign.
std::vector<u16> DisksThatMayReturn(const ConfigView& view, u16 arrayRef, bool offline) {
    std::vector<u16> deviceIds = DedicatedSparesOf(view, arrayRef);
    for (const MR_ARRAY& array : Arrays(view)) {
        if (!offline || array.arrayRef != arrayRef) continue;
        for (const MR_ARRAY_MEMBER& member : Members(array))
            deviceIds.push_back(member.ref.deviceId);
    }
    return deviceIds;
}

// A change of state through the import is enough. Otherwise a foreign dedicated spare decides, or
// a foreign member if the virtual disk is offline now.
bool IsPartiallyForeign(u32 ctrlId, const ConfigView& view, const MR_LD_CONFIG& after,
                        const MR_LD_CONFIG& now) {
    if (after.params.state != now.params.state) return true;
    const bool offline = now.params.state == MR_LD_STATE_OFFLINE;
    for (const MR_SPAN& span : Spans(after)) {
        for (const u16 deviceId : DisksThatMayReturn(view, span.arrayRef, offline)) {
            if (IsForeignDisk(ctrlId, deviceId)) return true;
        }
    }
    return false;
}

// A spare that has taken over is also a member of an array.
u16 StateOfSpare(const ConfigView& view, u16 deviceId) {
    for (const MR_ARRAY& array : Arrays(view)) {
        for (const MR_ARRAY_MEMBER& member : Members(array)) {
            if (member.ref.deviceId == deviceId) return member.fwState;
        }
    }
    // A spare that is in no array of this view is still waiting.
    return MR_PD_STATE_HOT_SPARE;
}

// The disks of an offline virtual disk stay foreign.
u64 StateIn(const ForeignVirtualDisk& drive, u64 ownState) {
    return drive.config.params.state == MR_LD_STATE_OFFLINE ? SS_STATE_FOREIGN : ownState;
}

void VisitMembers(MarkedDisks& disks, const MR_ARRAY& array, u32 number,
                  ForeignVirtualDisk& drive) {
    // Obstacles only accumulate, so one missing or stale member in any span marks the whole
    // virtual disk. Marking an id that is not stored has no effect.
    for (const MR_ARRAY_MEMBER& member : Members(array)) {
        drive.obstacles.missingDisk |= member.ref.deviceId == MR_PD_INVALID;
        drive.obstacles.staleDisk |= member.ref.seqNum == MR_PD_SEQUENCE_STALE;
        disks.MarkMember(member.ref.deviceId, number,
                         StateIn(drive, MemberStateAfterImport(member.fwState)));
    }
}

// Marks the span's disks with `number`, and notes in `drive` what they show.
ForeignSpan VisitSpan(MarkedDisks& disks, const ConfigView& view, u16 arrayRef, u32 number,
                      ForeignVirtualDisk& drive) {
    ForeignSpan span{number};
    if (arrayRef == MR_ARRAY_MISSING) {
        // No array means no disks to mark, and the span keeps its number but gets no array index.
        drive.obstacles.missingSpan = true;
        return span;
    }
    // Spares go before members. A spare that has taken over is visited twice, and the second visit
    // replaces its state with that of a member while its spare mark stays.
    for (const u16 spare : DedicatedSparesOf(view, arrayRef)) {
        drive.hasDedicatedSpare = true;
        disks.MarkDedicatedSpare(spare, number,
                                 StateIn(drive, SpareStateAfterImport(StateOfSpare(view, spare))));
    }
    const std::span<const MR_ARRAY> arrays = Arrays(view);
    for (u32 index = 0; index < arrays.size(); ++index) {
        if (arrays[index].arrayRef != arrayRef) continue;
        // The position in the view's list, not the arrayRef, is what the span's record reports.
        span.arrayIndex = index;
        VisitMembers(disks, arrays[index], number, drive);
    }
    return span;
}

bool ListVirtualDisk(Preview& preview, const ConfigView& view, ForeignVirtualDisk drive) {
    drive.obstacles.notImportable = drive.config.properties.ldRef.targetId == MR_LD_NOT_IMPORTABLE;
    const bool spanned = Spans(drive.config).size() > 1;
    for (const MR_SPAN& span : Spans(drive.config)) {
        // Disks of a spanned virtual disk are marked with the number of their span, not that of
        // the drive. If the first drive has two spans, it is 0xFF00 and its disks carry 0xFFF0 or
        // 0xFFF1. Without spans, the disks carry the drive's own number.
        const u32 number = spanned ? preview.nextSpanNumber++ : drive.number;
        const ForeignSpan visited = VisitSpan(preview.disks, view, span.arrayRef, number, drive);
        if (spanned) drive.children.push_back(visited);
    }
    // The records are built after the visits, because those fill in the obstacles, the spare flag
    // and the children.
    return preview.answer.Add(VirtualDiskRecord(preview.foreign, drive), SpanRecords(drive));
}

bool ListVirtualDisks(Preview& preview, const ConfigView& view) {
    for (const MR_LD_CONFIG& config : LogicalDrives(view)) {
        const MR_LD_CONFIG* own = ConfiguredCounterpart(preview.foreign, config);
        // This test comes before the insertion below, so a view in which the virtual disk is not
        // partly foreign does not keep a later view from listing it.
        if (own && !IsPartiallyForeign(preview.foreign.ctrlId, view, config, *own)) continue;
        if (own && !preview.listedOwn.insert(own).second) continue;

        // The number is used up even if a full chunk then leaves the virtual disk out.
        const u32 number = preview.nextNumber++;
        // Running out of numbers or of answer ends the list without counting as a failure.
        if (number > kLastVirtualDiskNumber || preview.answer.IsCutOff()) break;
        if (preview.answer.IsChunkFull()) continue;
        if (!ListVirtualDisk(preview, view,
                             {config, number, {.partiallyForeign = own != nullptr}})) {
            return false;
        }
    }
    return true;
}

// Looks through all views and takes dedicated and global spares alike, so neither is listed as an
// orphan.
bool IsSpare(const ForeignViews& foreign, u16 deviceId) {
    return std::ranges::any_of(foreign.views, [deviceId](const ConfigView& view) {
        return std::ranges::any_of(Spares(view), [deviceId](const MR_SPARE& spare) {
            return spare.ref.deviceId == deviceId;
        });
    });
}

// An orphan is a foreign disk that the virtual disks have left unmarked.
bool ListOrphans(Preview& preview) {
    const std::optional<std::vector<ScannedDisk>> scanned = ScanDisks(preview.foreign.ctrlId);
    if (!scanned) return false;
    u32 ordinal = 0;
    for (const ScannedDisk& disk : *scanned) {
        if (!disk.foreign || disk.locked) continue;
        const SDOConfig* stored = preview.disks.Find(disk.deviceId);
        // A foreign disk that the scan sees but the store lacks fails the whole query, as it could
        // not be marked.
        if (!stored) return false;
        if (IsInForeignVirtualDisk(stored) || IsSpare(preview.foreign, disk.deviceId)) continue;

        const u32 number = preview.nextNumber;
        if (number > kLastOrphanNumber || preview.answer.IsCutOff()) break;
        // After three virtual disks the orphans get 0xFF03, 0xFF05 and so on. After 67, one orphan
        // still fits, at 0xFF43.
        preview.nextNumber += kOrphanNumberStep;
        preview.disks.MarkOrphan(disk.deviceId, number);
        if (!preview.answer.Add(OrphanRecord(preview.foreign, number, ordinal++),
                                ChunkedAnswer::Opening::Twice)) {
            return false;
        }
    }
    return true;
}

// Dedicated spares are left out here because VisitSpan marks them with the number of their span.
void MarkGlobalSpares(MarkedDisks& disks, const ConfigView& view) {
    for (const MR_SPARE& spare : Spares(view)) {
        if (!spare.spareType.isDedicated) disks.MarkGlobalSpare(spare.ref.deviceId);
    }
}

bool Collect(const SDOConfig* controller, ChunkedAnswer& answer) {
    const std::optional<u32> ctrlId = ControllerIdOf(controller);
    if (!ctrlId) return false;
    const std::optional<ForeignViews> foreign =
        ReadForeignViews(*ctrlId, U32OrZero(controller, SSPROP_CTRL_MAX_VD_COUNT_U32));
    if (!foreign) return false;

    MarkedDisks disks(*ctrlId);
    // Marking adds to the numbers that a disk already lists, so the old ones must go first.
    disks.ClearMarks();
    Preview preview{*foreign, disks, answer};
    for (const ConfigView& view : foreign->views) {
        if (!ListVirtualDisks(preview, view)) return false;
    }
    // Skipped once the answer is cut off, while the global spares below are marked in either case.
    if (!answer.IsCutOff() && !ListOrphans(preview)) return false;
    for (const ConfigView& view : foreign->views) MarkGlobalSpares(disks, view);
    return true;
}

}  // namespace

u32 sasGetcapsForeignConfigs(_mokmulti* inp) {
    return Answering(kFunction, inp, [inp] {
        ChunkedAnswer answer(kFunction, inp, ChunkedAnswer::Overflow::Dropped);
        // A failure partway leaves the collected records unsent and posts only the status. Marks
        // already stored remain until they are next cleared.
        if (Collect(SetIn(inp->param0), answer)) return answer.Finish();
        return PostWithoutAnswer(kFunction, SS_STATUS_FAILED, inp);
    });
}

}  // namespace sasmok
