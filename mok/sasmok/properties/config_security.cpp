// Configuration queries about keys and self-encrypting disks.
#include "platform/host/codes.h"
#include "platform/host/disk_masks.h"
#include "sasmok/core/common_requests.h"
#include "sasmok/core/log.h"
#include "sasmok/core/replies.h"
#include "sasmok/core/store.h"
#include "sasmok/properties/config_queries.h"

namespace sasmok {
namespace {

constexpr std::string_view kUnknownKeyId = "UNKNOWNKEYID";

bool IsVisible(char c) { return c >= '!' && c <= '~'; }
bool NeedsQuoting(char c) { return c == '\\' || c == '\''; }

void CopyPrintable(const KeyId& reply, KeyId* keyId) {
    const std::string_view text = FixedText(reply.text);
    DebugPrint("SASMOK:getSecurityKeyID:len=strlen(keyID):%d", static_cast<int>(text.size()));
    const bool proper = std::ranges::all_of(text, IsVisible);
    DebugPrint("SASMOK:getSecurityKeyID: %s", proper ? "proper keyID" : "keyID is not proper");

    // The last byte stays a terminator, even when the firmware filled the field.
    const std::string_view shown =
        (proper ? text : kUnknownKeyId).substr(0, sizeof keyId->text - 1);
    std::ranges::fill(keyId->text, '\0');
    std::ranges::replace_copy_if(shown, keyId->text, NeedsQuoting, '_');
}

std::optional<bool> AnyIsSecured(u32 cid, std::span<const MR_LD_LIST_ENTRY> drives) {
    bool allRead = true;
    for (const MR_LD_LIST_ENTRY& drive : drives) {
        DebugPrint("SASMOK:IsSecureVDPresent: Getting ld information");
        MR_LD_INFO info;
        if (const u32 status = GetLDInfo(cid, drive.ref.targetId, &info)) {
            DebugPrint(
                "SASMOK:IsSecureVDPresent: exit, ProcessLibCommand failes for vd(targetId=%u). "
                "Return code is %u",
                drive.ref.targetId, status);
            allRead = false;
        } else if (info.ldConfig.params.encryptionType == MR_LD_ENCRYPTION_FDE) {
            DebugPrint("SASMOK:IsSecureVDPresent: exit: ld encryption type= %u",
                       info.ldConfig.params.encryptionType);
            return true;
        }
    }
    return allRead ? std::optional(false) : std::nullopt;
}

bool IsSelfEncrypting(u32 cid, u16 deviceId) {
    MR_PD_INFO info;
    if (GetPDInfo(deviceId, cid, &info) != SS_STATUS_SUCCESS) return false;
    if (!info.security.fdeCapable) DebugPrint("SASMOK:IsSEDOnlyVD: NOn SED is available");
    return info.security.fdeCapable;
}

}  // namespace

u32 getSecurityKeyID(KeyId* pKeyId, bool CntrlKeyId, u16 PddeviceId, u32 CntrlId) {
    DebugPrint("SASMOK:getSecurityKeyID entry");
    if (CntrlKeyId) DebugPrint("SASMOK:getSecurityKeyID request the controllerkeyid");
    const u16 deviceId = CntrlKeyId ? MR_CTRL_LOCK_KEY_OF_CONTROLLER : PddeviceId;
    KeyId reply;
    const u32 status =
        ReadDcmd(CntrlId, MR_DCMD_CTRL_LOCK_KEY_KEYID_GET, &reply.text, {.halves = {deviceId}});
    if (status == MFI_STAT_WRONG_STATE) {
        DebugPrint("SASMOK:getSecurityKeyID DeviceId must be secured to retrieve keyID");
    } else if (status != SS_STATUS_SUCCESS) {
        DebugPrint("SASMOK:getSecurityKeyID get Key ID command failed rval: %d",
                   static_cast<int>(status));
    } else if (pKeyId) {
        CopyPrintable(reply, pKeyId);
    }
    DebugPrint("SASMOK:getSecurityKeyID exit");
    return status;
}

u32 GetVirtualDiskEncryptionType(const SDOConfig* virtualdisk, bool* isEncryptionEnabled) {
    LOG_DETAIL("GetVirtualDiskEncryptionType: entry");
    const std::optional<u32> attributes = FindU32(virtualdisk, SSPROP_ATTRIBUTES_MASK_U32);
    *isEncryptionEnabled = (attributes.value_or(0) & ATTRIB_VDISK_SECURED) != 0;
    if (!attributes) {
        LOG_DETAIL("GetVirtualDiskEncryptionType: failed to get the attrib mask");
        return SS_STATUS_ERROR;
    }
    if (*isEncryptionEnabled) {
        DebugPrint("SASMOK:GetVirtualDiskEncryptionType: this VD is secure, exit this function");
    }
    LOG_DETAIL("GetVirtualDiskEncryptionType: exit");
    return SS_STATUS_SUCCESS;
}

std::optional<bool> IsSecureVDPresent(u32 controllerId) {
    DebugPrint("SASMOK: IsSecureVDPresent:entry");
    DebugPrint("SASMOK:IsSecureVDPresent: calling storlib for vd list...");
    Reply<MR_LD_LIST> list;
    if (const u32 status = GetLDList(controllerId, &list)) {
        DebugPrint("SASMOK:IsSecureVDPresent: exit, storelib returns %u", status);
        return std::nullopt;
    }
    const std::optional<bool> present = AnyIsSecured(controllerId, ManagedDrives(list));
    DebugPrint("SASMOK: IsSecureVDPresent:exit");
    return present;
}

bool IsSEDOnlyVD(u32 controllerId, u8 deviceId) {
    SL_PD_IN_LD_T list;
    if (GetPDsInLD(controllerId, deviceId, &list) != SS_STATUS_SUCCESS) return false;
    return std::ranges::all_of(Members(list), [&](u16 member) {
        return member == MR_PD_INVALID || IsSelfEncrypting(controllerId, member);
    });
}

bool IsSEDOnlyVD(const SDOConfig* vd) {
    const StoreList members(vd, SS_OBJ_ARRAY_DISK);
    return std::ranges::all_of(members, [](const SDOConfig* disk) {
        return (U32OrZero(disk, SSPROP_ATTRIBUTES_MASK_U32) & ATTRIB_DISK_SELF_ENCRYPTING) != 0;
    });
}

}  // namespace sasmok
