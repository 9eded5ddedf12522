/*
 * Tells the host how an existing virtual disk can change: which disks it can take, which levels it
 * can move to and how far it can grow in place. FindAnswer rejects objects of the wrong kind,
 * reads the rule, gathers the virtual disk into a Subject, measures its expansion and lets
 * ResultsFor pick the function for the rule. No results with a success means that nothing is
 * possible; a failed status means that the question or a read went wrong. param6 brings the
 * controller in and, for a silent question, carries the answer out.
 */
#include "sasmok/capabilities/reconfiguration.h"

#include <algorithm>
#include <utility>

#include "platform/host/controller_masks.h"
#include "platform/host/disk_masks.h"
#include "sasmok/capabilities/addable_disks.h"
#include "sasmok/capabilities/bounds.h"
#include "sasmok/capabilities/expansion.h"
#include "sasmok/capabilities/migrations.h"
#include "sasmok/core/answers.h"
#include "sasmok/core/attributes.h"
#include "sasmok/core/one_of.h"
#include "sasmok/core/targets.h"

namespace sasmok {
namespace {

constexpr char kFunction[] = "sasGetcapsReconfig";

constexpr u32 kMostRaid10DisksToAdd = 32;

// The virtual disk in question, and what is known of it.
struct Subject {
    const SDOConfig* set = nullptr;
    const SDOConfig* controller = nullptr;
    DriveTarget target{};
    u32 level = 0;
    SetList listed;                         // its members and its dedicated spares
    std::vector<const SDOConfig*> members;  // never empty
    MemberRequirements needs;               // the length is its share of each member
    std::optional<u64> expansion;           // blocks; only where the controller can do it

    u32 MemberCount() const { return static_cast<u32>(members.size()); }
    // With a share of 1000, 4 disks give 3000 as RAID5 and 2000 as RAID6 or RAID10.
    u64 SizeAs(u32 newLevel, u32 disks) const {
        return DataDisksAfterMigration(newLevel, disks) * needs.length;
    }
};

bool IsSecure(const SDOConfig* virtualDisk) {
    return Has(virtualDisk, SSPROP_CURRENT_METHOD_MASK_U32) &&
           HasAttribute(virtualDisk, ATTRIB_VDISK_SECURED);
}

// The first member speaks for all, so the members must be in place before the call. A length of 0
// is let through here and makes ResultsFor offer nothing.
MemberRequirements RequirementsOf(const Subject& vd, u32 number) {
    MemberRequirements needs{
        .kinds = KindsWithSectorOf(vd.members.front()),
        .length = getPartitionLen(vd.members.front(), number, vd.level),
        .secure = IsSecure(vd.set),
        .protectionInformation = U32OrZero(vd.set, SSPROP_VD_PI_ENABLE_U32) != 0,
    };
    // A controller that does not say what it can mix is taken to mix nothing.
    GetControllerPDMixCapabilities(vd.controller, vd.target.ctrlId, &needs.mixing);
    return needs;
}

// None for a virtual disk that cannot be reconfigured in any way.
std::optional<Subject> SubjectOf(const _mokmulti* inp, const SDOConfig* controller) {
    const SDOConfig* set = SetIn(inp->param0);
    const std::optional<DriveTarget> target = DriveTargetOf(set, SSPROP_DEVICEID_U32);
    const std::optional<u32> number = FindU32(set, SSPROP_LOGICAL_DRIVE_NUMBER_U32);
    const std::optional<SetList> listed = SetsIn(inp->param1, inp->param2);
    const u32 level = U32OrZero(set, SSPROP_RAIDLEVEL_U32);
    if (!controller || !target || !number || !listed) return std::nullopt;
    // A missing level was read as 0, which is none of these bits, and ends here too.
    if (!IsOneOf(level, RECONFIGURABLE_LEVELS)) return std::nullopt;

    Subject vd{set, controller, *target, level, *listed, getNonSpareDisks(*listed)};
    if (vd.members.empty()) return std::nullopt;
    // Adding disks or changing the level affects the whole array, so a virtual disk with more than
    // one partition on its first member is refused altogether.
    const bool sharesItsArray = getNumObjPartitions(vd.members.front()) > 1;
    if (sharesItsArray) return std::nullopt;
    vd.needs = RequirementsOf(vd, *number);
    return vd;
}

// A failed read ends the whole question with its status. A controller that cannot expand in place
// is no failure: the expansion stays empty, and the rules that do without it still work.
u32 MeasureExpansion(Subject* vd) {
    std::optional<ArrayUse> use;
    if (const u32 status = ReadArrayUse(vd->target, &use)) {
        DebugPrint("SASMOK:sasGetcapsReconfig: failed to read the configuration, rc=%u", status);
        return status;
    }
    if (use && HasAttribute(vd->controller, ATTRIB_CTRL_EXPAND_IN_PLACE)) {
        vd->expansion = PossibleExpansion(vd->target.ctrlId, vd->members, *use,
                                          U32OrZero(vd->set, SSPROP_STRIPE_SIZE_U32));
    }
    return SS_STATUS_SUCCESS;
}

u64 LargestSize(const Subject& vd) { return LimitsOf(vd.controller, vd.level).maxsize; }

std::vector<Result> Only(Result result) {
    std::vector<Result> results;
    results.push_back(std::move(result));
    return results;
}

Result Layout(u32 level, u64 minSize, u64 maxSize) {
    Result result;
    PutU32(result.set.get(), SSPROP_RAIDLEVEL_U32, level);
    PutU64(result.set.get(), SSPROP_MIN_SIZE_U64, minSize);
    PutU64(result.set.get(), SSPROP_SIZE_U64, maxSize);
    return result;
}

// The virtual disk may change its level as it grows, so the largest of three limits counts. A
// limit that the controller does not state is read as 0 and has no effect on the maximum.
u32 MostDisksToAdd(const Subject& vd) {
    const auto limit = [&](PropertyId id) { return U32OrZero(vd.controller, id); };
    if (vd.level == SS_RAID10 &&
        limit(SSPROP_MAX_NUMBER_OF_DISKS_R10_U32) > kMostRaid10DisksToAdd) {
        return kMostRaid10DisksToAdd;
    }
    return std::max({limit(SSPROP_MAX_NUMBER_OF_DISKS_R0_U32),
                     limit(SSPROP_MAX_NUMBER_OF_DISKS_R5_U32),
                     limit(SSPROP_MAX_NUMBER_OF_DISKS_R6_U32)});
}

// RAID10 grows by pairs. RAID0 has no redundancy to give up, so it needs a new disk if there is
// one, and 0 is left for growth in place. The redundant levels can change without a new disk.
u32 FewestDisksToAdd(u32 level, bool anyAddable) {
    if (level == SS_RAID10) return 2;
    return level == SS_RAID0 && anyAddable ? 1 : 0;
}

// Any change of a redundant virtual disk adds at least one member's share to its size.
bool WouldOutgrowController(const Subject& vd) {
    // A RAID5 of 4 members with a share of 1000 holds 3000, and 4000 as RAID0 on the same disks.
    // RAID0 is exempt because it need not grow: 1 member plus 1 new disk stays at 1000 as RAID1.
    return vd.level != SS_RAID0 &&
           U64OrZero(vd.set, SSPROP_SIZE_U64) + vd.needs.length > LargestSize(vd);
}

std::vector<Result> AddableDisks(const Subject& vd, SetList requested) {
    if (WouldOutgrowController(vd)) {
        DebugPrint(
            "SASMOK:sasGetcapsReconfig: VD cannot be transformed as new VD will be bigger than "
            "max");
        return {};
    }
    const u32 most = MostDisksToAdd(vd);
    std::vector<const SDOConfig*> addable = getFreeDiskList(requested, vd.needs);
    // The other levels can always give up redundancy. These two need disks or free space.
    if (vd.level == SS_RAID0 || vd.level == SS_RAID10) {
        if (vd.MemberCount() >= most) addable.clear();
        // With no disk to add, room to expand in place is still worth an answer, which then has an
        // empty disk list.
        if (addable.empty() && !vd.expansion) return {};
    }
    Result result{.disks = Clones(addable)};
    SDOConfig* set = result.set.get();
    PutU32(set, SSPROP_MIN_ADD_DISKS_U32, FewestDisksToAdd(vd.level, !addable.empty()));
    PutU32(set, SSPROP_MAX_ADD_DISKS_U32, most);
    if (vd.expansion) PutU32(set, SSPROP_VD_OCE_POSSIBLE, 1);
    return Only(std::move(result));
}

// 0 unless the request is every member and otherwise only suitable free disks. The virtual disk's
// own spares may be listed too, and stay spares.
u32 CountAddedDisks(const Subject& vd, SetList requested) {
    const auto nonRaid = [](const SDOConfig* disk) { return isADiskNonRaid(disk, false); };
    if (std::ranges::any_of(requested, nonRaid)) return 0;
    const std::vector<const SDOConfig*> added = getNonMemberDisks(vd.listed, requested);
    // With members A and B, own spare S and new disk C, the request A, B, S, C has 3 disks that
    // are no spares, which equals 2 members plus 1 added. Leaving out B fails the first test, and
    // a C that is itself a spare fails the second.
    const bool exact = getNonMemberDisks(requested, vd.members).empty() &&
                       getNonSpareDisks(requested).size() == vd.members.size() + added.size();
    // One unsuitable disk spoils the whole request instead of being dropped from it.
    const bool suitable = getFreeDiskList(added, vd.needs).size() == added.size();
    return exact && suitable ? static_cast<u32>(added.size()) : 0;
}

// A RAID5 of 3 members with a share of 1000 and 1 added disk is offered 4000 as RAID0, 3000 as
// RAID5 and 2000 as RAID6, as far as the controller takes the level and the size. Minimum and
// maximum are equal because each migration has just one size.
std::vector<Result> LayoutsWithAddedDisks(const Subject& vd, SetList requested) {
    const u32 added = CountAddedDisks(vd, requested);
    if (added == 0) return {};
    const u32 supported = U32OrZero(vd.controller, SSPROP_RAIDLEVEL_MASK_U32);
    std::vector<Result> results;
    for (const u32 level : LevelsWithAddedDisks(vd.level, vd.MemberCount(), added)) {
        const u64 size = vd.SizeAs(level, vd.MemberCount() + added);
        if ((supported & level) && size <= LargestSize(vd)) {
            results.push_back(Layout(level, size, size));
        }
    }
    return results;
}

std::vector<Result> LayoutsWithSameDisks(const Subject& vd) {
    std::vector<Result> results;
    // RAID10 is listed only when there is an expansion, and then keeps its level.
    for (const u32 level : LevelsWithSameDisks(vd.level, vd.expansion.has_value())) {
        const u64 size = vd.SizeAs(level, vd.MemberCount());
        results.push_back(Layout(level, size, size));
    }
    return results;
}

// The size offered is what can be added, not the total.
std::vector<Result> Expansion(const Subject& vd) {
    if (!vd.expansion) return {};
    // The expansion is counted in blocks on each member: 2048 blocks of 512 bytes are 1 MiB, so a
    // RAID5 of 4 members is offered 3 MiB.
    const u64 bytesEach = *vd.expansion * vd.needs.kinds.sector;
    Result result =
        Layout(vd.level, 0, DataDisksAfterMigration(vd.level, vd.MemberCount()) * bytesEach);
    PutU32(result.set.get(), SSPROP_VD_OCE_POSSIBLE, 1);
    return Only(std::move(result));
}

std::vector<Result> ResultsFor(u32 rule, const Subject& vd, std::optional<SetList> requested) {
    if (vd.needs.length == 0) return {};
    if (rule == RECONFIG_ADDABLE_DISKS && requested) return AddableDisks(vd, *requested);
    if (rule == RECONFIG_ADD_DISKS && requested) return LayoutsWithAddedDisks(vd, *requested);
    if (rule == RECONFIG_TRANSFORM) return LayoutsWithSameDisks(vd);
    if (rule == RECONFIG_EXPAND) return Expansion(vd);
    return {};
}

bool ListsAnother(const void* sets, const void* count) {
    // A list that cannot be read is not another object. SubjectOf and ResultsFor answer it with
    // nothing.
    const std::optional<SetList> disks = SetsIn(sets, count);
    return disks && std::ranges::any_of(*disks, [](const SDOConfig* disk) {
               return NamesAnother(disk, {SS_OBJ_ARRAY_DISK});
           });
}

// An incomplete question is answered with nothing. A question about another object would have
// the host read that its virtual disk cannot change, so it fails instead.
bool AsksAboutAnother(const _mokmulti* inp, const SDOConfig* controller) {
    return NamesAnother(SetIn(inp->param0), {SS_OBJ_VIRTUAL_DISK, SS_OBJ_EPD_DISK}) ||
           NamesAnother(controller, {SS_OBJ_CONTROLLER}) ||
           ListsAnother(inp->param1, inp->param2) || ListsAnother(inp->param3, inp->param4);
}

// Leaves `answer` empty when nothing is possible.
u32 FindAnswer(const _mokmulti* inp, const SDOConfig* controller, OwnedAnswer* answer) {
    // Comes before the checks that end in success without an answer, which would otherwise hide
    // the wrong object.
    if (AsksAboutAnother(inp, controller)) return SS_STATUS_FAILED;
    const std::optional<u32> rule = FindU32(SetIn(inp->param5), SSPROP_RULES_U32);
    if (!rule) return SS_STATUS_SUCCESS;
    std::optional<Subject> vd = SubjectOf(inp, controller);
    if (!vd) return SS_STATUS_SUCCESS;
    if (const u32 status = MeasureExpansion(&*vd)) return status;
    std::vector<Result> results = ResultsFor(*rule, *vd, SetsIn(inp->param3, inp->param4));
    if (!results.empty()) *answer = NewAnswer(std::move(results));
    return SS_STATUS_SUCCESS;
}

u32 AnswerSilently(_mokmulti* inp) {
    // The caller frees whatever it finds in the slot, and the controller is not its to free.
    const SDOConfig* controller = SetIn(std::exchange(inp->param6, nullptr));
    OwnedAnswer answer;
    const u32 status =
        ContainedStatus(kFunction, [&] { return FindAnswer(inp, controller, &answer); });
    // Ownership passes to the caller. After a failure the slot holds null, as FindAnswer sets the
    // answer only as its last step.
    inp->param6 = answer.release();
    return status;
}

}  // namespace

// A silent question gets its status as the return value and its answer in param6. Otherwise the
// outcome is posted, and a success without results goes the same way as a failure, with its own
// status.
u32 sasGetcapsReconfig(_mokmulti* inp) {
    if (Has(SetIn(inp->param5), SSPROP_SILENT_U32)) return AnswerSilently(inp);
    return Answering(kFunction, inp, [&] {
        OwnedAnswer answer;
        const u32 status = FindAnswer(inp, SetIn(inp->param6), &answer);
        return answer ? PostAnswer(kFunction, std::move(answer), inp)
                      : PostWithoutAnswer(kFunction, status, inp);
    });
}

}  // namespace sasmok
