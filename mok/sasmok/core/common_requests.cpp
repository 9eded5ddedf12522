#include "sasmok/core/common_requests.h"

#include <algorithm>

#include "sasmok/core/log.h"

namespace sasmok {
namespace {

// Room for one entry is enough to learn the size of the extended list. The limit is far above what
// 256 drives need, and only keeps a nonsensical size from being allocated.
constexpr u32 kOpsListProbeSize =
    sizeof(MR_LD_ALLOWED_OPS_LIST_EXT) + sizeof(MR_LD_ALLOWED_OPS_EXT);
constexpr u32 kOpsListSizeLimit = 0x10000;

bool ReadOpsList(u32 ctrlId, u32 size, const char* noMemoryText,
                 Reply<MR_LD_ALLOWED_OPS_LIST_EXT>* list) {
    HostBuffer buffer = HostBuffer::Allocate(size);
    if (!buffer) {
        DebugPrint("SASMOK:GetVDAllowedOpsExt: %s", noMemoryText);
        return false;
    }
    const u32 status = Request(ctrlId, SL_GET_ALL_LDS_ALLOWED_OPERATION).Exchange(buffer.bytes());
    if (status != 0) {
        DebugPrint("SASMOK:GetVDAllowedOpsExt: CallStorelib returns %u", status);
        return false;
    }
    *list = Reply<MR_LD_ALLOWED_OPS_LIST_EXT>(std::move(buffer));
    return true;
}

}  // namespace

u32 GetControllerList(Library library, SL_CTRL_LIST_T* list) {
    const u32 status = Request(library, SL_GET_CTRL_LIST).Read(list);
    if (status != 0) *list = {};
    return status;
}

u32 ReadConfig(u32 ctrlId, Reply<MR_CONFIG_DATA>* config) {
    return Request(ctrlId, SL_READ_CONFIG).Fetch(config);
}

u32 ReadConfigAfterImport(u32 ctrlId, u8 index, Reply<MR_CONFIG_DATA>* view) {
    return Request(ctrlId, SL_READ_CONFIG_AFTER_IMPORT).WithParameter(index).Fetch(view);
}

u32 ClearEventLog(u32 ctrlId) {
    const u32 status = Request(ctrlId, SL_CLEAR_EVENTS).Send();
    if (status == 0) return SS_STATUS_SUCCESS;
    DebugPrint("SASMOK:ClearEventLog: Call to StoreLib returned failure %u", status);
    return status == SL_ERR_INVALID_CTRL ? SS_STATUS_EVENT_LOG_CLEAR_FAILED : SS_STATUS_FAILED;
}

u32 GetPDList(u32 ctrlId, Reply<MR_PD_LIST>* list) {
    return Request(ctrlId, SL_GET_PD_LIST).Fetch(list);
}

u32 GetPDInfo(u16 deviceId, u32 ctrlId, MR_PD_INFO* info) {
    if (!info) return SS_STATUS_ERROR;
    return Request(ctrlId, SL_GET_PD_INFO).ForDisk(deviceId).Read(info);
}

u32 GetLDList(u32 ctrlId, Reply<MR_LD_LIST>* list) {
    return Request(ctrlId, SL_GET_LD_LIST).Fetch(list);
}

u32 GetLDInfo(u32 ctrlId, u8 targetId, MR_LD_INFO* info) {
    return Request(ctrlId, SL_GET_LD_INFO).ForDrive(targetId).Read(info);
}

u32 GetLDProperties(u32 ctrlId, u8 targetId, MR_LD_PROPERTIES* properties) {
    return Request(ctrlId, SL_GET_LD_PROPERTIES).ForDrive(targetId).Read(properties);
}

u32 GetPDsInLD(u32 ctrlId, u8 targetId, SL_PD_IN_LD_T* members) {
    return Request(ctrlId, SL_GET_PD_IN_LD).ForDrive(targetId).Read(members);
}

u32 GetPDSequenceNumber(u32 deviceId, u32 ctrlId, u32* seq) {
    MR_PD_INFO info;
    const u32 status = GetPDInfo(static_cast<u16>(deviceId), ctrlId, &info);
    *seq = status == 0 ? info.ref.seqNum : 0;
    return status;
}

u32 GetLDSequenceNumber(u32 targetId, u32 ctrlId, u32* seq) {
    MR_LD_PROPERTIES properties;
    const u32 status = GetLDProperties(ctrlId, static_cast<u8>(targetId), &properties);
    *seq = status == 0 ? properties.ldRef.seqNum : 0;
    return status;
}

std::optional<u16> CurrentSequenceNumber(DriveTarget drive) {
    u32 seq = 0;
    if (GetLDSequenceNumber(drive.targetId, drive.ctrlId, &seq) != 0) return std::nullopt;
    return static_cast<u16>(seq);
}

u32 GetLdAllowedOperation(u32 ctrlId, u32 targetId, MR_LD_ALLOWED_OPS* ops) {
    return ReadDcmd(ctrlId, MR_DCMD_LD_GET_ALLOWED_OPS, ops, {.words = {targetId}});
}

u32 GetLdAllowedOperationExt(u32 ctrlId, u32 targetId, MR_LD_ALLOWED_OPS_EXT* ops) {
    return ReadDcmd(ctrlId, MR_DCMD_LD_GET_ALLOWED_OPS, ops, {.words = {targetId}});
}

bool GetVDAllowedOps(u32 ctrlId, SL_ALL_LDS_ALLOWED_OPER_T* all) {
    return all && Request(ctrlId, SL_GET_ALL_LDS_ALLOWED_OPERATION).Read(all) == 0;
}

bool GetVDAllowedOpsExt(u32 ctrlId, Reply<MR_LD_ALLOWED_OPS_LIST_EXT>* list) {
    Reply<MR_LD_ALLOWED_OPS_LIST_EXT> head;
    if (!ReadOpsList(ctrlId, kOpsListProbeSize, "Memory allocation failed", &head)) return false;
    if (head->count == 0) return true;
    const u32 size = std::clamp(head->size, kOpsListProbeSize, kOpsListSizeLimit);
    return ReadOpsList(ctrlId, size, "Memory re-allocation failed", list);
}

u32 GetVdidOsnameMap(u32 ctrlId, SL_DRIVE_DISTRIBUTION_T* layout) {
    return layout ? Request(ctrlId, SL_LD_DISTRIBUTION).Read(layout) : 0;
}

u32 GetepdptidOsnameMap(u32 ctrlId, SL_DRIVE_DISTRIBUTION_T* layout) {
    return layout ? Request(ctrlId, SL_PD_DISTRIBUTION).Read(layout) : 0;
}

}  // namespace sasmok
