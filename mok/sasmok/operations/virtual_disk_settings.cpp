// The commands that begin by reading a virtual disk's properties: policies, name and bad blocks.
#include <bit>

#include "platform/storelib/controller.h"
#include "sasmok/core/common_requests.h"
#include "sasmok/core/outcome.h"
#include "sasmok/core/slots.h"
#include "sasmok/core/targets.h"
#include "sasmok/discovery/senders.h"
#include "sasmok/operations/cache_policies.h"
#include "sasmok/operations/sasvdisk.h"

namespace sasmok {
namespace {

constexpr size_t kLongestName = sizeof(MR_LD_PROPERTIES::name) - 1;

std::optional<MR_LD_PROPERTIES> ReadProperties(DriveTarget drive) {
    MR_LD_PROPERTIES properties;
    if (GetLDProperties(drive.ctrlId, drive.targetId, &properties) != 0) return std::nullopt;
    return properties;
}

// The sequence number that was read makes the firmware refuse a record that has gone stale.
u32 WriteProperties(DriveTarget drive, const MR_LD_PROPERTIES& properties, u32 failure) {
    const u32 status = Request(drive.ctrlId, SL_SET_LD_PROPERTIES)
                           .ForDrive(drive.targetId, properties.ldRef.seqNum)
                           .Write(properties);
    return HostStatusOf(status, STALE_SEQUENCE_ONLY, failure);
}

u8 DiskCacheCodeOf(u32 policy) {
    switch (policy) {
        case DISK_CACHE_ENABLED: return MR_DISK_CACHE_ENABLED;
        case DISK_CACHE_DISABLED: return MR_DISK_CACHE_DISABLED;
        default: return MR_DISK_CACHE_UNCHANGED;
    }
}

// False when `policies` names none.
bool ApplyPolicies(const SDOConfig* policies, MR_LD_PROPERTIES& properties) {
    const std::optional<u32> read = FindU32(policies, SSPROP_READ_POLICY_U32);
    const std::optional<u32> write = FindU32(policies, SSPROP_WRITE_POLICY_U32);
    const std::optional<u32> diskCache = FindU32(policies, SSPROP_DISK_CACHE_POLICY_U32);
    u8& bits = properties.defaultCachePolicy;
    if (read) bits = (bits & ~CACHE_READ_BITS) | ReadCacheBits(*read).value_or(CACHE_NO_READ_AHEAD);
    if (write) {
        bits = (bits & ~CACHE_WRITE_BITS) | WriteCacheBits(*write).value_or(CACHE_WRITE_THROUGH);
    }
    if (diskCache) properties.diskCachePolicy = DiskCacheCodeOf(*diskCache);
    return read || write || diskCache;
}

u32 SetPolicies(const SDOConfig* virtualDisk, const SDOConfig* policies) {
    if (!policies) return SS_STATUS_SET_VD_PROPERTIES_FAILED;
    // A drive that is not named is one whose properties cannot be read.
    const std::optional<DriveTarget> drive = DriveTargetOf(virtualDisk);
    if (!drive) return SS_STATUS_GET_VD_PROPERTIES_FAILED;
    std::optional<MR_LD_PROPERTIES> properties = ReadProperties(*drive);
    if (!properties) return SS_STATUS_GET_VD_PROPERTIES_FAILED;
    if (!ApplyPolicies(policies, *properties)) return SS_STATUS_SUCCESS;
    return WriteProperties(*drive, *properties, SS_STATUS_SET_VD_PROPERTIES_FAILED);
}

u32 Rename(const SDOConfig* virtualDisk, std::optional<std::string_view> name) {
    const std::optional<DriveTarget> drive = DriveTargetOf(virtualDisk);
    if (!drive || !name) return SS_STATUS_RENAME_VD_FAILED;
    std::optional<MR_LD_PROPERTIES> properties = ReadProperties(*drive);
    if (!properties) return SS_STATUS_RENAME_VD_FAILED;

    std::fill_n(properties->name, kLongestName, '\0');
    name->copy(properties->name, kLongestName);
    const u32 status = WriteProperties(*drive, *properties, SS_STATUS_RENAME_VD_FAILED);
    if (status != SS_STATUS_SUCCESS) return status;
    Contained("sasRenameVD", [&] {
        SendSasVDUpdates(drive->ctrlId, drive->targetId, SS_ALERT_VIRTUAL_DISK_RENAMED);
    });
    return SS_STATUS_SUCCESS;
}

u32 ClearBadBlocks(const SDOConfig* virtualDisk) {
    const std::optional<DriveTarget> drive = DriveTargetOf(virtualDisk, SSPROP_DEVICEID_U32);
    if (!drive) return SS_STATUS_VD_OPERATION_FAILED;
    const std::optional<MR_LD_PROPERTIES> properties = ReadProperties(*drive);
    if (!properties) return SS_STATUS_VD_OPERATION_FAILED;

    const u32 status = SendDcmd(drive->ctrlId, MR_DCMD_LD_BBM_LOG_CLEAR, SL_DIR_NONE, {},
                                {.words = {std::bit_cast<u32>(properties->ldRef)}});
    DebugPrint("SASMOK:sasClearVdBadBlocks:  clear ldbbm command returns %d",
               static_cast<int>(status));
    return HostStatusOf(status, STALE_SEQUENCE_ONLY, SS_STATUS_VD_OPERATION_FAILED);
}

}  // namespace

u32 sasSetVirtualDiskPolicies(_mokmulti* inp) {
    const SDOConfig* virtualDisk = SetIn(inp->param0);
    return RunAndComplete(__func__, SS_ALERT_VIRTUAL_DISK_POLICY_CHANGED, virtualDisk, inp,
                          [&] { return SetPolicies(virtualDisk, SetIn(inp->param1)); });
}

u32 sasRenameVD(_mokmulti* inp) {
    const SDOConfig* virtualDisk = FirstSetIn(inp->param0);
    const auto rename = [&] { return Rename(virtualDisk, TextIn(inp->param2)); };
    if (!CommandSetOf(inp)) return rename();
    return RunAndComplete(__func__, SS_ALERT_VIRTUAL_DISK_RENAMED, virtualDisk, inp, rename);
}

u32 sasClearVdBadBlocks(_mokmulti* inp) {
    const SDOConfig* virtualDisk = SetIn(inp->param0);
    return RunAndComplete(__func__, SS_ALERT_VIRTUAL_DISK_BAD_BLOCKS_CLEARED, virtualDisk, inp,
                          [&] { return ClearBadBlocks(virtualDisk); });
}

}  // namespace sasmok
