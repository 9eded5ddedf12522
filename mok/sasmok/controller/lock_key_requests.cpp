#include "sasmok/controller/lock_key_requests.h"

#include <array>
#include <cstring>
#include <limits>

#include "platform/storelib/controller.h"
#include "sasmok/core/log.h"
#include "sasmok/core/outcome.h"
#include "sasmok/core/requests.h"

namespace sasmok {
namespace {

constexpr Refusal kSecurityRefusals[] = {
    {MFI_STAT_INVALID_CMD, SS_STATUS_INVALID_COMMAND},
    {MFI_STAT_FEATURE_SECURITY_NOT_ENABLED, SS_STATUS_SECURITY_NOT_ENABLED},
    {MFI_STAT_LOCK_KEY_ALREADY_EXISTS, SS_STATUS_LOCK_KEY_EXISTS},
    {MFI_STAT_LOCK_KEY_REKEY_NOT_ALLOWED, SS_STATUS_REKEY_NOT_ALLOWED},
    {MFI_STAT_LOCK_KEY_INVALID, SS_STATUS_LOCK_KEY_INVALID},
    {MFI_STAT_SECURE_LD_EXISTS, SS_STATUS_SECURE_VD_EXISTS},
    {MFI_STAT_REPROVISION_NOT_ALLOWED, SS_STATUS_REPROVISION_NOT_ALLOWED},
    {MFI_STAT_LOCK_KEY_EKM_NO_BOOT_AGENT, SS_STATUS_KEY_SERVER_NO_BOOT_AGENT},
};

// Each holds secrets and is wiped when it goes.
template <class Record>
struct Wiped {
    Wiped() = default;
    ~Wiped() { explicit_bzero(&record, sizeof record); }
    Wiped(const Wiped&) = delete;
    Wiped& operator=(const Wiped&) = delete;

    Record record{};
};

using ApplyBuffer = std::array<u8, MR_PD_LOCK_KEY_APPLY_MAX_SIZE>;

void CopyText(std::span<char> field, const char* text) {
    const size_t length = strnlen(text, field.size() - 1);
    std::memcpy(field.data(), text, length);
}

// The values in the record's order; false when they do not fit.
bool Fill(std::span<const std::span<const u8>, 4> values, ApplyBuffer* buffer, u32* length) {
    auto* head = reinterpret_cast<MR_PD_LOCK_KEY_APPLY_HEAD*>(buffer->data());
    u8* lengths[] = {&head->keyLength, &head->keyIdLength, &head->newKeyLength,
                     &head->newKeyIdLength};
    size_t used = sizeof(MR_PD_LOCK_KEY_APPLY_HEAD);
    for (size_t i = 0; i < values.size(); ++i) {
        const std::span<const u8> value = values[i];
        if (value.size() > std::numeric_limits<u8>::max()) return false;
        if (value.size() > buffer->size() - used) return false;
        *lengths[i] = static_cast<u8>(value.size());
        if (!value.empty()) std::memcpy(buffer->data() + used, value.data(), value.size());
        used += value.size();
    }
    *length = static_cast<u32>(used);
    return true;
}

std::span<const u8> BytesOfText(std::span<const char> text) {
    return {reinterpret_cast<const u8*>(text.data()), text.size()};
}

u32 SendApply(u32 ctrlId, MR_PD_REF disk, std::span<const std::span<const u8>, 4> values) {
    if (values[0].empty()) {
        DebugPrint("SASMOK:sasSetControllerApplyLockKeys: no key to apply");
        return SS_STATUS_KEY_SERVER_COMMUNICATION_ERROR;
    }
    ApplyBuffer buffer{};
    u32 length = 0;
    const bool fits = Fill(values, &buffer, &length);
    if (!fits) {
        explicit_bzero(buffer.data(), buffer.size());
        DebugPrint("SASMOK:sasSetControllerApplyLockKeys: the keys do not fit the record");
        return SS_STATUS_FAILED;
    }
    DebugPrint("SASMOK:sasSetControllerApplyLockKeys: lengths %u %u %u %u, disk 0x%x",
               static_cast<u32>(values[0].size()), static_cast<u32>(values[1].size()),
               static_cast<u32>(values[2].size()), static_cast<u32>(values[3].size()),
               disk.deviceId);
    const u32 status =
        SendDcmd(ctrlId, MR_DCMD_PD_LOCK_KEY_APPLY, SL_DIR_WRITE, std::span(buffer).first(length),
                 {.halves = {disk.deviceId, disk.seqNum}});
    explicit_bzero(buffer.data(), buffer.size());
    DebugPrint("SASMOK:sasSetControllerApplyLockKeys: returns %u", status);
    return status;
}

}  // namespace

u32 sasGetCOntrollerSecurityErrorCode(u32 status) {
    return HostStatusOf(status, kSecurityRefusals, status);
}

u32 sasEnableControllerSecurityModes(u32 ctrlId, u32 operation, u32 mode, const char* passphrase,
                                     const char* keyId) {
    DebugPrint("SASMOK:sasEnableControllerSecurityModes: operation %u mode %u", operation, mode);
    if (operation == SECURITY_DELETE_KEY) {
        return SendDcmd(ctrlId, MR_DCMD_CTRL_LOCK_KEY_DESTROY, SL_DIR_NONE, {});
    }
    if (operation == SECURITY_EXCHANGE_KEY) return SS_STATUS_SUCCESS;
    const bool known = (operation == SECURITY_CREATE_KEY || operation == SECURITY_CHANGE_KEY) &&
                       (mode == SECURITY_MODE_LOCAL_KEY || mode == SECURITY_MODE_KEY_SERVER);
    if (!known) return SS_STATUS_INVALID_COMMAND;

    SL_DCMD_MAILBOX mailbox{};
    if (operation == SECURITY_CHANGE_KEY) mailbox.bytes[0] |= MR_CTRL_LOCK_KEY_CREATE_REKEY;
    Wiped<MR_CTRL_LOCK_KEY_PARAMS> params;
    if (mode == SECURITY_MODE_KEY_SERVER) {
        mailbox.bytes[0] |= MR_CTRL_LOCK_KEY_CREATE_EKMS;
    } else if (passphrase && keyId) {
        CopyText(params.record.lockKeyPassPhrase, passphrase);
        CopyText(params.record.keyId, keyId);
    }
    const u32 status = SendDcmd(ctrlId, MR_DCMD_CTRL_LOCK_KEY_CREATE, SL_DIR_WRITE,
                                BytesOf(params.record), mailbox);
    DebugPrint("SASMOK:sasEnableControllerSecurityModes: returns %u", status);
    return status;
}

u32 sasAuthenticateOldPassphrase(u32 ctrlId, std::span<const char> old, u32 currentMode) {
    DebugPrint("SASMOK:sasAuthenticateOldPassphrase: mode %u, length %u", currentMode,
               static_cast<u32>(old.size()));
    Wiped<MR_CTRL_LOCK_KEY_REKEY_PARAMS> params;
    if (currentMode == SECURITY_MODE_LOCAL_KEY) {
        const std::span<char> field(params.record.oldPassPhrase);
        std::memcpy(field.data(), old.data(), std::min(old.size(), field.size()));
    }
    const u32 status =
        SendDcmd(ctrlId, MR_DCMD_CTRL_LOCK_KEY_REKEY, SL_DIR_WRITE, BytesOf(params.record));
    DebugPrint("SASMOK:sasAuthenticateOldPassphrase: returns %u", status);
    return status;
}

u32 sasSetControllerApplyLockKeys(u32 ctrlId, u32 operation, u32 currentMode,
                                  const LockKeys& keys) {
    DebugPrint("SASMOK:sasSetControllerApplyLockKeys: operation %u mode %u", operation,
               currentMode);
    const bool replaces =
        operation == SECURITY_CHANGE_KEY && currentMode == SECURITY_MODE_KEY_SERVER;
    const std::array<std::span<const u8>, 4> values =
        replaces ? std::array{keys.oldKey, BytesOfText(keys.currentKeyId), keys.key,
                              BytesOfText(keys.keyId)}
                 : std::array{keys.key, BytesOfText(keys.keyId), std::span<const u8>{},
                              std::span<const u8>{}};
    // A replacement that lacks its new key would apply nothing.
    if (replaces && keys.key.empty()) return SS_STATUS_KEY_SERVER_COMMUNICATION_ERROR;
    return SendApply(ctrlId, {.deviceId = MR_PD_LOCK_KEY_ALL_DISKS}, values);
}

u32 ApplyLockKeyToDisk(u32 ctrlId, MR_PD_REF disk, std::span<const u8> key) {
    const std::array<std::span<const u8>, 4> values{key, {}, {}, {}};
    return SendApply(ctrlId, disk, values);
}

}  // namespace sasmok
