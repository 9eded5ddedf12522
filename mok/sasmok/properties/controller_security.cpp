// A controller's lock key. The passphrase and the key id pass through here and must never be
// logged.

#include "sasmok/core/log.h"
#include "sasmok/core/requests.h"
#include "sasmok/core/secret.h"
#include "sasmok/properties/config_queries.h"
#include "sasmok/properties/controller_read.h"
#include "sasmok/properties/controller_texts.h"
#include "sasmok/properties/key_handoff.h"

namespace sasmok {
namespace {

// The text comes out terminated, and all zeros after a failure.
template <size_t N>
void ReadSecret(u32 cid, u32 opcode, Secret<N>* secret, const SL_DCMD_MAILBOX& mailbox = {}) {
    if (const u32 status = ReadDcmd(cid, opcode, &secret->text, mailbox)) {
        DebugPrint("SASMOK:GetControllerProps: lock key command 0x%08X returns %u", opcode, status);
        std::ranges::fill(secret->text, '\0');
    }
    secret->text[N - 1] = '\0';
}

// The host offers it to the administrator who creates a key.
void PublishSuggestedPassphrase(const ControllerRead& read) {
    Secret<MR_CTRL_LOCK_KEY_PASSPHRASE_SIZE> passphrase;
    ReadSecret(read.cid, MR_DCMD_CTRL_LOCK_KEY_SUGGEST_PASSPHRASE, &passphrase);
    PutTextField(read.set, SSPROP_CONTROLLER_SECURITY_PASSPHRASE_STRING, passphrase.text);
}

void PublishKeyId(const ControllerRead& read) {
    KeyId keyId;
    ReadSecret(read.cid, MR_DCMD_CTRL_LOCK_KEY_KEYID_GET, &keyId,
               {.words = {MR_CTRL_LOCK_KEY_OF_CONTROLLER}});
    ReplaceJunkcharPresent(keyId.text);
    PutTextField(read.set, SSPROP_SECURITY_KEY_ID_STRING, keyId.text);
}

void ReadLocalKey(ControllerRead& read) {
    read.operations |= CONTROLLER_MANAGE_LOCK_KEY;
    PublishSuggestedPassphrase(read);
    if (!read.info.adapterStatus.lockKeyAssigned) {
        PutString(read.set, SSPROP_SECURITY_KEY_ID_STRING, "");
        return;
    }
    PublishKeyId(read);
    // In doubt the key counts as in use, so that the host does not offer to delete it.
    const bool inUse = IsSecureVDPresent(read.cid).value_or(true);
    read.attributes |= BitsIf(!inUse, ATTRIB_CTRL_LOCK_KEY_UNUSED);
}

// The key-getter fetches the key that the controller could not obtain. The key id is read for it
// alone: a controller bound to the key server publishes none.
void HandOverForItsKey(const ControllerRead& read) {
    KeyId keyId;
    if (const u32 status = ReadDcmd(read.cid, MR_DCMD_CTRL_LOCK_KEY_KEYID_GET, &keyId.text,
                                    {.words = {MR_CTRL_LOCK_KEY_OF_CONTROLLER}})) {
        DebugPrint("SASMOK:GetControllerProps: key id for the key-getter returns %u", status);
        return;
    }
    keyId.text[sizeof keyId.text - 1] = '\0';
    QueueKeyRequest(read.cid, keyId.text);
}

u32 SecurityModeOf(u8 binding) {
    switch (binding) {
        case MR_CTRL_LOCK_KEY_BINDING_EKMS:
            DebugPrint("SASMOK:GetControllerProps: lock key binding= EKMS");
            return SECURITY_MODE_KEY_SERVER;
        case MR_CTRL_LOCK_KEY_BINDING_LOCAL:
            DebugPrint("SASMOK:GetControllerProps: lock key binding= LKM");
            return SECURITY_MODE_LOCAL_KEY;
        case MR_CTRL_LOCK_KEY_BINDING_NONE:
            DebugPrint("SASMOK:GetControllerProps: lock key binding= No security");
            return SECURITY_MODE_NONE;
        default: return SECURITY_MODE_NONE;
    }
}

}  // namespace

void ReadSecurity(ControllerRead& read) {
    const MR_CTRL_INFO& info = read.info;
    const bool keyServer = info.lockKeyBinding == MR_CTRL_LOCK_KEY_BINDING_EKMS;
    if (!keyServer && !info.adapterOperations2.supportSecurity) return;

    DebugPrint("SASMOK:GetControllerProps: lockKeyAssigned=%u lockKeyBinding=%u supportEKM=%u",
               info.adapterStatus.lockKeyAssigned, info.lockKeyBinding,
               info.adapterOperations2.supportEKM);
    read.attributes |= ATTRIB_CTRL_SECURITY_CAPABLE |
                       BitsIf(info.adapterStatus.lockKeyAssigned, ATTRIB_CTRL_LOCK_KEY_PRESENT);
    if (!keyServer) ReadLocalKey(read);
    if (keyServer && info.adapterStatus.lockKeyFailed) HandOverForItsKey(read);
    PutU32(read.set, SSPROP_CONTROLLER_SECURITY_MODE_U32, SecurityModeOf(info.lockKeyBinding));
}

void PublishCryptoErase(ControllerRead& read) {
    if (!read.info.adapterOperations2.supportCryptoErase) return;
    DebugPrint("SASMOK:GetControllerProps: supportCryptoErase is set");
    PutU32(read.set, SSPROP_CTRL_CRYPTO_ERASE_U32, 1);
}

}  // namespace sasmok
