// The virtual-disk reader: it gathers the facts, and publishes what virtual_disk_rules.h makes of
// them.
#include "sasmok/properties/virtual_disk.h"

#include <bit>
#include <optional>

#include "platform/host/controller_masks.h"
#include "sasmok/core/common_requests.h"
#include "sasmok/core/event_queue.h"
#include "sasmok/core/log.h"
#include "sasmok/core/progress.h"
#include "sasmok/core/replies.h"
#include "sasmok/core/sasutil.h"
#include "sasmok/core/state_word.h"
#include "sasmok/core/targets.h"
#include "sasmok/models/properties.h"
#include "sasmok/properties/boot_partitions.h"
#include "sasmok/properties/config_queries.h"
#include "sasmok/properties/device_values.h"
#include "sasmok/properties/virtual_disk_rules.h"
#include "sasmok/properties/walk_reading.h"

namespace sasmok {
namespace {

// One read in progress.
struct Reading {
    // Borrowed from the caller, like the walk; the reading frees neither.
    SDOConfig* set = nullptr;
    WalkReading* walk = nullptr;  // never NULL
    u32 cid = 0;
    u8 targetId = 0;
    std::optional<DriveMembers> members;  // once the drive has been read
    u32 securityMode = SECURITY_MODE_NONE;
    // PublishMakeUp fills this in. The sector size is needed again for the size of a pass-through
    // drive, and the protocol for the disk cache policy.
    MemberKinds kinds;
    // The facts from which the rules work out health, methods and attributes. The steps add to
    // them one by one, so they are complete only when PublishCondition runs.
    VirtualDiskFacts drive;
};

// Names one set of five properties, so that PutPowerSaving can write the default and the current
// policy with the same code.
struct PowerSavingFlags {
    PropertyId controllerDefault, none, automatic, maximum, t10;
};

constexpr PowerSavingFlags kDefaultPowerSaving{
    SSPROP_VD_DEFAULT_PSPOLICY_CTRL_DEFAULT_U32, SSPROP_VD_DEFAULT_PSPOLICY_NONE_U32,
    SSPROP_VD_DEFAULT_PSPOLICY_AUTO_U32, SSPROP_VD_DEFAULT_PSPOLICY_MAX_U32,
    SSPROP_VD_DEFAULT_PSPOLICY_T10_U32};
constexpr PowerSavingFlags kCurrentPowerSaving{
    SSPROP_VD_CURRENT_PSPOLICY_CTRL_DEFAULT_U32, SSPROP_VD_CURRENT_PSPOLICY_NONE_U32,
    SSPROP_VD_CURRENT_PSPOLICY_AUTO_U32, SSPROP_VD_CURRENT_PSPOLICY_MAX_U32,
    SSPROP_VD_CURRENT_PSPOLICY_T10_U32};

void AlertOnStart(u32 alert, const SDOConfig* set) {
    if (ReportsAlertsOnStart()) PostAlert("GetVdiskProps", alert, SS_STATUS_SUCCESS, set);
}

// Zero is shown by the property's absence. Withdrawing it matters when the set is read again, as
// an earlier value would otherwise stay.
void PutOrWithdraw(SDOConfig* set, PropertyId id, u32 value) {
    if (value != 0) return PutU32(set, id, value);
    Withdraw(set, id);
}

void PutHealth(SDOConfig* set, VirtualDiskHealth health) {
    PutU64(set, SSPROP_STATE_U64, health.state);
    PutU32(set, SSPROP_STATUS_U32, health.status);
}

void PutMethods(SDOConfig* set, VirtualDiskMethods methods) {
    PutMask32(set, SSPROP_CURRENT_METHOD_MASK_U32, methods.current);
    PutMask32(set, SSPROP_METHOD_MASK_U32, methods.supported);
}

// A set without a controller or target id fails before the firmware is asked. On success `members`
// holds a value, which PublishMakeUp and ScanMembers rely on when they dereference it without a
// test.
u32 ReadDrive(Reading& r) {
    const std::optional<u32> cid = FindU32(r.set, SSPROP_CONTROLLERNUM_U32);
    const std::optional<u8> targetId = TargetIdOf(r.set);
    if (!cid || !targetId) return SS_STATUS_FAILED;
    r.cid = *cid;
    r.targetId = *targetId;
    r.members.emplace(r.cid, r.targetId);
    return GetLDInfo(r.cid, r.targetId, &r.drive.info);
}

void PublishUnreadable(SDOConfig* set, u32 status) {
    DebugPrint("SASMOK:GetVdiskProps: exit, ProcessLibCommand returns %u", status);
    // Default values replace the health and methods that an earlier read may have left, so a drive
    // that cannot be read does not keep its old state.
    PutHealth(set, {});
    PutMethods(set, {});
    AlertOnStart(SS_ALERT_DEVICE_STATUS_UNKNOWN, set);
}

// The order matters: the level is worked out from the model, and the local-key fact from the
// security mode. The later steps choose by model and level, so this comes right after the drive
// has been read.
void NoteCircumstances(Reading& r) {
    r.securityMode = U32OrZero(FindController(r.cid).get(), SSPROP_CONTROLLER_SECURITY_MODE_U32);
    r.drive.hasLocalKey = r.securityMode == SECURITY_MODE_LOCAL_KEY;
    r.drive.model = ModelOf(r.set);
    r.drive.level = GetRAIDLevel(r.drive.params(), r.drive.model);
    r.drive.onStorelib = LibraryOf(r.cid) == Library::Storelib;
    r.drive.tebMode = cache->teb != 0;
    r.drive.lockdown = cache->configLockdown != 0;
}

const char* EncryptionName(u8 type) {
    switch (type) {
        case MR_LD_ENCRYPTION_NONE: return "no encryption";
        case MR_LD_ENCRYPTION_FDE: return "FDE encryption";
        case MR_LD_ENCRYPTION_CONTROLLER: return "controller based encryption";
        default: return "unknown encryption type";
    }
}

void PublishMakeUp(Reading& r) {
    const MR_LD_PARAMETERS& params = r.drive.params();
    DebugPrint("SASMOK:GetVdiskProps: %s", EncryptionName(params.encryptionType));
    // Must run before ScanMembers, which multiplies by the sector size found here.
    r.kinds = GetVirtualDiskProtocol(r.set, *r.members);
    PutU32(r.set, SSPROP_BUS_PROTOCOL_U32, r.kinds.protocol);
    PutU32(r.set, SSPROP_MEDIA_TYPE_U32, r.kinds.media);
    PutU32(r.set, SSPROP_SECTOR_SIZE_U32, r.kinds.sector);
    if (!params.characteristics.isEPD) {
        // The firmware counts sectors and the host gets bytes: 2,097,152 sectors of 512 bytes give
        // 1,073,741,824. A pass-through drive gets its size in ScanMember, from its disk.
        PutU64(r.set, SSPROP_SIZE_U64, r.kinds.sector * r.drive.info.size);
    }
    PutU32(r.set, SSPROP_SPAN_LENGTH_U32, params.numDrives);
    // The enabled type is published as 1, and any other type with its own value.
    PutU32(r.set, SSPROP_VD_PI_ENABLE_U32, params.piType == MR_LD_PI_ENABLED ? 1 : params.piType);
    PutString(r.set, SSPROP_NAME_STRING, NameOf(r.drive, r.targetId));
}

void PublishCachePolicies(const Reading& r) {
    // Disks that are not in a RAID get no cache policies at all, neither default nor current.
    if (MODELS_NONRAID_DISKS.Contains(r.drive.model)) return;
    const MR_LD_PROPERTIES& properties = r.drive.info.ldConfig.properties;
    PutU32(r.set, SSPROP_DEFAULT_WRITE_POLICY_U32, WritePolicyOf(properties.defaultCachePolicy));
    PutU32(r.set, SSPROP_WRITE_POLICY_U32, WritePolicyOf(properties.currentCachePolicy));
    PutU32(r.set, SSPROP_DEFAULT_READ_POLICY_U32, ReadPolicyOf(properties.defaultCachePolicy));
    PutU32(r.set, SSPROP_READ_POLICY_U32, ReadPolicyOf(properties.currentCachePolicy));
}

void PublishLayout(const Reading& r) {
    PutU32(r.set, SSPROP_RAIDLEVEL_U32, r.drive.level);
    // This changes the shared cache and not the set, so reading a mirrored drive has an effect
    // beyond that drive.
    if (HasMirrorSets(r.drive.level)) cache->vdlayoutr10 = 0;
    // Without a stripe size the property is not written, and a value already in the set stays.
    if (const std::optional<u32> stripe = StripeSizeOf(r.drive)) {
        PutU32(r.set, SSPROP_STRIPE_SIZE_U32, *stripe);
    }
}

void PublishProgress(const Reading& r) {
    // Progress is looked up only while one of these two states is on; at other times the set's
    // progress is left alone.
    if (StateHasAny(INIT_GLOBAL_INIT | INIT_DISCOVER_PROGRESS)) {
        DetermineVDProgress(r.set, &r.drive.info.progInfo);
    }
}

// Both must hold: an index of 0 means no enclosure even if the device id names one.
bool IsInEnclosure(const MR_PD_INFO& disk) {
    return disk.enclIndex != 0 && NamesEnclosure(disk.enclDeviceId);
}

// False ends the scan.
bool ScanMember(Reading& r, size_t slot) {
    // An empty optional means that the disk could not be read, which ends the scan as well.
    const std::optional<MR_PD_INFO>& member = r.members->Disk(slot);
    if (!member) return false;
    const MR_PD_INFO& disk = *member;
    // A pass-through drive is as large as its one disk.
    if (r.drive.params().characteristics.isEPD) {
        // Comes before the enclosure test, so that a pass-through disk outside an enclosure still
        // gives its drive a size.
        PutU64(r.set, SSPROP_SIZE_U64, r.kinds.sector * disk.coercedSize);
    }
    // One such member settles that the drive cannot blink. The members after it are not looked at,
    // so their bad-block and copyback facts are not gathered either.
    if (!IsInEnclosure(disk)) {
        DebugPrint("SASMOK:GetVdiskProps: PD not in enclosure  so berraking");
        return false;
    }
    // Each library supplies one of the two facts: Storelib the copyback permission, the other the
    // full bad-block table. A single member is enough to set either.
    if (!r.drive.onStorelib && disk.badBlockTableFull) r.drive.members.badBlockTableFull = true;
    if (r.drive.onStorelib && disk.allowedOps.startCopyBack) r.drive.members.canCopyBack = true;
    return true;
}

// The protocol has asked for the same members, which the drive's reading keeps.
void ScanMembers(Reading& r) {
    // Without a list the member facts keep their defaults, and blinking is not offered.
    if (r.members->ReadList() != SS_STATUS_SUCCESS) return;
    const std::span<const u16> list = r.members->List();
    for (size_t slot = 0; slot < list.size(); ++slot) {
        // An invalid slot has no disk behind it and is skipped, whereas a member that fails the
        // scan ends it before canBlink is set.
        if (list[slot] != MR_PD_INVALID && !ScanMember(r, slot)) return;
    }
    r.drive.members.canBlink = true;
}

// Nothing is allowed when the firmware does not answer.
MR_LD_ALLOWED_OPS AskAllowedOps(const Reading& r, bool extended) {
    // The extended form wraps the plain one. Both requests fill the same inner part, so one return
    // serves either.
    MR_LD_ALLOWED_OPS_EXT ops{};
    const u32 status = extended ? GetLdAllowedOperationExt(r.cid, r.targetId, &ops)
                                : GetLdAllowedOperation(r.cid, r.targetId, &ops.allowedOps);
    return status == SS_STATUS_SUCCESS ? ops.allowedOps : MR_LD_ALLOWED_OPS{};
}

// Only the question of securing the drive is worth a request of its own.
void NoteAllowedOps(Reading& r, const MR_LD_ALLOWED_OPS* given, bool extended) {
    // Operations that the caller already has are used as they are and save a request. Without
    // them, a model outside the security group keeps the default.
    if (given) r.drive.allowed = *given;
    const u32 bits = std::bit_cast<u32>(r.drive.allowed);
    // Logged before any request of this function's own, so the mask shown is not the one that
    // AskAllowedOps may bring below.
    DebugPrint("SASMOK:GetVdiskProps: vd ops mask is %u (0x%08x)", bits, bits);
    if (!MODELS_VD_SECURITY.Contains(r.drive.model)) return;
    if (!given) r.drive.allowed = AskAllowedOps(r, extended);
    if (r.drive.allowed.secure) {
        DebugPrint("SASMOK:GetVdiskProps: checking before enabling VDISK_SECURE ");
        DebugPrint("SASMOK:GetVdiskProps: security mode is %u", r.securityMode);
    }
}

void PublishBadBlocks(const Reading& r) {
    if (!MODELS_VD_SECURITY.Contains(r.drive.model)) return;
    // Written for a drive without bad blocks too, so that an earlier 1 does not outlive its cause.
    PutU32(r.set, SSPROP_VD_BADBLOCKS_EXIST, HasBadBlocks(r.drive));
    if (HasBadBlocks(r.drive)) AlertOnStart(SS_ALERT_VIRTUAL_DISK_BAD_BLOCKS, r.set);
}

// The walk reads the controller's properties once for all its virtual disks.
void NoteCopyback(Reading& r) {
    // A failure is only logged: copybackEnabled keeps its default and the drive's reading goes on.
    if (const u32 status = r.walk->ReadControllerProperties()) {
        DebugPrint("SASMOK:GetVdiskProps: failed to get the controller properties, rc=%u", status);
        return;
    }
    if (r.walk->ControllerProperties().copyBackDisabled) return;
    r.drive.copybackEnabled = true;
    DebugPrint("SASMOK:GetVdiskProps: Copyback is enabled for %u controller", r.cid);
    // Affects the log alone, but needs ScanMembers to have run, because that is where the members'
    // permission is noted.
    if (r.drive.members.canCopyBack) {
        DebugPrint("SASMOK:GetVdiskProps: Enable Copyback  task for %u controller", r.cid);
    }
}

// Must follow ScanMembers, NoteAllowedOps and NoteCopyback, since health, methods and attributes
// are all worked out from the facts they add to `r.drive`.
void PublishCondition(const Reading& r) {
    PutHealth(r.set, HealthOf(r.drive));
    PutU32(r.set, SSPROP_SSD_CACHE_VD_U32, r.drive.params().isSSCD != 0);
    PutMethods(r.set, MethodsOf(r.drive));
    PutMask32(r.set, SSPROP_ATTRIBUTES_MASK_U32, AttributesOf(r.drive));
    // Bad blocks have had an alert of their own.
    if (r.drive.members.badBlockTableFull && !HasBadBlocks(r.drive)) {
        AlertOnStart(SS_ALERT_VIRTUAL_DISK_BAD_BLOCK_TABLE_FULL, r.set);
    }
}

void PutPowerSaving(SDOConfig* set, const PowerSavingFlags& flags, u8 policy) {
    // "None" is a value of its own and not a set of bits, so it is cleared here lest its bits pass
    // for automatic, maximum or T10. A policy with both the automatic and the maximum bit sets
    // both flags.
    const u8 bits = policy == MR_LD_PS_POLICY_NONE ? 0 : policy;
    PutU32(set, flags.controllerDefault, policy == MR_LD_PS_POLICY_CTRL_DEFAULT);
    PutU32(set, flags.none, policy == MR_LD_PS_POLICY_NONE);
    PutU32(set, flags.automatic, (bits & MR_LD_PS_POLICY_AUTO) != 0);
    PutU32(set, flags.maximum, (bits & MR_LD_PS_POLICY_MAX) != 0);
    PutU32(set, flags.t10, (bits & MR_LD_PS_POLICY_T10) != 0);
}

void PublishPowerSaving(const Reading& r) {
    const MR_LD_PROPERTIES& properties = r.drive.info.ldConfig.properties;
    PutPowerSaving(r.set, kDefaultPowerSaving, properties.defaultPSPolicy);
    PutPowerSaving(r.set, kCurrentPowerSaving, properties.currentPSPolicy);
    PutU32(r.set, SSPROP_POWERSAVINGOPTIONS_U32, r.drive.params().powerSavingOptions);
}

}  // namespace

// Makes a walk for a single drive. Its id is read from the same set, so the test in the other
// overload finds the two equal and the overloads do not call each other without end.
u32 GetVdiskProps(SDOConfig* virtualdisk, const MR_LD_ALLOWED_OPS* ldops,
                  const SL_DRIVE_DISTRIBUTION_T* ldrvdst, bool isExtLDAllowedOps) {
    WalkReading walk(U32OrZero(virtualdisk, SSPROP_CONTROLLERNUM_U32));
    return GetVdiskProps(virtualdisk, ldops, ldrvdst, isExtLDAllowedOps, walk);
}

u32 GetVdiskProps(SDOConfig* virtualdisk, const MR_LD_ALLOWED_OPS* ldops,
                  const SL_DRIVE_DISTRIBUTION_T* ldrvdst, bool isExtLDAllowedOps,
                  WalkReading& walk) {
    // A walk of another controller would lend this drive the wrong copyback setting, so the drive
    // gets a walk of its own.
    if (U32OrZero(virtualdisk, SSPROP_CONTROLLERNUM_U32) != walk.cid()) {
        return GetVdiskProps(virtualdisk, ldops, ldrvdst, isExtLDAllowedOps);
    }
    // Type, owner and keys go in before the drive is read, so that a set whose drive does not
    // answer can still be identified.
    PutU32(virtualdisk, SSPROP_OWNER_PLUGIN_U32, SS_OWNER_SAS_PLUGIN);
    PutU32(virtualdisk, SSPROP_OBJECT_TYPE_U32, SS_OBJ_VIRTUAL_DISK);
    PutKeyList(virtualdisk, VIRTUAL_DISK_KEYS);
    Reading r;
    r.set = virtualdisk;
    r.walk = &walk;
    // A drive that cannot be read stops here; the steps below need its information and its
    // members.
    if (const u32 status = ReadDrive(r)) {
        PublishUnreadable(virtualdisk, status);
        return status;
    }

    NoteCircumstances(r);
    PublishMakeUp(r);
    PublishCachePolicies(r);
    PublishLayout(r);
    PublishProgress(r);
    ScanMembers(r);
    // Waits for PublishMakeUp, which finds the protocol.
    PutU32(virtualdisk, SSPROP_DISK_CACHE_POLICY_U32, DiskCachePolicyOf(r.drive, r.kinds.protocol));
    NoteAllowedOps(r, ldops, isExtLDAllowedOps);
    PublishBadBlocks(r);
    NoteCopyback(r);
    PublishCondition(r);
    // No count at all leaves the property as it was, while a count of zero withdraws it.
    if (const std::optional<u32> count = CountBootPartitions(r.cid, r.targetId, ldrvdst)) {
        PutOrWithdraw(virtualdisk, SSPROP_BOOT_PARTITION_COUNT_U32, *count);
    }
    // The property is either 1 or absent, never 0.
    PutOrWithdraw(virtualdisk, SSPROP_PINNED_CACHE_U32, r.drive.params().isCachePinned != 0);
    PublishPowerSaving(r);
    // The protection policy may worsen the status later, and needs to know what it was.
    CopyAs(virtualdisk, SSPROP_STATUS_U32, virtualdisk, SSPROP_SAVED_VD_STATUS_U32);
    return SS_STATUS_SUCCESS;
}

}  // namespace sasmok
