/*
 * Starts a reconstruction that changes a virtual disk's level, adds disks to it or expands it.
 * Reconfigure settles the target level and one of three rules from the disks and the wishes in
 * param5, then asks the capability query whether that level is on offer under that rule. Only then
 * does Start grow the arrays or list the new disks, and send the request. SSD caches are handed to
 * their own function at the entry.
 */
#include "sasmok/operations/reconfigure.h"

#include <utility>

#include "sasmok/capabilities/reconfiguration.h"
#include "sasmok/core/common_requests.h"
#include "sasmok/core/listed_disks.h"
#include "sasmok/core/outcome.h"
#include "sasmok/core/replies.h"
#include "sasmok/operations/array_growth.h"
#include "sasmok/operations/reconstruction.h"

namespace sasmok {
namespace {

// RAID10 and RAID1E share one firmware level here. RAID50 and RAID60 have none, so Reconfigure
// answers them with an invalid level.
std::optional<u8> FirmwareLevelOf(u32 level) {
    switch (level) {
        case SS_RAID0: return MR_PRL_RAID0;
        case SS_RAID1: return MR_PRL_RAID1;
        case SS_RAID5: return MR_PRL_RAID5;
        case SS_RAID6: return MR_PRL_RAID6;
        case SS_RAID10:
        case SS_RAID1E: return MR_PRL_RAID1E;
        default: return std::nullopt;
    }
}

// The expansion flag outranks the disk counts. Without it, 5 requested disks against 4 members is
// an addition, and 4 against 4 a change of level.
ReconfigurationRule RuleFor(const Reconfiguration& change, const SDOConfig* wishes) {
    if (FindU32(wishes, SSPROP_VD_OCE_POSSIBLE) == 1) return RECONFIG_EXPAND;
    return change.requested.size() > change.members.size() ? RECONFIG_ADD_DISKS
                                                           : RECONFIG_TRANSFORM;
}

// A percentage of 300 is refused, as a cast to 8 bits would turn it into 44. The request is left
// unchanged on failure.
bool EnterPercentage(const SDOConfig* wishes, MR_RECON* request) {
    const std::optional<u32> percent = FindU32(wishes, SSPROP_OCE_EXPANSION_U32);
    if (!percent) {
        DebugPrint("SASMOK:sasReConfigVirtualDisk: user didn't enter any \"%%\" of size for VD");
        return false;
    }
    // Its low bits would be another percentage, and an expansion cannot be undone.
    if (!std::in_range<u8>(*percent)) return false;
    request->expansionPercent = static_cast<u8>(*percent);
    return true;
}

bool Offers(const SDOConfig* answer, u32 level) {
    return std::ranges::any_of(
        FindSets(answer, SSPROP_RESULT_LIST_SDO),
        [&](const SDOConfig* result) { return FindU32(result, SSPROP_RAIDLEVEL_U32) == level; });
}

// The capability query takes its input from the host's own command set, so the rule has to be
// written into param5 and the controller into param6 before the call.
u32 CheckCapabilities(_mokmulti* inp, ReconfigurationRule rule, u32 level) {
    PutU32(SetIn(inp->param5), SSPROP_RULES_U32, rule);
    const StoreList controllers(SetIn(inp->param0), SS_OBJ_CONTROLLER);
    SDOConfig* controller = ControllerIn(controllers);
    if (!controller) return SS_STATUS_RECONSTRUCTION_FAILED;

    PutU32(SetIn(inp->param5), SSPROP_SILENT_U32, rule);
    inp->param6 = controller;
    sasGetcapsReconfig(inp);
    // The query leaves its answer in param6, where the controller was. Taking it out and putting
    // null in its place keeps the host from seeing a set that belongs to this function.
    const OwnedAnswer answer(SetIn(std::exchange(inp->param6, nullptr)));
    if (Offers(answer.get(), level)) return SS_STATUS_SUCCESS;
    DebugPrint("SASMOK:sasReConfigVirtualDisk: exit, drives not specified correctly");
    return SS_STATUS_RECONSTRUCTION_NOT_POSSIBLE;
}

// All of the drive's arrays grow to the same size, that of its smallest member.
u32 setResizeArray(DriveTarget drive, std::span<const NamedDisk> members) {
    std::vector<u16> deviceIds;
    for (const NamedDisk& member : members) deviceIds.push_back(member.deviceId);
    const DiskSizes sizes = ReadDiskSizes(drive.ctrlId, deviceIds);

    Reply<MR_CONFIG_DATA> config;
    if (const u32 status = ReadConfig(drive.ctrlId, &config)) return status;
    MR_LD_INFO info;
    u32 status = GetLDInfo(drive.ctrlId, drive.targetId, &info);
    if (status != MFI_STAT_OK) return status;
    // The loop variable is a copy, so GrowArray is handed a description that can change without
    // altering the configuration that was read.
    for (MR_ARRAY array : Arrays(config)) {
        // An array can serve other virtual disks, so those without a span of this drive are left
        // alone.
        if (std::ranges::count(Spans(info.ldConfig), array.arrayRef, &MR_SPAN::arrayRef) != 0) {
            status = GrowArray("setResizeArray", drive.ctrlId, sizes, &array);
        }
    }
    return status;
}

// The request is passed by value and completed here. A change of level goes out as it came, with
// no operation; an addition also carries the new level, so both can happen in one reconstruction.
u32 Start(const Reconfiguration& change, ReconfigurationRule rule, MR_RECON request) {
    // Where the arrays cannot be grown, the room that they have may still do.
    if (rule == RECONFIG_EXPAND) setResizeArray(change.drive, change.members);
    if (rule == RECONFIG_ADD_DISKS) {
        request.operation = MR_RECON_OP_INSERT;
        // Lists the disks that are not yet members, not all that were requested.
        if (!ListDisks(change.drive.ctrlId, change.Added(), &request)) {
            return SS_STATUS_RECONSTRUCTION_FAILED;
        }
    }
    return StartReconstruction(change.drive, request);
}

u32 Reconfigure(_mokmulti* inp) {
    const std::optional<Reconfiguration> change = ReconfigurationOf(inp);
    const SDOConfig* wishes = SetIn(inp->param5);
    if (!change || !wishes) return SS_STATUS_RECONSTRUCTION_FAILED;
    // The requested disks must include all present members, as this path cannot take a disk away.
    if (!change->Removed().empty()) return SS_STATUS_RECONSTRUCTION_MEMBER_MISSING;

    // Without a level among the wishes the drive keeps its own, as when disks are merely added.
    const u32 level = FindU32(wishes, SSPROP_RAIDLEVEL_U32)
                          .value_or(U32OrZero(change->virtualDisk, SSPROP_RAIDLEVEL_U32));
    const std::optional<u8> firmwareLevel = FirmwareLevelOf(level);
    if (!firmwareLevel) return SS_STATUS_INVALID_RAID_LEVEL;

    MR_RECON request{.operation = MR_RECON_OP_NONE, .newRaidLevel = *firmwareLevel};
    const ReconfigurationRule rule = RuleFor(*change, wishes);
    if (rule == RECONFIG_EXPAND && !EnterPercentage(wishes, &request)) {
        return SS_STATUS_RECONSTRUCTION_FAILED;
    }
    // This must stay ahead of Start, which may already grow the arrays before the reconstruction
    // itself is requested.
    if (const u32 status = CheckCapabilities(inp, rule, level)) return status;
    return Start(*change, rule, request);
}

}  // namespace

u32 sasReConfigVirtualDisk(_mokmulti* inp) {
    const SDOConfig* virtualDisk = SetIn(inp->param0);
    // The cache function completes the command itself, so calling it inside RunAndComplete would
    // post a second completion.
    if (FindU32(virtualDisk, SSPROP_SSD_CACHE_VD_U32) == 1) return sasReConfigEnhancedCache(inp);
    return RunAndComplete("sasReConfigVirtualDisk", SS_ALERT_RECONSTRUCTION_STARTED, virtualDisk,
                          inp, [&] { return Reconfigure(inp); });
}

}  // namespace sasmok
