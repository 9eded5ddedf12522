// The request that adds one logical drive, with the arrays that it lies on.
#include "standin/controllers/model/creation.h"

#include <algorithm>
#include <set>

#include "standin/controllers/firmware/requests.h"

namespace standin {
namespace {

// The i-th span lies on the i-th array.
struct Addition {
    // The order must be kept as received, because AddConfiguration pairs each array with the
    // drive's span by position.
    std::vector<MR_ARRAY> arrays;
    MR_LD_CONFIG drive;
};

// The count comes from the caller, so it is capped at the length of pd to keep the span inside the
// array. A record that claims more members is not accepted by this: BuildsSpan checks the uncapped
// count and refuses it.
std::span<const MR_ARRAY_MEMBER> MembersIn(const MR_ARRAY& record) {
    return {record.pd, std::min<u32>(record.numDrives, MR_MAX_ROW_SIZE)};
}

Array ArrayFrom(const MR_ARRAY& record) {
    Array array{.ref = record.arrayRef, .blocks = record.size};
    for (const MR_ARRAY_MEMBER& member : MembersIn(record)) {
        array.members.push_back(member.ref.deviceId);
    }
    return array;
}

// The buffer holds the header, then arrayCount arrays, then one logical drive. With two arrays it
// must be exactly sizeof(MR_CONFIG_DATA) + 2 * sizeof(MR_ARRAY) + sizeof(MR_LD_CONFIG) bytes.
// Reading the header before any check relies on the AT_LEAST size in kRows.
std::optional<Addition> Unpack(std::span<const u8> data) {
    const auto head = Received<MR_CONFIG_DATA>(data);
    const std::size_t size =
        sizeof head + head.arrayCount * sizeof(MR_ARRAY) + sizeof(MR_LD_CONFIG);
    // The real length, the length that the header claims and the record sizes must all agree. The
    // reads below depend on it: once the size is exact, each array and the trailing drive lie
    // inside the buffer. Spares, and more or fewer than one logical drive, are refused here too.
    if (data.size() != size || head.size != size || head.arraySize != sizeof(MR_ARRAY) ||
        head.logDrvCount != 1 || head.logDrvSize != sizeof(MR_LD_CONFIG) || head.sparesCount != 0) {
        return std::nullopt;
    }
    Addition addition{.drive = Received<MR_LD_CONFIG>(data.last(sizeof(MR_LD_CONFIG)))};
    for (u32 i = 0; i < head.arrayCount; ++i) {
        addition.arrays.push_back(
            Received<MR_ARRAY>(data.subspan(sizeof head + i * sizeof(MR_ARRAY))));
    }
    return addition;
}

// The drive as a whole.

bool BuildsSpan(const MR_CTRL_INFO& info, const MR_LD_PARAMETERS& params, u32 members) {
    const auto& levels = info.raidLevels;
    const bool parity = params.PRL == MR_PRL_RAID5 || params.PRL == MR_PRL_RAID6;
    // Parity levels need the rotating parity qualifier and the others the simple one, so a RAID 5
    // request with MR_RLQ_SIMPLE is refused even if all else fits.
    if (params.RLQ != (parity ? MR_RLQ_ROTATING_PARITY : MR_RLQ_SIMPLE)) return false;
    if (members > std::min<u32>(info.maxArms, MR_MAX_ROW_SIZE)) return false;
    // Only mirrored spans may differ in length.
    if (members != params.numDrives && params.PRL != MR_PRL_RAID1E) return false;
    // Each level needs the controller's support and enough members. RAID 1E goes by the same
    // capability bit as RAID 1 but takes two or more members, where RAID 1 takes exactly two.
    switch (params.PRL) {
        case MR_PRL_RAID0: return levels.raidLevel_0 && members >= 1;
        case MR_PRL_RAID1: return levels.raidLevel_1 && members == 2;
        case MR_PRL_RAID1E: return levels.raidLevel_1 && members >= 2;
        case MR_PRL_RAID5: return levels.raidLevel_5 && members >= 3;
        case MR_PRL_RAID6: return levels.raidLevel_6 && members >= 3;
        default: return false;
    }
}

bool BuildsLevel(const MR_CTRL_INFO& info, const Addition& addition) {
    const MR_LD_PARAMETERS& params = addition.drive.params;
    // A controller that does not allow spanning still builds drives of a single span, so the limit
    // falls to 1 and not to 0.
    const u32 mostSpans = info.adapterOperations.spanningAllowed ? info.maxSpans : 1;
    // The depth is compared with the number of arrays and with 1 before front() is called, so a
    // request without arrays is refused before the empty vector is read. The upper bound also
    // keeps the index into the drive's spans valid in AddConfiguration.
    return params.spanDepth == addition.arrays.size() && params.spanDepth >= 1 &&
           params.spanDepth <= std::min(mostSpans, MR_MAX_SPAN_DEPTH) &&
           params.numDrives == addition.arrays.front().numDrives &&
           (params.SRL == MR_SRL_STRIPED || params.SRL == MR_SRL_SPANNED) &&
           params.stripeSize >= info.stripeSizeOptions.min &&
           params.stripeSize <= info.stripeSizeOptions.max &&
           std::ranges::all_of(addition.arrays, [&](const MR_ARRAY& array) {
               return BuildsSpan(info, params, array.numDrives);
           });
}

// insert reports false for a value already in the set. The drive set is shared by all arrays, so a
// drive named in two different arrays is refused just like one named twice in the same array.
bool NamesEachOnce(const Addition& addition) {
    std::set<u16> arrays;
    std::set<u16> drives;
    for (const MR_ARRAY& array : addition.arrays) {
        if (!arrays.insert(array.arrayRef).second) return false;
        for (const MR_ARRAY_MEMBER& member : MembersIn(array)) {
            if (!drives.insert(member.ref.deviceId).second) return false;
        }
    }
    return true;
}

bool ExceedsLimits(const Controller& controller, const Addition& addition) {
    const Configuration& configuration = controller.configuration;
    const u32 mostPerArray = controller.defaults.maxLdsPerArray;
    std::size_t arrays = configuration.arrays.size();
    for (const MR_ARRAY& array : addition.arrays) {
        // Only arrays that do not exist yet add to the count. With a limit of 4 and 3 arrays
        // present, one new array gives 4 and passes, while two give 5 and fail.
        if (!FindArray(configuration, array.arrayRef)) ++arrays;
        const auto sharers = std::ranges::count_if(
            configuration.logicalDrives,
            [&](const LogicalDrive& drive) { return LiesOn(drive, array.arrayRef); });
        // A limit of 0 means that none is set. Otherwise the array must have room for one more:
        // with a limit of 16, an array that already carries 16 logical drives is full.
        if (mostPerArray != 0 && sharers >= mostPerArray) return true;
    }
    // The two comparisons differ on purpose of counting: the logical drives do not yet include the
    // new one, so reaching the maximum is already too many, while the arrays already include the
    // new ones and may equal it.
    return configuration.logicalDrives.size() >= controller.info.maxLDs ||
           arrays > controller.info.maxArrays;
}

// The order of the checks decides which status a request with several faults receives. A
// reconstruction on any logical drive blocks the addition, even if that drive shares no array with
// the new one.
u32 CheckDrive(const Controller& controller, const Addition& addition) {
    const Configuration& configuration = controller.configuration;
    for (const LogicalDrive& drive : configuration.logicalDrives) {
        if (drive.progress.active.recon) return MFI_STAT_LD_RECON_IN_PROGRESS;
    }
    if (ExceedsLimits(controller, addition)) return MFI_STAT_LD_MAX_CONFIGURED;
    if (FindLogicalDrive(configuration, addition.drive.properties.ldRef.targetId) ||
        !BuildsLevel(controller.info, addition) || !NamesEachOnce(addition)) {
        return MFI_STAT_INVALID_PARAMETER;
    }
    const bool secured = addition.drive.params.encryptionType != MR_LD_ENCRYPTION_NONE;
    // A secured drive needs a lock key on the controller first. Whether each member can encrypt is
    // a separate question, which CheckNewMember answers.
    if (secured && !controller.info.adapterStatus.lockKeyAssigned) {
        return MFI_STAT_LD_SECURE_NOT_ALLOWED;
    }
    return MFI_STAT_OK;
}

// Its arrays and spans.

// The first generation and the integrated controllers take 0 for "whichever is current".
bool TakesSequenceNumberZero(const Controller& controller) {
    const u16 model = controller.info.pci.subDevId;
    // Both ranges include their ends, and the models between them, 0x1F12 to 0x1F1B, do not accept
    // zero.
    return model == 0x021D || (model >= 0x1F01 && model <= 0x1F11) ||
           (model >= 0x1F1C && model <= 0x1F22);
}

bool IsCurrent(const Controller& controller, MR_PD_REF ref) {
    const Drive* drive = FindDrive(controller, ref.deviceId);
    // An unknown drive counts as current here, so that it is not reported as a stale sequence
    // number. For a new array, CheckNewArray then answers MFI_STAT_DEVICE_NOT_FOUND.
    return !drive || ref.seqNum == drive->seqNum ||
           (ref.seqNum == 0 && TakesSequenceNumberZero(controller));
}

// These rules hold for drives that join a new array. Members of an existing array are no longer
// unconfigured and would fail the first test, so CheckArray does not send them here.
u32 CheckNewMember(const Drive& drive, const MR_LD_PARAMETERS& params) {
    if (drive.scsiType != SCSI_DEVICE_DISK || drive.state != MR_PD_STATE_UNCONFIGURED_GOOD ||
        drive.foreign || drive.notSupported || drive.disabledForRemoval) {
        return MFI_STAT_WRONG_STATE;
    }
    if (drive.progress.active.clear) return MFI_STAT_PD_CLEAR_IN_PROGRESS;
    if (params.encryptionType != MR_LD_ENCRYPTION_NONE && !drive.security.fdeCapable) {
        return MFI_STAT_PD_SECURITY_TYPE_WRONG;
    }
    if (params.piType != MR_LD_PI_NONE && !drive.piEligible) return MFI_STAT_INVALID_PARAMETER;
    return MFI_STAT_OK;
}

u32 CheckNewArray(const Controller& controller, const Addition& addition, const MR_ARRAY& array) {
    // The first drive of the whole request sets the block size for every new array, so spans
    // cannot mix block sizes among them. Taking front() is sound because CheckDrive has already
    // refused a request without arrays.
    const Drive* first = FindDrive(controller, addition.arrays.front().pd[0].ref.deviceId);
    for (const MR_ARRAY_MEMBER& member : MembersIn(array)) {
        const Drive* drive = FindDrive(controller, member.ref.deviceId);
        if (!drive || !first) return MFI_STAT_DEVICE_NOT_FOUND;
        if (const u32 status = CheckNewMember(*drive, addition.drive.params)) return status;
        if (drive->Blocks() < array.size) return MFI_STAT_DRIVE_TOO_SMALL;
        // The request describes the member as it will be, online, while the drive itself must
        // still be unconfigured and good, as CheckNewMember has tested.
        if (member.fwState != MR_PD_STATE_ONLINE || drive->blockSize != first->blockSize) {
            return MFI_STAT_INVALID_PARAMETER;
        }
    }
    return MFI_STAT_OK;
}

// Sequence numbers are checked for new and existing arrays alike, and before anything else, so a
// caller with an outdated view of a drive learns that first.
u32 CheckArray(const Controller& controller, const Addition& addition, const MR_ARRAY& array) {
    for (const MR_ARRAY_MEMBER& member : MembersIn(array)) {
        if (!IsCurrent(controller, member.ref)) return MFI_STAT_INVALID_SEQUENCE_NUMBER;
    }
    const Array* existing = FindArray(controller.configuration, array.arrayRef);
    if (!existing) return CheckNewArray(controller, addition, array);
    // An existing array can be shared but not altered. The size must match and the members must
    // come in the same order: drives 4, 5, 6 do not match a request that lists 5, 4, 6.
    const bool same =
        existing->blocks == array.size && existing->members == ArrayFrom(array).members;
    return same ? MFI_STAT_OK : MFI_STAT_INVALID_PARAMETER;
}

// Spans are half-open, so neighbours do not collide: blocks 0 to 99 and a span that starts at 100
// pass, while one that starts at 99 overlaps. Spans on different arrays never overlap.
bool Overlap(const MR_SPAN& a, const MR_SPAN& b) {
    return a.arrayRef == b.arrayRef && a.startBlock < b.startBlock + b.numBlocks &&
           b.startBlock < a.startBlock + a.numBlocks;
}

bool LiesInFreeSpace(const Configuration& configuration, const MR_SPAN& span,
                     const MR_ARRAY& array) {
    // The length is compared with the array first, so the subtraction cannot go below zero. In an
    // array of 1000 blocks, a span of 400 may start at 600 at the latest. Testing it this way also
    // avoids adding a start and a length from the caller, which could wrap.
    const bool inside = span.arrayRef == array.arrayRef && span.numBlocks != 0 &&
                        span.numBlocks <= array.size &&
                        span.startBlock <= array.size - span.numBlocks;
    const auto inTheWay = [&](const LogicalDrive& drive) {
        return std::ranges::any_of(drive.Spans(),
                                   [&](const MR_SPAN& other) { return Overlap(span, other); });
    };
    // The overlap search runs only for a span found to be inside, so the sums that Overlap forms
    // for it stay within the array's size.
    return inside && std::ranges::none_of(configuration.logicalDrives, inTheWay);
}

u32 AddConfiguration(Exchange& x) {
    const std::optional<Addition> addition = Unpack(x.data);
    if (!addition) return SL_ERR_INVALID_DATA_SIZE;
    // CheckDrive has to come before the loop, which relies on its limits for the number of arrays
    // and their members.
    if (const u32 status = CheckDrive(x.controller, *addition)) return status;

    std::vector<Array> arrays;
    for (const MR_ARRAY& array : addition->arrays) {
        if (const u32 status = CheckArray(x.controller, *addition, array)) return status;
        // arrays grows by one per round, so its size is the index of the current array and thus of
        // the span that must lie on it.
        const MR_SPAN& span = addition->drive.span[arrays.size()];
        if (!LiesInFreeSpace(x.controller.configuration, span, array)) {
            return MFI_STAT_INVALID_PARAMETER;
        }
        arrays.push_back(ArrayFrom(array));
    }
    // Nothing is changed until every array and span has passed, so a refused request leaves the
    // configuration as it was.
    AddLogicalDrive(x.machine, x.controller, addition->drive, arrays);
    return MFI_STAT_OK;
}

constexpr RequestRow kRows[] = {
    {SL_ADD_CONFIG, AT_LEAST<MR_CONFIG_DATA>, AddConfiguration, SL_DIR_WRITE},
};

}  // namespace

RequestRows CreationRequests() { return kRows; }

}  // namespace standin
