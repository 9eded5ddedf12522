// Unlocking foreign disks with the passphrase of their escrow, and the passphrase that the firmware
// suggests for a new key.
#include <algorithm>
#include <cstring>

#include "platform/storelib/configuration.h"
#include "sasmok/controller/lock_key_requests.h"
#include "sasmok/controller/security.h"
#include "sasmok/core/event_queue.h"
#include "sasmok/core/log.h"
#include "sasmok/core/requests.h"
#include "sasmok/core/slots.h"
#include "sasmok/core/targets.h"
#include "sasmok/properties/config_queries.h"

namespace sasmok {
namespace {

// The passphrase that a disk's escrow keeps.
struct EscrowPassphrase {
    EscrowPassphrase() = default;
    ~EscrowPassphrase() { explicit_bzero(&record, sizeof record); }
    EscrowPassphrase(const EscrowPassphrase&) = delete;
    EscrowPassphrase& operator=(const EscrowPassphrase&) = delete;

    MR_CTRL_LOCK_KEY_PASSPHRASE record{};
};

// A foreign configuration whose disks were unlocked is there to be found.
u32 RescanForeignConfigurations(u32 ctrlId) {
    MR_FOREIGN_CFG_GUIDS guids;
    const u32 status = Request(ctrlId, SL_SCAN_FOR_FOREIGN_CONFIG).Read(&guids);
    DebugPrint("SASMOK:sasSetUnlockForeignDrives: foreign scan returns %u", status);
    return status == 0 ? SS_STATUS_SUCCESS : SS_STATUS_FAILED;
}

// The firmware answers an escrow that opens no disk with an invalid parameter.
u32 EscrowOutcome(u32 ctrlId, u32 firmware) {
    switch (firmware) {
        case MFI_STAT_OK: return RescanForeignConfigurations(ctrlId);
        case MFI_STAT_INVALID_PARAMETER: return SS_STATUS_SUCCESS;
        case MFI_STAT_LOCK_KEY_ESCROW_INVALID: return SS_STATUS_ESCROW_KEY_INVALID;
        default: return SS_STATUS_FAILED;
    }
}

u32 UnlockFromEscrow(const SDOConfig* controller, const SDOConfig* request) {
    const std::optional<u32> ctrlId = ControllerIdOf(controller);
    if (!ctrlId) return SS_STATUS_NOT_FOUND;
    MR_CTRL_INFO info;
    if (const u32 status = sasGetControllerInfo(*ctrlId, info)) return status;
    if (!info.adapterStatus.lockKeyAssigned) return SS_STATUS_NO_ENCRYPTION_KEY;

    // The key id is asked for, but only the passphrase opens the disks.
    LockKeyId keyId;
    if (const u32 status = ReadSecretText(request, SSPROP_SECURITY_KEY_ID_STRING, &keyId)) {
        return status;
    }
    Passphrase passphrase;
    if (const u32 status =
            ReadSecretText(request, SSPROP_CONTROLLER_SECURITY_PASSPHRASE_STRING, &passphrase)) {
        return status;
    }
    EscrowPassphrase escrow;
    std::memcpy(escrow.record.passPhrase, passphrase.text, sizeof escrow.record.passPhrase);
    const u32 firmware =
        SendDcmd(*ctrlId, MR_DCMD_CTRL_LOCK_KEY_FROM_ESCROW, SL_DIR_WRITE, BytesOf(escrow.record));
    DebugPrint("SASMOK:sasSetUnlockForeignDrives: escrow unlock returns %u", firmware);
    return EscrowOutcome(*ctrlId, firmware);
}

u32 SuggestPassphrase(SDOConfig* controller, const SDOConfig* request) {
    const std::optional<u32> ctrlId = ControllerIdOf(controller);
    const std::optional<u32> flag = FindU32(request, SSPROP_CONTROLLER_SECURITY_REKEY_FLAG_U32);
    if (!ctrlId || !flag) return SS_STATUS_NOT_FOUND;
    DebugPrint("SASMOK:sasGetControllerSecurityParameters: flag %u", *flag);
    if (*flag != 0) return SS_STATUS_INVALID_COMMAND;

    Passphrase passphrase;
    if (const u32 status =
            ReadDcmd(*ctrlId, MR_DCMD_CTRL_LOCK_KEY_SUGGEST_PASSPHRASE, &passphrase.text)) {
        return status;
    }
    passphrase.text[sizeof passphrase.text - 1] = '\0';
    PutTextField(controller, SSPROP_CONTROLLER_SECURITY_PASSPHRASE_STRING, passphrase.text);
    return SS_STATUS_SUCCESS;
}

}  // namespace

u32 sasSetUnlockForeignDrives(_mokmulti* inp) {
    const SDOConfig* controller = SetIn(inp->param0);
    OwnedSet clone;
    const u32 status = ContainedStatus(__func__, [&] {
        clone = Clone(controller);
        return UnlockFromEscrow(controller, SetIn(inp->param1));
    });
    return PostOutcome(__func__, SS_ALERT_FOREIGN_DISKS_UNLOCKED, status, std::move(clone), inp);
}

// The host reads the answer from its own set; the method only ends the command.
u32 sasGetControllerSecurityParameters(_mokmulti* inp) {
    SDOConfig* controller = SetIn(inp->param0);
    OwnedSet clone;
    const u32 status = ContainedStatus(__func__, [&] {
        clone = Clone(controller);
        return SuggestPassphrase(controller, SetIn(inp->param1));
    });
    return PostCompletion(__func__, SS_EVENT_COMMAND_FAILED, status, std::move(clone),
                          CommandSetOf(inp));
}

}  // namespace sasmok
