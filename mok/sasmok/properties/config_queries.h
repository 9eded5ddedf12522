// Small questions about a controller's configuration. They keep no state and take no lock, so any
// thread may ask.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "platform/host/property_set.h"
#include "platform/storelib/configuration.h"
#include "platform/storelib/controller.h"
#include "sasmok/core/requests.h"
#include "sasmok/core/secret.h"
#include "sasmok/properties/device_values.h"

namespace sasmok {

class WalkReading;

// The controller.

// The record is zeroed first. Returns the library's status.
u32 sasGetControllerInfo(u32 cid, MR_CTRL_INFO& cinfo);

// The published form of an MR_PR_STATE.
u32 PatrolReadState(u8 firmwareState);

// Brings the stored controller's patrol-read state and operations up to date.
u32 UpdatePRStatus(u32 controllerid);

// The PDMIX bits that a controller publishes.
u32 PDMixMaskOf(const MR_CTRL_INFO& info);

// Which kinds of disk may share a virtual disk.
enum PDMixCapability : u32 {
    MIX_NOTHING = 0,
    MIX_SAS_AND_SATA_SSD = 1,
    MIX_HDD_AND_SSD = 2,
    MIX_EVERYTHING = 3,
};

// From `controller` when there is one, otherwise from the firmware of `controllerid`.
u32 GetControllerPDMixCapabilities(const SDOConfig* controller, u32 controllerid,
                                   PDMixCapability* pdmixcapabilities);

// Its disks.

// Counts members of virtual disks, pass-through disks and global spares. The result is the status
// of the last disk read, or SS_STATUS_FAILED without a disk list. The count may be NULL.
u32 GetConfiguredPDCount(u32 ctrlId, u32* pnConfigPDCount);

// 0 when the controller has room for `deviceId` as a global spare, else SS_STATUS_FAILED.
u32 CheckGlobalHotSpareLimit(u32 ctrlId, u32 deviceId);

// Whether the disk's array has a member that is not online.
bool DoesSpanAlreadyHaveOfflineDrives(const SDOConfig* arraydisk,
                                      const Reply<MR_CONFIG_DATA>& pConfigData);

// Its logical drives.

// An SS_RAID bit, or 0 for a layout that the host has no name for.
u32 GetRAIDLevel(const MR_LD_PARAMETERS& params, u32 controllerModel);

// What a virtual disk is made of. Protocol and media are the OR of its members' values.
struct MemberKinds {
    u32 protocol = 0;
    u32 media = 0;
    u32 sector = SMALL_SECTOR_SIZE;  // stays when no member can be read

    friend bool operator==(const MemberKinds&, const MemberKinds&) = default;
};

// What a disk's set says; 0 where it says nothing.
MemberKinds KindsOf(const SDOConfig* disk);

// The same, but a disk that names no sector size has small sectors.
MemberKinds KindsWithSectorOf(const SDOConfig* disk);

// The members of one logical drive and their records, each read when first asked and then kept:
// the reader of a virtual disk looks at its members more than once.
class DriveMembers {
  public:
    DriveMembers(u32 cid, u8 targetId) : cid_(cid), targetId_(targetId) {}

    u32 cid() const { return cid_; }

    // The status of the member list, which is read on the first call.
    u32 ReadList();
    // Empty until the list has been read, and after a failure.
    std::span<const u16> List() const;

    // The record of the member at `slot` of the list; none when it cannot be read.
    const std::optional<MR_PD_INFO>& Disk(size_t slot);

  private:
    u32 cid_;
    u8 targetId_;
    std::optional<u32> listStatus_;
    SL_PD_IN_LD_T list_{};
    std::vector<std::optional<std::optional<MR_PD_INFO>>> disks_;  // one for each slot
};

// From the set, else from its stored copy, else from the members themselves.
MemberKinds GetVirtualDiskProtocol(const SDOConfig* virtualdisk);

// The same, asking `members` for the members, which are of the drive that the set names.
MemberKinds GetVirtualDiskProtocol(const SDOConfig* virtualdisk, DriveMembers& members);

// One flag for each entry of the list: 1 with protection information, else 0. The flag of a drive
// that cannot be read stays as it was.
void getPIPropertyValueForAllVd(u32 cid, const Reply<MR_LD_LIST>& ldlist,
                                std::span<u32> vdPIEnable);

// Ask a controller for `isrunning`. Ask a disk for `isinvolved` (it is a member of a drive under
// reconstruction) or for `isbeingadded`, which needs `ld` for that drive's target id. What is not
// asked is NULL. Returns SS_STATUS_ERROR for any other combination, or the drive list's status.
u32 IsReconstruction(const SDOConfig* object, bool* isinvolved, bool* isbeingadded, bool* isrunning,
                     u32* ld);

// The same, answered from what the walk has read of the object's controller, and reading only
// what no earlier question of the walk has.
u32 IsReconstruction(const SDOConfig* object, bool* isinvolved, bool* isbeingadded, bool* isrunning,
                     u32* ld, WalkReading& reading);

// Whether a dedicated spare covers one of the drive's arrays. Returns the library's status.
u32 IsLogicalDriveAlreadyProtected(u32 controllerid, u8 ldid, bool* isprotected);

// Security.

using KeyId = Secret<MR_CTRL_LOCK_KEY_ID_SIZE>;

// The printable key id of a secured disk, or with `CntrlKeyId` of the controller. `pKeyId` may be
// NULL, and is written only on success. Returns the library's status.
u32 getSecurityKeyID(KeyId* pKeyId, bool CntrlKeyId, u16 PddeviceId, u32 CntrlId);

// SS_STATUS_ERROR when the set has no attribute mask.
u32 GetVirtualDiskEncryptionType(const SDOConfig* virtualdisk, bool* isEncryptionEnabled);

// No answer when none was found but one could not be read.
std::optional<bool> IsSecureVDPresent(u32 controllerId);

// Whether all members are self-encrypting: by asking the firmware, where a failed read means no,
// or by the stored disks.
bool IsSEDOnlyVD(u32 controllerId, u8 deviceId);
bool IsSEDOnlyVD(const SDOConfig* vd);

}  // namespace sasmok
