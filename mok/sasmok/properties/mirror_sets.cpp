// Tells the host which members of a RAID10 or RAID1E mirror each other.
#include "platform/host/controller_masks.h"
#include "sasmok/core/common_requests.h"
#include "sasmok/core/log.h"
#include "sasmok/core/replies.h"
#include "sasmok/core/sasutil.h"
#include "sasmok/core/targets.h"
#include "sasmok/properties/config_queries.h"
#include "sasmok/properties/virtual_disk.h"
#include "sasmok/sasmok.h"

namespace sasmok {
namespace {

using Disks = std::span<SDOConfig* const>;

// In these families pair numbers run on from one span to the next; in the others each span starts
// again at 0.
constexpr u32 kFamiliesNumberingAcrossSpans =
    FAMILY_SECOND_GENERATION | FAMILY_ENHANCED_RAID10 | FAMILY_THIRD_GENERATION;

// A missing member has no disk to mark, but its position still counts in NumberSpan, so its
// partner and the later pairs keep their numbers.
void PutMirrorId(Disks disks, u16 deviceId, u32 number) {
    if (deviceId == MR_PD_INVALID) {
        return DebugPrint("SASMOK:sasAddPDMirrorInfo: Missing/Invalid PD");
    }
    for (SDOConfig* disk : disks) {
        if (FindU32(disk, SSPROP_DEVICEID_U32) == deviceId) {
            PutU32(disk, SSPROP_RAID10_MIRRORID_U32, number);
        }
    }
}

// Neighbours in an array mirror each other. Returns the number of the last pair.
u32 NumberSpan(Disks disks, const Reply<MR_CONFIG_DATA>& config, const MR_SPAN& span, u32 number) {
    for (const MR_ARRAY& array : Arrays(config)) {
        if (array.arrayRef != span.arrayRef) continue;
        const std::span<const MR_ARRAY_MEMBER> members = Members(array);
        for (size_t position = 0; position < members.size(); ++position) {
            // The number moves on at positions 2, 4 and so on. Six members starting from 0 get 0,
            // 0, 1, 1, 2, 2, and the call returns 2. If no array matches the span, the number
            // comes back unchanged.
            if (position > 0 && position % 2 == 0) ++number;
            PutMirrorId(disks, members[position].ref.deviceId, number);
        }
    }
    return number;
}

// Two spans of two pairs are numbered 0, 1 and 2, 3 when counting across spans, and 0, 1 in both
// spans otherwise.
void NumberDrive(Disks disks, const Reply<MR_CONFIG_DATA>& config, const MR_LD_CONFIG& drive,
                 bool acrossSpans) {
    u32 first = 0;
    for (const MR_SPAN& span : Spans(drive)) {
        const u32 last = NumberSpan(disks, config, span, first);
        if (acrossSpans) first = last + 1;
    }
}

// Span children are left out because the walk over a drive's spans already covers them through
// their parent.
bool IsMirroredDriveOf(const SDOConfig* drive, u32 cid) {
    return IsOurs(drive) && FindU32(drive, SSPROP_CONTROLLERNUM_U32) == cid &&
           !IsSpanChild(drive) && HasMirrorSets(U32OrZero(drive, SSPROP_RAIDLEVEL_U32));
}

// True for an empty list as well, so a drive without stored members is not renumbered unless
// forced.
bool AllNumbered(const StoreList& members) {
    return std::ranges::all_of(
        members, [](const SDOConfig* disk) { return Has(disk, SSPROP_RAID10_MIRRORID_U32); });
}

}  // namespace

bool HasMirrorSets(u32 level) { return level == SS_RAID10 || level == SS_RAID1E; }

u32 sasAddPDMirrorInfo(u32 controllerid, u8 deviceid, Disks adiskarray) {
    MR_LD_INFO info;
    // Only the status matters: a drive that the controller does not report ends the call before
    // any disk is changed.
    if (const u32 status = GetLDInfo(controllerid, deviceid, &info)) return status;
    Reply<MR_CONFIG_DATA> config;
    if (const u32 status = ReadConfig(controllerid, &config)) return status;

    const OwnedSet controller = FindController(controllerid);
    const u32 model = ModelOf(controller.get());
    const u32 family = U32OrZero(controller.get(), SSPROP_CTRL_FAMILY_MASK_U32);
    const bool acrossSpans = (family & kFamiliesNumberingAcrossSpans) != 0;
    for (const MR_LD_CONFIG& drive : LogicalDrives(config)) {
        // When numbers run across spans, every mirrored drive of the configuration is numbered,
        // not just the requested one. Each drive starts at 0, and only disks in the caller's list
        // are marked.
        const bool wanted = acrossSpans || drive.properties.ldRef.targetId == deviceid;
        if (wanted && HasMirrorSets(GetRAIDLevel(drive.params, model))) {
            NumberDrive(adiskarray, config, drive, acrossSpans);
        }
    }
    return SS_STATUS_SUCCESS;
}

u32 sasGetRAID10vd(const SDOConfig* ctrlsdo, u32 controllerid, bool force) {
    // Held from listing the drives to the last insert, so reading the members, numbering them and
    // putting them back is one step for others that take this mutex.
    const std::lock_guard lock(cache->discoveryMutex);
    const StoreList drives(nullptr, SS_OBJ_VIRTUAL_DISK);
    // No virtual disks in the store at all is an error, while a store with none that is mirrored
    // on this controller gives success.
    u32 status = drives.empty() ? SS_STATUS_ERROR : SS_STATUS_SUCCESS;
    for (const SDOConfig* drive : drives) {
        const std::optional<u8> targetId = TargetIdOf(drive);
        if (!targetId || !IsMirroredDriveOf(drive, controllerid)) continue;
        const StoreList members(drive, SS_OBJ_ARRAY_DISK);
        status = members.status();
        if (status != SS_STATUS_SUCCESS) continue;
        // One member without a number is enough. From then on force stays set, so the mirrored
        // drives that follow in the list are numbered again too.
        force = force || !AllNumbered(members);
        if (!force) {
            DebugPrint(
                "SASMOK:sasGetRAID10vd(): PDs already have MirrorSet Info, possible with slicing");
            continue;
        }
        status = sasAddPDMirrorInfo(controllerid, *targetId, members);
        for (const SDOConfig* member : members) status = RalInsertObject(member, ctrlsdo);
    }
    return status;
}

}  // namespace sasmok
