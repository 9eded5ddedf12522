#include "sasmok/controller/locked_drives.h"

#include <algorithm>

#include "platform/host/disk_masks.h"
#include "platform/storelib/physical_disk.h"
#include "sasmok/controller/key_server.h"
#include "sasmok/controller/lock_key_requests.h"
#include "sasmok/core/answers.h"
#include "sasmok/core/event_queue.h"
#include "sasmok/core/log.h"
#include "sasmok/core/requests.h"
#include "sasmok/core/sasutil.h"
#include "sasmok/core/store.h"
#include "sasmok/core/targets.h"
#include "sasmok/discovery/sasdiscover.h"
#include "sasmok/properties/config_queries.h"

namespace sasmok {
namespace {

// How an unlock with the key server went. Only logged: the answer has no place for it.
enum UnlockOutcome : u32 {
    UNLOCKED_ALL = 1,
    UNLOCKED_NONE = 2,
    UNLOCKED_SOME = 3,
    UNLOCK_UNKNOWN_BINDING = 4,
    UNLOCK_CONTROLLER_WITHOUT_KEY = 5,
    UNLOCK_NO_SECURITY = 6,
};

constexpr PropertyId kCommandIdentity[] = {SSPROP_COMMAND_U64, SSPROP_COMMAND_TAG};

std::optional<MR_PD_INFO> DiskInfo(u32 ctrlId, u16 deviceId, u32* status) {
    MR_PD_INFO info;
    *status = Request(ctrlId, SL_GET_PD_INFO).ForDisk(deviceId).Read(&info);
    if (*status != 0) return std::nullopt;
    return info;
}

// The passphrase of the disk's escrow opens it: the key server is not needed.
bool OpensWithEscrow(const MR_PD_INFO& info) {
    const MR_PD_SECURITY& security = info.security;
    return info.state.ddf.pdType.isForeign && security.foreign && security.locked &&
           !security.needsEKM;
}

// ---- Unlocking with the key server

struct UnlockCounts {
    u32 locked = 0;
    u32 unlocked = 0;
    bool incomplete = false;
    u32 last = 0;
};

// Only with the disk's own key id: another disk's key would not open it.
void UnlockDisk(u32 ctrlId, const SDOConfig* disk, bool keyServerMode, UnlockCounts* counts) {
    const std::optional<u16> deviceId = DeviceIdOf(disk);
    u32 status = SS_STATUS_NOT_FOUND;
    const std::optional<MR_PD_INFO> info =
        deviceId ? DiskInfo(ctrlId, *deviceId, &status) : std::nullopt;
    if (!info) {
        DebugPrint("SASMOK:sasUnlockQKMDrives: disk not read, status %u", status);
        counts->incomplete = true;
        return;
    }
    counts->last = status;
    if (!info->security.locked || !info->security.needsEKM) return;
    ++counts->locked;
    LockKeyId keyId;
    if (ReadSecretText(disk, SSPROP_SECURITY_KEY_ID_STRING, &keyId) != 0 || keyId.text[0] == '\0' ||
        !keyServerMode) {
        DebugPrint("SASMOK:sasUnlockQKMDrives: disk %u cannot be unlocked",
                   static_cast<u32>(*deviceId));
        counts->incomplete = true;
        return;
    }
    LockingKey key;
    status = GetLockingKey(keyId.text, &key);
    if (status == SS_STATUS_SUCCESS) {
        status = ApplyLockKeyToDisk(ctrlId, info->ref,
                                    {reinterpret_cast<const u8*>(key.key.text), key.keyLength});
    }
    counts->last = status;
    DebugPrint("SASMOK:sasUnlockQKMDrives: disk %u unlock returns %u", static_cast<u32>(*deviceId),
               status);
    if (status == SS_STATUS_SUCCESS) {
        ++counts->unlocked;
    } else {
        counts->incomplete = true;
    }
}

UnlockOutcome OutcomeOf(const UnlockCounts& counts) {
    if (counts.unlocked == counts.locked) return UNLOCKED_ALL;
    return counts.unlocked == 0 ? UNLOCKED_NONE : UNLOCKED_SOME;
}

void Rediscover(u32 ctrlId) {
    u32 number = 0;
    if (const u32 status = GetGlobalControllerNumber(ctrlId, &number)) {
        DebugPrint("SASMOK:sasGetForeignLockedDrives: controller %u not stored, status %u", ctrlId,
                   status);
        return;
    }
    DebugPrint("SASMOK:sasGetForeignLockedDrives: rediscovery returns %u",
               sasDiscover(number, nullptr));
}

// The status of the answer.
u32 UnlockWithKeyServer(const SDOConfig* controller, const MR_CTRL_INFO& info) {
    const u8 binding = info.lockKeyBinding;
    const bool keyServer = binding == MR_CTRL_LOCK_KEY_BINDING_EKMS;
    u32 outcome = 0;
    if (keyServer && info.adapterStatus.lockKeyFailed) {
        outcome = UNLOCK_CONTROLLER_WITHOUT_KEY;
    } else if (binding == MR_CTRL_LOCK_KEY_BINDING_NONE) {
        outcome = UNLOCK_NO_SECURITY;
    } else if (!keyServer && binding != MR_CTRL_LOCK_KEY_BINDING_LOCAL) {
        outcome = UNLOCK_UNKNOWN_BINDING;
    }
    if (outcome != 0) {
        DebugPrint("SASMOK:sasGetForeignLockedDrives: nothing unlocked, outcome %u", outcome);
        return SS_STATUS_SUCCESS;
    }

    u32 unlocked = 0;
    u32 locked = 0;
    const u32 result = sasUnlockQKMDrives(&unlocked, controller, &locked, true);
    DebugPrint("SASMOK:sasGetForeignLockedDrives: %u of %u unlocked, result %u", unlocked, locked,
               result);
    if (locked == 0) return SS_STATUS_SUCCESS;
    const std::optional<u32> ctrlId = ControllerIdOf(controller);
    if (unlocked > 0 && ctrlId) Rediscover(*ctrlId);
    DebugPrint("SASMOK:sasGetForeignLockedDrives: outcome %u",
               OutcomeOf({.locked = locked, .unlocked = unlocked}));
    return unlocked == 0 ? SS_STATUS_FAILED : SS_STATUS_SUCCESS;
}

// Nothing locked would be the answer for another object, or for a controller that no library
// listed, and the host would take it for this controller's.
bool AsksAboutAnother(const _mokmulti* inp, const SDOConfig* controller) {
    const std::optional<SetList> disks = SetsIn(inp->param0, inp->param1);
    const std::optional<u32> ctrlId = FindU32(controller, SSPROP_CONTROLLERNUM_U32);
    const auto elsewhere = [&](const SDOConfig* disk) {
        return NamesAnother(disk, {SS_OBJ_ARRAY_DISK}) ||
               (ctrlId && FindU32(disk, SSPROP_CONTROLLERNUM_U32).value_or(*ctrlId) != *ctrlId);
    };
    return NamesAnother(controller, {SS_OBJ_CONTROLLER}) ||
           (disks && std::ranges::any_of(*disks, elsewhere));
}

// ---- Answers

u32 PostEmptyAnswer(u32 status, _mokmulti* inp) {
    const u32 posted = PostCompletion("sasGetForeignLockedDrives", SS_EVENT_COMMAND_RESULT, status,
                                      NewSet(), CommandSetOf(inp));
    return posted == SS_STATUS_ERROR ? posted : SS_STATUS_SUCCESS;
}

// None is locked: the command set is replaced by one that only names the command.
u32 PostNoLockedDisks(_mokmulti* inp) {
    SDOConfig* command = CommandSetOf(inp);
    if (!command) return PostWithoutAnswer("sasGetForeignLockedDrives", SS_STATUS_SUCCESS, inp);
    OwnedSet identity = NewSet();
    for (const PropertyId id : kCommandIdentity) Copy(command, identity.get(), id);
    if (AenMethodSubmit(SS_EVENT_COMMAND_RESULT, SS_STATUS_SUCCESS, nullptr, identity.get()) != 0) {
        return PostWithoutAnswer("sasGetForeignLockedDrives", SS_STATUS_NO_MEMORY, inp);
    }
    inp->param8 = identity.release();
    SMSDOConfigFree(command);
    return SS_STATUS_SUCCESS;
}

u32 ListLockedDisks(const SDOConfig* controller, _mokmulti* inp) {
    const std::optional<SetList> disks = SetsIn(inp->param0, inp->param1);
    std::vector<const SDOConfig*> locked;
    const u32 status = ProcessLockedDrives(disks.value_or(SetList{}), controller, &locked);
    DebugPrint("SASMOK:sasGetForeignLockedDrives: %u locked, status %u",
               static_cast<u32>(locked.size()), status);
    if (locked.empty()) return PostNoLockedDisks(inp);
    std::vector<Result> results(1);
    results[0].disks = Clones(locked);
    return PostAnswer("sasGetForeignLockedDrives", NewAnswer(std::move(results)), inp);
}

}  // namespace

u32 ProcessLockedDrives(SetList disks, const SDOConfig* controller,
                        std::vector<const SDOConfig*>* locked) {
    locked->clear();
    const std::optional<u32> ctrlId = ControllerIdOf(controller);
    if (!ctrlId) return SS_STATUS_FAILED;
    if (disks.empty()) return SS_STATUS_NO_MEMORY;
    u32 status = SS_STATUS_SUCCESS;
    for (const SDOConfig* disk : disks) {
        const std::optional<u16> deviceId = DeviceIdOf(disk);
        if (!deviceId ||
            !(U32OrZero(disk, SSPROP_ATTRIBUTES_MASK_U32) & ATTRIB_DISK_LOCKED_FOREIGN)) {
            continue;
        }
        const std::optional<MR_PD_INFO> info = DiskInfo(*ctrlId, *deviceId, &status);
        if (info && OpensWithEscrow(*info)) locked->push_back(disk);
    }
    return status;
}

u32 sasUnlockQKMDrives(u32* unlocked, const SDOConfig* controller, u32* locked,
                       bool controllerInKeyServerMode) {
    UnlockCounts counts;
    const std::optional<u32> ctrlId = ControllerIdOf(controller);
    if (ctrlId) {
        for (const SDOConfig* disk : StoreList(controller, SS_OBJ_ARRAY_DISK)) {
            if (!(U64OrZero(disk, SSPROP_STATE_U64) & SS_STATE_FOREIGN)) continue;
            UnlockDisk(*ctrlId, disk, controllerInKeyServerMode, &counts);
        }
    }
    *unlocked = counts.unlocked;
    *locked = counts.locked;
    return !ctrlId || counts.incomplete ? UNLOCK_INCOMPLETE : counts.last;
}

u32 sasGetForeignLockedDrives(_mokmulti* inp) {
    return Answering(__func__, inp, [&] {
        const SDOConfig* controller = SetIn(inp->param3);
        DumpSet(SetIn(inp->param2));
        if (AsksAboutAnother(inp, controller)) {
            return PostWithoutAnswer("sasGetForeignLockedDrives", SS_STATUS_FAILED, inp);
        }
        MR_CTRL_INFO info{};
        if (const std::optional<u32> ctrlId = ControllerIdOf(controller)) {
            if (const u32 status = sasGetControllerInfo(*ctrlId, info)) {
                DebugPrint("SASMOK:sasGetForeignLockedDrives: no controller information, %u",
                           status);
                info = {};
            }
        }
        if (SubCommandOf(inp) == SS_CMD_UNLOCK_FOREIGN_DRIVES_WITH_KEY_SERVER) {
            return PostEmptyAnswer(UnlockWithKeyServer(controller, info), inp);
        }
        return ListLockedDisks(controller, inp);
    });
}

}  // namespace sasmok
