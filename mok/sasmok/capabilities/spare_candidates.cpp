#include "sasmok/capabilities/spare_candidates.h"

#include <algorithm>

#include "platform/host/disk_masks.h"
#include "sasmok/capabilities/spare_coverage.h"
#include "sasmok/capabilities/spare_rules.h"
#include "sasmok/core/answers.h"
#include "sasmok/core/store.h"
#include "sasmok/core/targets.h"

namespace sasmok {
namespace {

constexpr char kFunction[] = "sasGetcapsHotSpare";

struct Query {
    s64 subCommand;
    const SDOConfig* virtualDisk;  // or NULL
    Coverage coverage;
};

// Against the offered disks that could otherwise serve. They explain an answer without results: a
// disk that is in use or unwell says nothing about the sizes and kinds that would do.
struct Objections {
    bool mismatch = false;
    bool tooSmall = false;
};

u32 StatusWithoutCandidates(Objections seen) {
    if (seen.mismatch && seen.tooSmall) return SS_STATUS_NO_SPARE_PROTOCOL_AND_SIZE;
    if (seen.mismatch) return SS_STATUS_NO_SPARE_PROTOCOL_MISMATCH;
    return seen.tooSmall ? SS_STATUS_NO_SPARE_TOO_SMALL : SS_STATUS_NO_SPARE_CANDIDATE;
}

bool Serves(const SDOConfig* spare, const SDOConfig* virtualDisk) {
    const std::optional<u32> number = FindU32(virtualDisk, SSPROP_LOGICAL_DRIVE_NUMBER_U32);
    if (!number) return false;
    const StoreList served(spare, SS_OBJ_VIRTUAL_DISK);
    if (served.status() == SS_STATUS_NO_MEMORY) throw std::bad_alloc();
    return std::ranges::any_of(served, [&](const SDOConfig* drive) {
        return FindU32(drive, SSPROP_LOGICAL_DRIVE_NUMBER_U32) == number;
    });
}

bool IsUsable(const SDOConfig* set, const SpareCandidate& disk, const Query& query) {
    const bool healthy = disk.health == SS_HEALTH_NORMAL || disk.Is(ATTRIB_DISK_NOT_CERTIFIED);
    if (!healthy || !(disk.state & SS_STATE_READY) || disk.Is(ATTRIB_DISK_PREDICTIVE_FAILURE) ||
        Has(set, SSPROP_MEMBER_LOGICAL_DRIVE_U32)) {
        return false;
    }
    if (query.subCommand != SS_CMD_EDIT_DEDICATED_HOT_SPARES) {
        return !disk.Is(ATTRIB_DISK_ANY_SPARE);
    }
    return !disk.Is(ATTRIB_DISK_DEDICATED_SPARE) || Serves(set, query.virtualDisk);
}

bool IsSecureEnough(const SpareCandidate& disk, const CoveredDisk& covered) {
    if (disk.Is(ATTRIB_DISK_SELF_ENCRYPTING)) return true;
    if (covered.securable) {
        DebugPrint(
            "SASMOK:sasGetcapsHotSpare: VD can be secured, but the pd is not SED capable, this GHS "
            "can not cover all.");
    }
    return !covered.secured && !covered.securable;
}

bool Covers(const SpareCandidate& disk, const Coverage& coverage, Objections* seen) {
    bool covers = !coverage.protectionInformation || disk.piCapable != 0U;
    for (const CoveredDisk& covered : coverage.virtualDisks) {
        if (!SuitsVirtualDisk(coverage.mix, covered.kinds, disk.kinds)) {
            seen->mismatch = true;
            covers = false;
        }
        if (disk.size < covered.largestArray) {
            DebugPrint("SASMOK:sasGetcapsHotSpare: not suitable, size too small");
            seen->tooSmall = true;
            return false;
        }
        if (!IsSecureEnough(disk, covered)) covers = false;
    }
    return covers;
}

u32 AnswerWithCandidates(SetList disks, const Query& query, _mokmulti* inp) {
    std::vector<Result> results;
    Objections seen;
    for (const SDOConfig* set : disks) {
        const SpareCandidate disk = SpareCandidateOf(set);
        if (IsUsable(set, disk, query) && Covers(disk, query.coverage, &seen)) {
            results.emplace_back().disks.push_back(Clone(set));
        }
    }
    if (results.empty()) return PostWithoutAnswer(kFunction, StatusWithoutCandidates(seen), inp);
    return PostAnswer(kFunction, NewAnswer(std::move(results)), inp);
}

}  // namespace

u32 sasGetcapsHotSpare(_mokmulti* inp) {
    return Answering(kFunction, inp, [&] {
        const std::optional<SetList> disks = SetsIn(inp->param0, inp->param1);
        if (disks && disks->empty()) return PostWithoutAnswer(kFunction, SS_STATUS_SUCCESS, inp);
        const std::optional<u32> ctrlId = disks ? CommonControllerOf(*disks) : std::nullopt;
        if (!ctrlId) return PostWithoutAnswer(kFunction, SS_STATUS_FAILED, inp);

        Query query{SubCommandOf(inp), SetIn(inp->param2), {}};
        const bool global = query.subCommand == SS_CMD_ASSIGN_GLOBAL_HOT_SPARE;
        if (const u32 status = ReadCoverage(*ctrlId, query.virtualDisk, global, &query.coverage)) {
            return PostWithoutAnswer(kFunction, status, inp);
        }
        return AnswerWithCandidates(*disks, query, inp);
    });
}

}  // namespace sasmok
