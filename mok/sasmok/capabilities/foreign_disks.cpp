// The disks of one foreign virtual disk, by the marks of the last preview.
#include "sasmok/capabilities/chunked_answer.h"
#include "sasmok/capabilities/foreign_marks.h"
#include "sasmok/capabilities/foreign_previews.h"
#include "sasmok/capabilities/foreign_views.h"
#include "sasmok/core/targets.h"

namespace sasmok {
namespace {

constexpr const char* kFunction = "sasGetcapsPDForForeignVD";

constexpr u32 kGlobalSpares = 0xFFFFFFFF;  // in place of a virtual disk's number
// A larger number of disks fails the query instead of shortening the list: the 257th match ends
// it.
constexpr u32 kMostDisks = 256;

struct Question {
    u32 ctrlId;
    u32 number;
    bool forSpares;
};

// The number for global spares is tested first, so it overrides `forSpares`. Global spares and
// orphans must still be foreign in the current scan, because their marks date from an earlier
// preview. Members need not be, as a partly foreign virtual disk also has disks of its own.
bool IsAskedFor(const Question& question, const SDOConfig* disk, bool foreign) {
    if (question.number == kGlobalSpares) return foreign && IsForeignGlobalSpare(disk);
    if (question.forSpares) return IsForeignDedicatedSpareOf(disk, question.number);
    return IsForeignMemberOf(disk, question.number) ||
           (foreign && IsOrphanWithNumber(disk, question.number));
}

// How many there are; none after a failure.
std::optional<u32> Collect(const Question& question, ChunkedAnswer& answer) {
    const std::optional<std::vector<ScannedDisk>> scanned = ScanDisks(question.ctrlId);
    if (!scanned) return std::nullopt;
    // The marks are read as the preview left them, so ClearMarks must not be called here.
    const MarkedDisks disks(question.ctrlId);
    u32 count = 0;
    for (const ScannedDisk& disk : *scanned) {
        const SDOConfig* stored = disks.Find(disk.deviceId);
        if (!stored || !IsAskedFor(question, stored, disk.foreign)) continue;
        // The answer gets a copy, because the stored sets are held by `disks`, which ends with
        // this function.
        if (++count > kMostDisks || !answer.Add(Clone(stored))) return std::nullopt;
    }
    return count;
}

u32 ListDisks(_mokmulti* inp) {
    const std::optional<u32> ctrlId = ControllerIdOf(SetIn(inp->param0));
    const std::optional<u32> number = NumberIn(inp->param1);
    // Without a controller or a number there is nothing to match the marks against, so this is a
    // failure and not an empty list.
    if (!ctrlId || !number) return PostWithoutAnswer(kFunction, SS_STATUS_FAILED, inp);
    const bool forSpares = SubCommandOf(inp) == SS_CMD_GET_FOREIGN_VD_DEDICATED_SPARES;

    ChunkedAnswer answer(kFunction, inp, ChunkedAnswer::Overflow::Kept);
    const std::optional<u32> count = Collect({*ctrlId, *number, forSpares}, answer);
    if (!count) return PostWithoutAnswer(kFunction, SS_STATUS_FAILED, inp);
    if (*count > 0) return answer.Finish();
    const u32 posted = PostWithoutAnswer(kFunction, SS_STATUS_SUCCESS, inp);
    // An empty result is reported only if the post itself succeeded; otherwise the caller gets the
    // status of the post.
    return posted == SS_STATUS_SUCCESS ? SS_STATUS_NO_SPARE_CANDIDATE : posted;
}

}  // namespace

u32 sasGetcapsPDForForeignVD(_mokmulti* inp) {
    return Answering(kFunction, inp, [inp] { return ListDisks(inp); });
}

}  // namespace sasmok
