#include "sasmok/controller/security.h"

#include <cstring>

#include "sasmok/controller/foreign_ops.h"
#include "sasmok/controller/key_server.h"
#include "sasmok/controller/lock_key_requests.h"
#include "sasmok/core/event_queue.h"
#include "sasmok/core/log.h"
#include "sasmok/core/outcome.h"
#include "sasmok/core/slots.h"
#include "sasmok/core/targets.h"
#include "sasmok/properties/config_queries.h"
#include "sasmok/sasmok.h"

namespace sasmok {
namespace {

struct Transition {
    u32 requested;
    u32 current;
    u32 alert;
};

constexpr Transition kTransitions[] = {
    {SECURITY_MODE_KEY_SERVER, SECURITY_MODE_NONE, SS_ALERT_KEY_SERVER_SECURITY_ENABLED},
    {SECURITY_MODE_KEY_SERVER, SECURITY_MODE_LOCAL_KEY, SS_ALERT_SECURITY_MODE_LOCAL_TO_KEY_SERVER},
    {SECURITY_MODE_KEY_SERVER, SECURITY_MODE_KEY_SERVER, SS_ALERT_KEY_SERVER_KEY_CHANGED},
    {SECURITY_MODE_LOCAL_KEY, SECURITY_MODE_NONE, SS_ALERT_LOCAL_SECURITY_KEY_CREATED},
    {SECURITY_MODE_LOCAL_KEY, SECURITY_MODE_LOCAL_KEY, SS_ALERT_LOCAL_SECURITY_KEY_CHANGED},
    {SECURITY_MODE_LOCAL_KEY, SECURITY_MODE_KEY_SERVER, SS_ALERT_SECURITY_MODE_KEY_SERVER_TO_LOCAL},
};

// What one command works with. Every secret in it is wiped when it goes.
struct SecurityChange {
    u32 ctrlId = 0;
    u32 attributes = 0;
    u32 operation = 0;
    u32 requested = SECURITY_MODE_NONE;
    u32 current = SECURITY_MODE_NONE;
    LockKeyId currentKeyId;

    LockingKey oldKey;  // the key server's key that is being replaced
    LockingKey newKey;  // and its new one
    LockKeyId newKeyId;
    Passphrase passphrase;
    Passphrase oldPassphrase;
    size_t oldPassphraseLength = 0;  // with its terminator
};

u32 TransitionAlert(const SecurityChange& change) {
    if (change.operation == SECURITY_DELETE_KEY) return SS_ALERT_SECURITY_KEY_DELETED;
    for (const Transition& row : kTransitions) {
        if (row.requested == change.requested && row.current == change.current) return row.alert;
    }
    return SS_ALERT_SECURITY_KEY_DELETED;
}

bool IsKnown(const SecurityChange& change) {
    switch (change.operation) {
        case SECURITY_DELETE_KEY:
        case SECURITY_EXCHANGE_KEY: return true;
        case SECURITY_CREATE_KEY:
        case SECURITY_CHANGE_KEY:
            return change.requested == SECURITY_MODE_LOCAL_KEY ||
                   change.requested == SECURITY_MODE_KEY_SERVER;
        default: return false;
    }
}

u32 Read(const SDOConfig* set, PropertyId id, u32* value) {
    const std::optional<u32> found = FindU32(set, id);
    if (!found) return SS_STATUS_NOT_FOUND;
    *value = *found;
    return SS_STATUS_SUCCESS;
}

// ---- Step by step

u32 ReadTargets(const SDOConfig* controller, const SDOConfig* request, SecurityChange* change) {
    const std::optional<u32> ctrlId = ControllerIdOf(controller);
    if (!ctrlId) return SS_STATUS_NOT_FOUND;
    change->ctrlId = *ctrlId;
    if (const u32 status = Read(controller, SSPROP_ATTRIBUTES_MASK_U32, &change->attributes)) {
        return status;
    }
    if (const u32 status =
            ReadSecretText(controller, SSPROP_SECURITY_KEY_ID_STRING, &change->currentKeyId)) {
        return status;
    }
    return Read(request, SSPROP_CONTROLLER_SECURITY_REKEY_FLAG_U32, &change->operation);
}

// Without the key server, the only mode is the local key, which exists or not.
u32 ReadModes(const SDOConfig* controller, const SDOConfig* request, SecurityChange* change) {
    if (change->operation == SECURITY_DELETE_KEY) return SS_STATUS_SUCCESS;
    if (!(change->attributes & ATTRIB_CTRL_KEY_SERVER_CAPABLE)) {
        change->requested = SECURITY_MODE_LOCAL_KEY;
        const bool present = change->attributes & ATTRIB_CTRL_LOCK_KEY_PRESENT;
        change->current = present ? SECURITY_MODE_LOCAL_KEY : SECURITY_MODE_NONE;
        return SS_STATUS_SUCCESS;
    }
    if (const u32 status = Read(request, SSPROP_CONTROLLER_SECURITY_MODE_U32, &change->requested)) {
        return status;
    }
    return Read(controller, SSPROP_CONTROLLER_SECURITY_MODE_U32, &change->current);
}

// The key server gave no key, or a new key without its id.
u32 CheckFetched(u32 status, const LockingKey& key, bool needsId) {
    if (status != SS_STATUS_SUCCESS) return status;
    if (key.keyLength == 0 || (needsId && key.keyIdLength == 0)) {
        DebugPrint("SASMOK:sasSetChangeControllerSecurityProperties: key server gave no key");
        return SS_STATUS_KEY_SERVER_COMMUNICATION_ERROR;
    }
    return SS_STATUS_SUCCESS;
}

u32 FetchCurrentKey(const SecurityChange& change, LockingKey* key) {
    // Without an id the key server would make a new key, which opens nothing.
    if (change.currentKeyId.text[0] == '\0') return SS_STATUS_NOT_FOUND;
    return CheckFetched(GetLockingKey(change.currentKeyId.text, key), *key, false);
}

u32 FetchNewKey(LockingKey* key) { return CheckFetched(GetLockingKey(nullptr, key), *key, true); }

u32 GatherKeys(const SDOConfig* request, SecurityChange* change) {
    const u32 operation = change->operation;
    const bool replacing = operation == SECURITY_CHANGE_KEY;
    if (replacing && change->current == SECURITY_MODE_KEY_SERVER) {
        if (const u32 status = FetchCurrentKey(*change, &change->oldKey)) return status;
    }
    if (change->requested == SECURITY_MODE_KEY_SERVER && operation == SECURITY_CREATE_KEY) {
        if (const u32 status = FetchNewKey(&change->newKey)) return status;
    }
    if (change->requested == SECURITY_MODE_LOCAL_KEY &&
        (operation == SECURITY_CREATE_KEY || replacing)) {
        if (const u32 status =
                ReadSecretText(request, SSPROP_SECURITY_KEY_ID_STRING, &change->newKeyId)) {
            return status;
        }
        if (const u32 status = ReadSecretText(request, SSPROP_CONTROLLER_SECURITY_PASSPHRASE_STRING,
                                              &change->passphrase)) {
            return status;
        }
    }
    if (replacing && change->current == SECURITY_MODE_LOCAL_KEY) {
        if (const u32 status =
                ReadSecretText(request, SSPROP_CONTROLLER_SECURITY_OLD_PASSPHRASE_STRING,
                               &change->oldPassphrase)) {
            return status;
        }
        change->oldPassphraseLength = std::strlen(change->oldPassphrase.text) + 1;
    }
    return SS_STATUS_SUCCESS;
}

u32 ConfirmWithOldKey(const SecurityChange& change) {
    const std::span<const char> old(change.oldPassphrase.text, change.oldPassphraseLength);
    return sasAuthenticateOldPassphrase(change.ctrlId, old, change.current);
}

std::span<const u8> KeyBytes(const LockingKey& key) {
    return {reinterpret_cast<const u8*>(key.key.text), key.keyLength};
}

std::span<const char> KeyIdText(const LockingKey& key) { return {key.keyId.text, key.keyIdLength}; }

std::span<const char> KeyIdText(const LockKeyId& keyId) {
    return {keyId.text, std::strlen(keyId.text)};
}

// The key server's new key, once the firmware has made room for it.
u32 ApplyKeyServerKey(SecurityChange* change) {
    if (change->operation == SECURITY_CHANGE_KEY) {
        if (const u32 status = ConfirmWithOldKey(*change)) return status;
        if (const u32 status = FetchNewKey(&change->newKey)) return status;
    }
    MR_CTRL_INFO info;
    if (const u32 status = sasGetControllerInfo(change->ctrlId, info)) return status;
    if (info.adapterStatus.lockKeyRebootRequired) {
        DebugPrint("SASMOK:sasSetChangeControllerSecurityProperties: reboot required first");
        return SS_STATUS_REBOOT_REQUIRED;
    }
    const LockKeys keys{.key = KeyBytes(change->newKey),
                        .keyId = KeyIdText(change->newKey),
                        .oldKey = KeyBytes(change->oldKey),
                        .currentKeyId = KeyIdText(change->currentKeyId)};
    return sasSetControllerApplyLockKeys(change->ctrlId, change->operation, change->current, keys);
}

// The controller asks the key server for its key again, and imports what that key opens.
u32 ExchangeKey(SecurityChange* change) {
    if (const u32 status = FetchCurrentKey(*change, &change->newKey)) return status;
    const LockKeys keys{.key = KeyBytes(change->newKey)};
    if (const u32 status = sasSetControllerApplyLockKeys(change->ctrlId, SECURITY_DELETE_KEY,
                                                         SECURITY_MODE_KEY_SERVER, keys)) {
        return status;
    }
    return QKMImport(change->ctrlId);
}

u32 ConfirmLocalKey(const SecurityChange& change) {
    if (const u32 status = ConfirmWithOldKey(change)) return status;
    MR_CTRL_INFO info;
    if (const u32 status = sasGetControllerInfo(change.ctrlId, info)) {
        DebugPrint("SASMOK:sasSetChangeControllerSecurityProperties: no information, status %u",
                   status);
    } else {
        DebugPrint("SASMOK:sasSetChangeControllerSecurityProperties: lockKeyRebootRequired=%u",
                   info.adapterStatus.lockKeyRebootRequired);
    }
    return SS_STATUS_SUCCESS;
}

u32 Complete(SecurityChange* change) {
    const u32 operation = change->operation;
    if (operation == SECURITY_EXCHANGE_KEY) {
        return change->current == SECURITY_MODE_KEY_SERVER ? ExchangeKey(change)
                                                           : SS_STATUS_SUCCESS;
    }
    if (operation == SECURITY_DELETE_KEY) return SS_STATUS_SUCCESS;
    if (change->requested == SECURITY_MODE_KEY_SERVER) return ApplyKeyServerKey(change);
    return operation == SECURITY_CHANGE_KEY ? ConfirmLocalKey(*change) : SS_STATUS_SUCCESS;
}

u32 ChangeSecurity(const SDOConfig* controller, const SDOConfig* request, u32* alert) {
    SecurityChange change;
    if (const u32 status = ReadTargets(controller, request, &change)) return status;
    if (const u32 status = ReadModes(controller, request, &change)) return status;
    DebugPrint("SASMOK:sasSetChangeControllerSecurityProperties: operation %u, mode %u to %u",
               change.operation, change.current, change.requested);
    if (!IsKnown(change)) return SS_STATUS_INVALID_COMMAND;

    *alert = TransitionAlert(change);
    // Stored before the request: the controller's event may come before the answer.
    cache->securityAlert = *alert;

    if (const u32 status = GatherKeys(request, &change)) return status;
    MR_CTRL_INFO info;
    if (const u32 status = sasGetControllerInfo(change.ctrlId, info)) return status;
    const bool local = change.requested == SECURITY_MODE_LOCAL_KEY;
    if (const u32 status = sasEnableControllerSecurityModes(
            change.ctrlId, change.operation, change.requested,
            local ? change.passphrase.text : nullptr, local ? change.newKeyId.text : nullptr)) {
        return status;
    }
    return Complete(&change);
}

}  // namespace

u32 sasSetChangeControllerSecurityProperties(_mokmulti* inp) {
    const SDOConfig* controller = SetIn(inp->param0);
    return RunAndCompleteWithAlert(
        __func__, controller, inp,
        [&](u32* alert) { return ChangeSecurity(controller, SetIn(inp->param1), alert); },
        sasGetCOntrollerSecurityErrorCode);
}

}  // namespace sasmok
