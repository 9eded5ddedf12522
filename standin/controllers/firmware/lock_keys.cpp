// Requests about the controller's lock key: creating, replacing and destroying it, applying a key
// server's key to the drives, and unlocking foreign drives with the passphrase of their escrow.
//
// A key-server key arrives in two steps: the create (or replace) request announces it, and the
// apply request brings it. A replacement waits, besides, for the confirmation with the old key.
#include <algorithm>
#include <string_view>

#include "standin/controllers/firmware/requests.h"

namespace standin {
namespace {

// Manages the controller's lock key and the locks on its drives. The key moves through three
// places: the pending record filled by Create, the installed key with its binding and status flags
// in the controller's info, and the key id and secret noted on each secured drive. Create installs
// a new local key at once; otherwise ConfirmRekey or Apply completes the pending request, and
// RekeyDrives then carries the controller's own drives over. Apply also unlocks drives, and
// UnlockFromEscrow does so for foreign ones.
constexpr u8 kCreateFlags = MR_CTRL_LOCK_KEY_CREATE_REKEY | MR_CTRL_LOCK_KEY_CREATE_EKMS;

// Takes the text up to the first zero, or the whole field if there is none, so a field filled to
// its last character needs no terminator.
std::string FieldText(std::span<const char> field) {
    const auto end = std::ranges::find(field, '\0');
    return {field.begin(), end};
}

bool AllZero(std::span<const u8> bytes) {
    return std::ranges::all_of(bytes, [](u8 byte) { return byte == 0; });
}

// For plain records. A container such as a vector would also bind to this overload, and its own
// bytes would be tested instead of its elements.
template <typename Record>
bool AllZero(const Record& record) {
    return AllZero({reinterpret_cast<const u8*>(&record), sizeof record});
}

MR_EVT_DETAIL KeyEvent(u32 code, const char* description) {
    return MakeEvent(code, MR_EVT_LOCALE_CTRL, MR_EVT_CLASS_INFO, description);
}

bool HasKey(const Controller& controller) { return controller.info.adapterStatus.lockKeyAssigned; }

// The controller's own drives follow it to a new key; foreign ones keep theirs.
void RekeyDrives(Controller& controller, const std::string& oldKeyId) {
    const LockKey& key = controller.lockKey;
    for (Drive& drive : controller.drives) {
        // Secured drives noted under another key id are left alone, since the controller's old key
        // was not theirs.
        if (drive.foreign || !drive.security.secured || drive.keyId != oldKeyId) continue;
        drive.keyId = key.keyId;
        // The secret depends on the binding, so callers must set the new binding and key before
        // they call this.
        drive.lockKey = key.Secret(controller.info.lockKeyBinding);
    }
}

// Just the lock is lifted: a foreign drive stays foreign, and the drive keeps its key id and
// secret.
void Unlock(Drive& drive) {
    drive.security.locked = 0;
    drive.security.needsEKM = 0;
}

// ---- Creating and replacing

// A local key is complete in its request; a key server's comes with the apply.
u32 Create(Exchange& x) {
    Controller& controller = x.controller;
    const MR_CTRL_INFO& info = controller.info;
    const u8 flags = x.mailbox.bytes[0];
    const bool rekey = flags & MR_CTRL_LOCK_KEY_CREATE_REKEY;
    const bool keyServer = flags & MR_CTRL_LOCK_KEY_CREATE_EKMS;
    if ((flags & ~kCreateFlags) != 0) return MFI_STAT_INVALID_PARAMETER;
    if (!info.adapterOperations2.supportSecurity) return MFI_STAT_FEATURE_SECURITY_NOT_ENABLED;
    if (keyServer && !info.adapterOperations2.supportEKM) return MFI_STAT_INVALID_PARAMETER;
    if (rekey && !HasKey(controller)) return MFI_STAT_LOCK_KEY_REKEY_NOT_ALLOWED;
    if (!rekey && HasKey(controller)) return MFI_STAT_LOCK_KEY_ALREADY_EXISTS;

    const auto params = Received<MR_CTRL_LOCK_KEY_PARAMS>(x.data);
    PendingLockKey next{.keyServer = keyServer, .rekey = rekey};
    if (keyServer) {
        // The key is not known yet at this step, so any nonzero byte in the record is refused.
        if (!AllZero(params)) return MFI_STAT_INVALID_PARAMETER;
    } else {
        next.passphrase = FieldText(params.lockKeyPassPhrase);
        next.keyId = FieldText(params.keyId);
        if (next.passphrase.empty() || next.keyId.empty()) return MFI_STAT_LOCK_KEY_INVALID;
    }
    // Just a first local key skips this. A new request overwrites an earlier pending one together
    // with its confirmation, so an old confirmation cannot serve a new key.
    if (keyServer || rekey) {
        controller.lockKey.pending = std::move(next);
        return MFI_STAT_OK;
    }
    controller.info.lockKeyBinding = MR_CTRL_LOCK_KEY_BINDING_LOCAL;
    controller.info.adapterStatus.lockKeyAssigned = 1;
    controller.lockKey.passphrase = next.passphrase;
    controller.lockKey.keyId = next.keyId;
    // A key-server key may have been announced before this local one was created. Left pending, it
    // would send a later Apply to InstallKeyServerKey.
    controller.lockKey.pending.reset();
    LogEvent(controller, KeyEvent(MR_EVT_CTRL_LOCK_KEY_CREATED, "Security key created"));
    return MFI_STAT_OK;
}

void InstallLocalKey(Controller& controller, const PendingLockKey& next) {
    LockKey& key = controller.lockKey;
    // A copy, because the id is overwritten below and RekeyDrives still needs the old one to
    // recognise the drives.
    const std::string oldKeyId = key.keyId;
    controller.info.lockKeyBinding = MR_CTRL_LOCK_KEY_BINDING_LOCAL;
    controller.info.adapterStatus.lockKeyFailed = 0;
    key.passphrase = next.passphrase;
    key.keyId = next.keyId;
    // Drops the key that a key server may have supplied before; a local key consists of passphrase
    // and id.
    key.key.clear();
    RekeyDrives(controller, oldKeyId);
    LogEvent(controller, KeyEvent(MR_EVT_CTRL_LOCK_KEY_REKEYED, "Security key changed"));
}

// Under a key server, the firmware knows no old passphrase: the record stays empty.
u32 ConfirmRekey(Exchange& x) {
    Controller& controller = x.controller;
    std::optional<PendingLockKey>& pending = controller.lockKey.pending;
    if (!pending || !pending->rekey) return MFI_STAT_LOCK_KEY_REKEY_NOT_ALLOWED;
    const auto old = Received<MR_CTRL_LOCK_KEY_REKEY_PARAMS>(x.data);
    if (controller.info.lockKeyBinding == MR_CTRL_LOCK_KEY_BINDING_EKMS) {
        if (!AllZero(old)) return MFI_STAT_LOCK_KEY_INVALID;
    } else if (FieldText(old.oldPassPhrase) != controller.lockKey.passphrase) {
        return MFI_STAT_LOCK_KEY_INVALID;
    }
    pending->confirmed = true;
    // A key server's key is still to come, so the confirmed request stays pending until Apply
    // brings it.
    if (pending->keyServer) return MFI_STAT_OK;
    InstallLocalKey(controller, *pending);
    // Not before the install, which reads the new key through a reference into this very record.
    pending.reset();
    return MFI_STAT_OK;
}

u32 Destroy(Exchange& x) {
    Controller& controller = x.controller;
    if (!HasKey(controller)) return MFI_STAT_FEATURE_SECURITY_NOT_ENABLED;
    const auto secured = [](const LogicalDrive& drive) {
        return drive.config.params.encryptionType != MR_LD_ENCRYPTION_NONE;
    };
    // One encrypted logical drive is enough to refuse, and the check comes before any change, so a
    // refusal leaves the key intact.
    if (std::ranges::any_of(controller.configuration.logicalDrives, secured)) {
        return MFI_STAT_SECURE_LD_EXISTS;
    }
    controller.info.lockKeyBinding = MR_CTRL_LOCK_KEY_BINDING_NONE;
    controller.info.adapterStatus.lockKeyAssigned = 0;
    controller.info.adapterStatus.lockKeyFailed = 0;
    // Starting from a fresh record also drops a pending request. The suggested passphrase is the
    // one value carried over.
    controller.lockKey = LockKey{.suggestedPassphrase = controller.lockKey.suggestedPassphrase};
    LogEvent(controller, KeyEvent(MR_EVT_CTRL_LOCK_KEY_DESTROYED, "Security key destroyed"));
    return MFI_STAT_OK;
}

// ---- Applying a key

struct AppliedKeys {
    // For one drive or a reapplied key, this field stands alone. The new pair is filled just when
    // one key-server key replaces another; then the first pair must prove the current key.
    std::string key;
    std::string keyId;
    std::string newKey;
    std::string newKeyId;
};

std::optional<AppliedKeys> KeysIn(std::span<const u8> data) {
    if (data.size() < sizeof(MR_PD_LOCK_KEY_APPLY_HEAD)) return std::nullopt;
    const auto head = Received<MR_PD_LOCK_KEY_APPLY_HEAD>(data);
    std::span<const u8> rest = data.subspan(sizeof head);
    // Cuts the next value off the front of the rest, so the order of the calls below is the layout
    // of the buffer. Lengths 4, 2, 0 and 0 take bytes 0 to 3 as key and 4 to 5 as key id, and
    // leave both new values empty. An empty value is valid; nullopt means that the length runs
    // past the data.
    const auto take = [&](u8 length) -> std::optional<std::string> {
        if (length > rest.size()) return std::nullopt;
        std::string value(reinterpret_cast<const char*>(rest.data()), length);
        rest = rest.subspan(length);
        return value;
    };
    const auto key = take(head.keyLength);
    const auto keyId = take(head.keyIdLength);
    const auto newKey = take(head.newKeyLength);
    const auto newKeyId = take(head.newKeyIdLength);
    if (!key || !keyId || !newKey || !newKeyId) return std::nullopt;
    // What follows the values must be the zeros of the buffer.
    if (!AllZero(rest)) return std::nullopt;
    return AppliedKeys{*key, *keyId, *newKey, *newKeyId};
}

bool KeyOnly(const AppliedKeys& keys) {
    return !keys.key.empty() && keys.keyId.empty() && keys.newKey.empty() && keys.newKeyId.empty();
}

// Repeats the lookup and sequence check of CarryOut, because Apply has to handle the reference for
// all drives first and so cannot go through ByMailbox.
u32 ApplyToDrive(Controller& controller, MR_PD_REF ref, const AppliedKeys& keys) {
    Drive* drive = FindDrive(controller, ref.deviceId);
    if (!drive) return MFI_STAT_DEVICE_NOT_FOUND;
    if (drive->seqNum != ref.seqNum) return MFI_STAT_INVALID_SEQUENCE_NUMBER;
    if (!KeyOnly(keys)) return MFI_STAT_INVALID_PARAMETER;
    if (!drive->security.locked) return MFI_STAT_WRONG_STATE;
    if (keys.key != drive->lockKey) return MFI_STAT_LOCK_KEY_INVALID;
    Unlock(*drive);
    return MFI_STAT_OK;
}

// The key announced by a create or replace request.
u32 InstallKeyServerKey(Controller& controller, const AppliedKeys& keys) {
    LockKey& lockKey = controller.lockKey;
    // The caller must have checked that a request is pending. The reference dies with the reset
    // below, which is why the rekey flag is copied before it.
    const PendingLockKey& pending = *lockKey.pending;
    if (pending.rekey && !pending.confirmed) return MFI_STAT_LOCK_KEY_REKEY_NOT_ALLOWED;
    // Taken before the binding is overwritten; the choice of key and the events below both depend
    // on the old one.
    const bool replacesKeyServerKey =
        controller.info.lockKeyBinding == MR_CTRL_LOCK_KEY_BINDING_EKMS;
    std::string key = keys.key;
    std::string keyId = keys.keyId;
    // From one key-server key to another, the first pair must match the installed key and the new
    // pair is installed. On a first key, or a change from a local one, the first pair is itself
    // the key to install, and a new pair is refused.
    if (replacesKeyServerKey && pending.rekey) {
        if (keys.key != lockKey.key || keys.keyId != lockKey.keyId)
            return MFI_STAT_LOCK_KEY_INVALID;
        key = keys.newKey;
        keyId = keys.newKeyId;
    } else if (!keys.newKey.empty() || !keys.newKeyId.empty()) {
        return MFI_STAT_INVALID_PARAMETER;
    }
    if (key.empty() || keyId.empty()) return MFI_STAT_LOCK_KEY_INVALID;

    const std::string oldKeyId = lockKey.keyId;
    const bool rekey = pending.rekey;
    controller.info.lockKeyBinding = MR_CTRL_LOCK_KEY_BINDING_EKMS;
    controller.info.adapterStatus.lockKeyAssigned = 1;
    controller.info.adapterStatus.lockKeyFailed = 0;
    lockKey.key = key;
    lockKey.keyId = keyId;
    lockKey.passphrase.clear();
    lockKey.pending.reset();
    // After the binding and key are in place, since the drives get their secret from them.
    RekeyDrives(controller, oldKeyId);
    // A first key logs the mode alone, a change from a local key logs both events, and a change
    // between key-server keys logs the rekey alone.
    if (!replacesKeyServerKey) {
        LogEvent(controller, KeyEvent(MR_EVT_CTRL_LOCK_KEY_EKM_MODE, "Key server mode enabled"));
    }
    if (rekey) LogEvent(controller, KeyEvent(MR_EVT_CTRL_LOCK_KEY_REKEYED, "Security key changed"));
    return MFI_STAT_OK;
}

// The controller's own key again, after it failed to obtain it: every drive that it opens opens.
u32 ReapplyKeyServerKey(Controller& controller, const AppliedKeys& keys) {
    if (!KeyOnly(keys)) return MFI_STAT_INVALID_PARAMETER;
    if (keys.key != controller.lockKey.key) return MFI_STAT_LOCK_KEY_INVALID;
    controller.info.adapterStatus.lockKeyFailed = 0;
    for (Drive& drive : controller.drives) {
        // Foreign drives are included: what counts is the secret, not the owner. Drives locked
        // with another secret stay locked.
        if (drive.security.locked && drive.lockKey == keys.key) Unlock(drive);
    }
    return MFI_STAT_OK;
}

u32 Apply(Exchange& x) {
    Controller& controller = x.controller;
    const std::optional<AppliedKeys> keys = KeysIn(x.data);
    if (!keys) return MFI_STAT_INVALID_PARAMETER;
    // One drive is named by its reference; all of them by a device id alone.
    const auto target = Received<MR_PD_REF>(x.mailbox.bytes);
    if (target.deviceId != MR_PD_LOCK_KEY_ALL_DISKS) return ApplyToDrive(controller, target, *keys);
    // Tested before the reapply below: with a replacement pending under a key server, both
    // conditions hold, and the keys are meant for the replacement.
    if (controller.lockKey.pending && controller.lockKey.pending->keyServer) {
        return InstallKeyServerKey(controller, *keys);
    }
    if (HasKey(controller) && controller.info.lockKeyBinding == MR_CTRL_LOCK_KEY_BINDING_EKMS) {
        return ReapplyKeyServerKey(controller, *keys);
    }
    return MFI_STAT_INVALID_PARAMETER;
}

// ---- Escrow

// Foreign drives whose key the passphrase of their escrow opens, and the key server cannot.
u32 UnlockFromEscrow(Exchange& x) {
    Controller& controller = x.controller;
    const auto record = Received<MR_CTRL_LOCK_KEY_PASSPHRASE>(x.data);
    const std::string passphrase = FieldText(record.passPhrase);
    std::vector<Drive*> candidates;
    for (Drive& drive : controller.drives) {
        const MR_PD_SECURITY& security = drive.security;
        if (drive.foreign && security.locked && !security.needsEKM) candidates.push_back(&drive);
    }
    // With no drive to try the passphrase on, the request itself is refused and no event is
    // logged; a passphrase that fails is logged as a warning.
    if (candidates.empty()) return MFI_STAT_INVALID_PARAMETER;
    // One match is enough for success. Candidates with another secret drop out here and stay
    // locked, so a further request with their passphrase can follow.
    std::erase_if(candidates, [&](const Drive* drive) { return drive->lockKey != passphrase; });
    if (passphrase.empty() || candidates.empty()) {
        LogEvent(controller, MakeEvent(MR_EVT_CTRL_ESCROW_KEY_INVALID, MR_EVT_LOCALE_CTRL,
                                       MR_EVT_CLASS_WARNING, "Escrow key invalid"));
        return MFI_STAT_LOCK_KEY_ESCROW_INVALID;
    }
    for (Drive* drive : candidates) Unlock(*drive);
    return MFI_STAT_OK;
}

// The values vary in length, so the table sets just the bounds, and KeysIn checks the lengths
// against the data received.
constexpr DataSize kApplySize{sizeof(MR_PD_LOCK_KEY_APPLY_HEAD), MR_PD_LOCK_KEY_APPLY_MAX_SIZE};

constexpr RequestRow kRows[] = {
    {MR_DCMD_CTRL_LOCK_KEY_CREATE, EXACTLY<MR_CTRL_LOCK_KEY_PARAMS>, Create, SL_DIR_WRITE},
    {MR_DCMD_CTRL_LOCK_KEY_REKEY, EXACTLY<MR_CTRL_LOCK_KEY_REKEY_PARAMS>, ConfirmRekey,
     SL_DIR_WRITE},
    {MR_DCMD_CTRL_LOCK_KEY_DESTROY, NO_DATA, Destroy},
    {MR_DCMD_PD_LOCK_KEY_APPLY, kApplySize, Apply, SL_DIR_WRITE},
    {MR_DCMD_CTRL_LOCK_KEY_FROM_ESCROW, EXACTLY<MR_CTRL_LOCK_KEY_PASSPHRASE>, UnlockFromEscrow,
     SL_DIR_WRITE},
};

}  // namespace

RequestRows LockKeyRequests() { return kRows; }

}  // namespace standin
