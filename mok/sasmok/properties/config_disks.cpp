// Configuration queries about physical disks and spares.
#include "platform/host/codes.h"
#include "sasmok/core/common_requests.h"
#include "sasmok/core/log.h"
#include "sasmok/core/property_sets.h"
#include "sasmok/core/replies.h"
#include "sasmok/properties/config_queries.h"

namespace sasmok {
namespace {

constexpr u32 kMaxGlobalSpares = 2;

struct DiskCount {
    u32 count = 0;
    u32 lastStatus = SS_STATUS_SUCCESS;
};

// Counts the readable disks that `matches` accepts; none without a device list.
std::optional<DiskCount> CountDisks(const char* function, u32 cid, std::optional<u32> except,
                                    bool (*matches)(const MR_PD_INFO&)) {
    DebugPrint("SASMOK:%s: calling storlib for physical device list...", function);
    Reply<MR_PD_LIST> list;
    if (const u32 status = GetPDList(cid, &list)) {
        DebugPrint("SASMOK:%s: exit, ProcessLibCommand returns %u", function, status);
        return std::nullopt;
    }
    DiskCount disks;
    for (const MR_PD_ADDRESS& device : Devices(list)) {
        if (device.scsiDevType != SCSI_DEVICE_DISK || device.deviceId == except) continue;
        MR_PD_INFO info;
        disks.lastStatus = GetPDInfo(device.deviceId, cid, &info);
        if (disks.lastStatus != SS_STATUS_SUCCESS) {
            DebugPrint("SASMOK:%s: exit, For PDINFO - CallStorelib returns %u", function,
                       disks.lastStatus);
        } else if (matches(info)) {
            ++disks.count;
        }
    }
    return disks;
}

bool IsGlobalSpare(const MR_PD_INFO& info) { return info.state.ddf.pdType.isGlobalSpare; }

bool IsConfigured(const MR_PD_INFO& info) {
    return info.state.ddf.pdType.inVD || info.properties.isEPD || IsGlobalSpare(info);
}

bool HasMemberNotOnline(const MR_ARRAY& array) {
    for (const MR_ARRAY_MEMBER& member : Members(array)) {
        DebugPrint("SASMOK:DoesSpanAlreadyHaveOfflineDrives: device=%u state=%u",
                   member.ref.deviceId, member.fwState);
        if (member.fwState != MR_PD_STATE_ONLINE) return true;
    }
    return false;
}

bool Covers(const MR_SPARE& spare, const MR_LD_CONFIG& drive) {
    for (const u16 arrayRef : ArrayRefs(spare)) {
        for (const MR_SPAN& span : Spans(drive)) {
            DebugPrint("SASMOK:IsLogicalDriveAlreadyProtected: yes, array=%u array=%u", arrayRef,
                       span.arrayRef);
            if (arrayRef != span.arrayRef) continue;
            DebugPrint("SASMOK:IsLogicalDriveAlreadyProtected: yes, array=%u pddevice=%u", arrayRef,
                       spare.ref.deviceId);
            return true;
        }
    }
    return false;
}

}  // namespace

u32 GetConfiguredPDCount(u32 ctrlId, u32* pnConfigPDCount) {
    DebugPrint("SASMOK:GetConfiguredPDCount: entry, controllerid=%u", ctrlId);
    const auto disks = CountDisks("GetConfiguredPDCount", ctrlId, std::nullopt, IsConfigured);
    if (!disks) return SS_STATUS_FAILED;
    if (pnConfigPDCount) *pnConfigPDCount = disks->count;
    DebugPrint("SASMOK:GetConfiguredPDCount: exit , rc = %u ConfigPDCount=%d", disks->lastStatus,
               static_cast<int>(disks->count));
    return disks->lastStatus;
}

u32 CheckGlobalHotSpareLimit(u32 ctrlId, u32 deviceId) {
    DebugPrint("SASMOK:CheckGlobalHotSpareLimit: entry, c=%u d=%u", ctrlId, deviceId);
    const auto spares = CountDisks("CheckGlobalHotSpareLimit", ctrlId, deviceId, IsGlobalSpare);
    if (!spares) return SS_STATUS_FAILED;
    const u32 status = spares->count < kMaxGlobalSpares ? SS_STATUS_SUCCESS : SS_STATUS_FAILED;
    DebugPrint("SASMOK:CheckGlobalHotSpareLimit: exit , rc = %u", status);
    return status;
}

bool DoesSpanAlreadyHaveOfflineDrives(const SDOConfig* arraydisk,
                                      const Reply<MR_CONFIG_DATA>& pConfigData) {
    DebugPrint("SASMOK:DoesSpanAlreadyHaveOfflineDrives: entry");
    const u32 arrayRef = U32OrZero(arraydisk, SSPROP_ARRAY_REF_U32);
    const bool isoff = std::ranges::any_of(Arrays(pConfigData), [&](const MR_ARRAY& array) {
        return array.arrayRef == arrayRef && HasMemberNotOnline(array);
    });
    DebugPrint("SASMOK:DoesSpanAlreadyHaveOfflineDrives: exit");
    return isoff;
}

u32 IsLogicalDriveAlreadyProtected(u32 controllerid, u8 ldid, bool* isprotected) {
    DebugPrint("SASMOK:IsLogicalDriveAlreadyProtected: entry, controller=%u ld=%u", controllerid,
               ldid);
    Reply<MR_CONFIG_DATA> config;
    MR_LD_INFO info;
    u32 status = ReadConfig(controllerid, &config);
    if (status == SS_STATUS_SUCCESS) status = GetLDInfo(controllerid, ldid, &info);
    const auto covers = [&](const MR_SPARE& spare) { return Covers(spare, info.ldConfig); };
    *isprotected = status == SS_STATUS_SUCCESS && std::ranges::any_of(Spares(config), covers);
    if (!*isprotected) DebugPrint("SASMOK:IsLogicalDriveAlreadyProtected: exit, rc=%u", status);
    return status;
}

}  // namespace sasmok
