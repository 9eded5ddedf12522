#include "sasmok/discovery/virtual_disk_walk.h"

#include <algorithm>
#include <vector>

#include "platform/host/controller_masks.h"
#include "sasmok/core/common_requests.h"
#include "sasmok/core/log.h"
#include "sasmok/core/replies.h"
#include "sasmok/core/sasutil.h"
#include "sasmok/core/state_word.h"
#include "sasmok/core/store.h"
#include "sasmok/discovery/protection_policy.h"
#include "sasmok/models/discovery.h"
#include "sasmok/properties/virtual_disk.h"

namespace sasmok {
namespace {

// What is read once for all virtual disks of a controller.
struct Walk {
    u32 cid = 0;
    u32 globalNumber = 0;
    WalkReading* reading = nullptr;  // of the controller's walk; never NULL
    OwnedSet controller;
    SL_DRIVE_DISTRIBUTION_T passThroughNames{};
    SL_DRIVE_DISTRIBUTION_T driveNames{};

    // The controller speaks one of the two forms.
    bool extended = false;
    SL_ALL_LDS_ALLOWED_OPER_T plainOps{};
    Reply<MR_LD_ALLOWED_OPS_LIST_EXT> extendedOps;
};

u32 LookUpController(Walk& walk, u32 cid) {
    walk.cid = cid;
    if (const u32 status = GetControllerObject(nullptr, cid, &walk.controller)) return status;
    const u32 family = U32OrZero(walk.controller.get(), SSPROP_CTRL_FAMILY_MASK_U32);
    walk.extended = (family & FAMILY_EXT_LD_ALLOWED_OPS) != 0;
    return GetGlobalControllerNumber(cid, &walk.globalNumber);
}

// The operating system may not know the drives yet; its map is then empty or partial.
u32 NameMapStatus(u32 status) {
    const bool usable = status == SL_ERR_NO_OS_DEVICES || status == SL_ERR_OS_DEVICE_NOT_READY;
    return usable ? SS_STATUS_SUCCESS : status;
}

u32 ReadNameMaps(Walk& walk) {
    if (const u32 status = NameMapStatus(GetepdptidOsnameMap(walk.cid, &walk.passThroughNames))) {
        return status;
    }
    return NameMapStatus(GetVdidOsnameMap(walk.cid, &walk.driveNames));
}

bool ReadAllowedOps(Walk& walk) {
    return walk.extended ? GetVDAllowedOpsExt(walk.cid, &walk.extendedOps)
                         : GetVDAllowedOps(walk.cid, &walk.plainOps);
}

const MR_LD_ALLOWED_OPS* AllowedOpsOf(const Walk& walk, u32 targetId) {
    if (walk.extended) {
        const std::span<const MR_LD_ALLOWED_OPS_EXT> entries = AllowedOps(walk.extendedOps);
        return targetId < entries.size() ? &entries[targetId].allowedOps : nullptr;
    }
    for (const SL_LD_ALLOWED_OPER_T& entry : AllowedOps(walk.plainOps)) {
        if (entry.targetId == targetId) return &entry.allowedOps;
    }
    return nullptr;
}

OwnedSet NewVirtualDisk(const Walk& walk, u32 targetId) {
    return NewSet({{SSPROP_GLOBAL_CONTROLLERNUM_U32, walk.globalNumber},
                   {SSPROP_CONTROLLERNUM_U32, walk.cid},
                   {SSPROP_LOGICAL_DRIVE_NUMBER_U32, targetId},
                   {SSPROP_DEVICEID_U32, targetId},
                   {SSPROP_CONTROLLER_MODEL_U32, ModelOf(walk.controller.get())}});
}

u32 ReadVirtualDisk(const char* function, const Walk& walk, SDOConfig* drive, u32 targetId) {
    const u32 status = GetVdiskProps(drive, AllowedOpsOf(walk, targetId), &walk.driveNames,
                                     walk.extended, *walk.reading);
    if (status != SS_STATUS_SUCCESS) {
        DebugPrint("SASMOK:%s: GetVdiskProps, ProcessLibCommand returns %u", function, status);
    }
    return status;
}

// Takes the name of the first device whose `field` holds `value`.
void PutOsName(SDOConfig* drive, const SL_DRIVE_DISTRIBUTION_T& names, u32 SL_OS_DEVICE_T::*field,
               u32 value) {
    const std::span<const SL_OS_DEVICE_T> devices = MappedDevices(names);
    const auto device = std::ranges::find(devices, value, field);
    if (device == devices.end()) return;
    PutString(drive, SSPROP_OS_DEVICE_NAME_STRING, FixedText(device->osDiskName));
}

void PutOsNameByTarget(SDOConfig* drive, const SL_DRIVE_DISTRIBUTION_T& names, u32 targetId) {
    PutOsName(drive, names, &SL_OS_DEVICE_T::osDriveTarget, targetId % SL_TARGETS_PER_OS_CHANNEL);
}

// A pulled member stays listed as removed, but holds none of the span's data.
bool HasNoDisks(const SDOConfig* drive) {
    const StoreList disks(drive, SS_OBJ_ARRAY_DISK);
    if (disks.status() != SS_STATUS_SUCCESS) return disks.status() == SS_STATUS_NOT_FOUND;
    return std::ranges::all_of(disks, [](const SDOConfig* disk) {
        return FindU64(disk, SSPROP_STATE_U64) == SS_STATE_REMOVED;
    });
}

bool IsMissing(const MR_ARRAY_MEMBER& member) { return member.ref.deviceId == MR_PD_INVALID; }

// Whether the controller has lost every member of each child's span. Spans may differ in length,
// so each is found by its own array. Empty when the controller cannot tell.
std::vector<bool> SpansWithoutMembers(const Walk& walk, const std::vector<OwnedSet>& children) {
    Reply<MR_CONFIG_DATA> config;
    if (ReadConfig(walk.cid, &config) != SS_STATUS_SUCCESS) return {};
    const std::span<const MR_ARRAY> arrays = Arrays(config);
    std::vector<bool> lost;
    for (const OwnedSet& child : children) {
        const auto array = std::ranges::find_if(arrays, [&](const MR_ARRAY& candidate) {
            return FindU32(child.get(), SSPROP_ARRAY_REF_U32) == candidate.arrayRef;
        });
        lost.push_back(array != arrays.end() && !Members(*array).empty() &&
                       std::ranges::all_of(Members(*array), IsMissing));
    }
    return lost;
}

// The device walk deletes a span child that no stored disk lists. A walk of the virtual disks alone
// must not bring one back whose span has lost all its members, or it would stay until the next
// device walk. The child of a new span, whose members are not stored yet, is published.
std::vector<bool> LostSpans(const Walk& walk, const std::vector<OwnedSet>& children) {
    const auto unlisted = [](const OwnedSet& child) { return HasNoDisks(child.get()); };
    if (std::ranges::none_of(children, unlisted)) return {};
    std::vector<bool> lost = SpansWithoutMembers(walk, children);
    for (size_t span = 0; span < lost.size(); ++span) {
        if (!unlisted(children[span])) lost[span] = false;
    }
    return lost;
}

// Returns how the span children fared.
u32 Publish(const Walk& walk, SDOConfig* drive) {
    RalInsertObject(drive, walk.controller.get());
    removeVDBadBlock(drive);
    std::vector<OwnedSet> children;
    u32 status = GetChildVdiskProps(drive, &children);
    const std::vector<bool> lost = LostSpans(walk, children);
    for (size_t span = 0; span < children.size(); ++span) {
        const SDOConfig* child = children[span].get();
        if (span < lost.size() && lost[span]) {
            if (Retrieve(child)) DeleteWithChildren(child);
        } else {
            status = RalInsertObject(child, drive);
        }
    }
    return status;
}

void DiscoverListed(const Walk& walk, u32 targetId) {
    const OwnedSet drive = NewVirtualDisk(walk, targetId);
    if (ReadVirtualDisk("vdDiscoverAll", walk, drive.get(), targetId) != SS_STATUS_SUCCESS) return;
    PutOsNameByTarget(drive.get(), walk.passThroughNames, targetId);
    PutOsNameByTarget(drive.get(), walk.driveNames, targetId);
    Publish(walk, drive.get());
}

void MarkAsPlainAdapter(SDOConfig* controller) {
    if (cache->teb || !MODELS_MARK_NO_VD.Contains(ModelOf(controller))) return;
    const u32 attributes = U32OrZero(controller, SSPROP_ATTRIBUTES_MASK_U32);
    if (attributes & ATTRIB_CTRL_HBA) return;
    PutMask32(controller, SSPROP_ATTRIBUTES_MASK_U32, attributes | ATTRIB_CTRL_HBA);
    RalInsertObject(controller, nullptr);
}

u32 DiscoverAllListed(Walk& walk) {
    if (const u32 status = ReadNameMaps(walk)) return status;
    Reply<MR_LD_LIST> list;
    if (const u32 status = GetLDList(walk.cid, &list)) return status;
    if (Drives(list).empty()) {
        MarkAsPlainAdapter(walk.controller.get());
        return SS_STATUS_SUCCESS;
    }
    if (!ReadAllowedOps(walk)) return SS_STATUS_FAILED;
    // Fewer entries than drives: the list is not of this configuration.
    if (AllowedOps(walk.extendedOps).size() < Drives(list).size()) walk.extendedOps = {};
    for (const MR_LD_LIST_ENTRY& entry : ManagedDrives(list)) {
        DiscoverListed(walk, entry.ref.targetId);
    }
    return SS_STATUS_SUCCESS;
}

}  // namespace

u32 vdDiscoverAll(u32 cid) {
    WalkReading reading(cid);
    return vdDiscoverAll(cid, reading);
}

u32 vdDiscoverAll(u32 cid, WalkReading& reading) {
    if (reading.cid() != cid) return vdDiscoverAll(cid);
    const std::lock_guard lock(cache->discoveryMutex);
    Walk walk{.reading = &reading};
    if (const u32 status = LookUpController(walk, cid)) return status;
    if (!MODELS_WITHOUT_VD_DISCOVERY.Contains(ModelOf(walk.controller.get()))) {
        if (const u32 status = DiscoverAllListed(walk)) return status;
    }
    // The first discovery has stored no spare yet. It evaluates the policy when it ends.
    if (!StateHasAny(INIT_GLOBAL_INIT)) CheckProtectionPolicyforALLVDs();
    return SS_STATUS_SUCCESS;
}

u32 vdDiscoverSingle(u32 cid, u32 vdId) {
    const std::lock_guard lock(cache->discoveryMutex);
    WalkReading reading(cid);
    Walk walk{.reading = &reading};
    if (const u32 status = LookUpController(walk, cid)) return status;
    if (const u32 status = ReadNameMaps(walk)) return status;
    if (!ReadAllowedOps(walk)) return SS_STATUS_FAILED;

    const OwnedSet drive = NewVirtualDisk(walk, vdId);
    ReadVirtualDisk("vdDiscoverSingle", walk, drive.get(), vdId);
    PutOsNameByTarget(drive.get(), walk.passThroughNames, vdId);
    PutOsName(drive.get(), walk.driveNames, &SL_OS_DEVICE_T::ldNumber, vdId);
    return Publish(walk, drive.get());
}

void removeVDBadBlock(SDOConfig* virtualdisk) {
    if (FindU32(virtualdisk, SSPROP_VD_BADBLOCKS_EXIST) == 0U) {
        Withdraw(virtualdisk, SSPROP_VD_BADBLOCKS_EXIST);
    }
}

void DestroyOrphanChildLogicalDrives(const SDOConfig* controller) {
    const std::lock_guard lock(cache->discoveryMutex);
    for (const SDOConfig* drive : StoreList(controller, SS_OBJ_VIRTUAL_DISK)) {
        if (IsSpanChild(drive) && HasNoDisks(drive)) DeleteWithChildren(drive);
    }
}

}  // namespace sasmok
