// The firmware commands that change a controller's lock key, and the reading of the secrets that
// the host sends for them. Passphrases, keys and key ids pass through here and are never logged;
// only lengths, operations, modes and statuses are. Any thread may call these.
#pragma once

#include <span>

#include "platform/host/codes.h"
#include "platform/host/controller_masks.h"
#include "platform/host/property_set.h"
#include "platform/storelib/controller.h"
#include "platform/storelib/request.h"
#include "sasmok/core/secret.h"

namespace sasmok {

// SSPROP_CONTROLLER_SECURITY_REKEY_FLAG_U32 of command 88.
inline constexpr u32 SECURITY_DELETE_KEY = 0;
inline constexpr u32 SECURITY_CREATE_KEY = 1;
inline constexpr u32 SECURITY_CHANGE_KEY = 2;  // a new key, or another mode
inline constexpr u32 SECURITY_GET_KEY_ID = 3;
inline constexpr u32 SECURITY_EXCHANGE_KEY = 4;  // with the key server

using Passphrase = Secret<MR_CTRL_LOCK_KEY_PASSPHRASE_SIZE>;
using LockKeyId = Secret<MR_CTRL_LOCK_KEY_ID_SIZE>;

// Copies a text property into `secret`, cut to leave it terminated. The status of the read: 256
// when the set or the property is missing.
template <size_t N>
u32 ReadSecretText(const SDOConfig* set, PropertyId id, Secret<N>* secret) {
    if (!set) return SS_STATUS_NOT_FOUND;
    u32 size = N;
    const u32 status = SMSDOConfigGetDataByID(set, id, nullptr, secret->text, &size);
    secret->text[N - 1] = '\0';
    return status;
}

// The host's status for a firmware status of a lock-key command; others pass unchanged.
u32 sasGetCOntrollerSecurityErrorCode(u32 status);

// Creates (SECURITY_CREATE_KEY), replaces (SECURITY_CHANGE_KEY) or destroys (SECURITY_DELETE_KEY)
// the key. In `mode` 2 the key server provides the new key later, through an apply; in mode 1 the
// passphrase and the key id make it. Any other operation is refused with SS_STATUS_INVALID_COMMAND
// and nothing is sent. Returns the library's status.
u32 sasEnableControllerSecurityModes(u32 ctrlId, u32 operation, u32 mode, const char* passphrase,
                                     const char* keyId);

// Confirms a replacement with the key that it replaces: the passphrase in mode 1, nothing in
// mode 2. `old` holds the passphrase and its terminator. Returns the library's status.
u32 sasAuthenticateOldPassphrase(u32 ctrlId, std::span<const char> old, u32 currentMode);

// The values of an apply record. Each stays the caller's.
struct LockKeys {
    std::span<const u8> key;
    std::span<const char> keyId;
    std::span<const u8> oldKey;  // for the replacement of a key server's key
    std::span<const char> currentKeyId;
};

// Applies the key to all disks: the old and new keys together when a key server's key is replaced
// (SECURITY_CHANGE_KEY in mode 2), else the key and its id. SS_STATUS_FAILED, with nothing sent,
// when the values do not fit the record; SS_STATUS_KEY_SERVER_COMMUNICATION_ERROR when there is no
// key. Otherwise the library's status.
u32 sasSetControllerApplyLockKeys(u32 ctrlId, u32 operation, u32 currentMode, const LockKeys& keys);

// Applies a key, without its id, to one disk. The same statuses.
u32 ApplyLockKeyToDisk(u32 ctrlId, MR_PD_REF disk, std::span<const u8> key);

}  // namespace sasmok
