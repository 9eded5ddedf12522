// Securing a virtual disk of self-encrypting disks with the controller's key.
#include <bit>

#include "sasmok/core/common_requests.h"
#include "sasmok/core/outcome.h"
#include "sasmok/core/slots.h"
#include "sasmok/core/targets.h"
#include "sasmok/operations/member_replacement.h"
#include "sasmok/operations/sasvdisk.h"

namespace sasmok {
namespace {

constexpr Refusal kSecureRefusals[] = {
    {MFI_STAT_LD_NOT_OPTIMAL, SS_STATUS_VD_NOT_OPTIMAL},
    {MFI_STAT_LD_SECURE_NOT_ALLOWED, SS_STATUS_SECURE_VD_NOT_ALLOWED},
    {MFI_STAT_CONFIG_FDE_NON_FDE_MIX_NOT_ALLOWED, SS_STATUS_ENCRYPTION_MIX_NOT_ALLOWED},
};

u32 Secure(const SDOConfig* virtualDisk) {
    const std::optional<DriveTarget> drive = DriveTargetOf(virtualDisk);
    if (!drive) return SS_STATUS_SECURE_VD_FAILED;

    // The destination of a copyback is no member yet, and would keep the data unlocked.
    if (IsReplaceMember(drive->targetId, drive->ctrlId) != SS_STATUS_SUCCESS) {
        DebugPrint("SASMOK:sasSecureVirtualDisk: exit, security hole rc=%u",
                   SS_STATUS_REPLACE_MEMBER_IN_PROGRESS);
        return SS_STATUS_REPLACE_MEMBER_IN_PROGRESS;
    }

    const std::optional<u16> seq = CurrentSequenceNumber(*drive);
    if (!seq) return SS_STATUS_SECURE_VD_FAILED;
    const MR_LD_REF ref{.targetId = drive->targetId, .seqNum = *seq};
    const u32 status = SendDcmd(drive->ctrlId, MR_DCMD_LD_SECURE, SL_DIR_NONE, {},
                                {.words = {std::bit_cast<u32>(ref)}});
    return HostStatusOf(status, kSecureRefusals, SS_STATUS_SECURE_VD_FAILED);
}

}  // namespace

u32 sasSecureVirtualDisk(_mokmulti* inp) {
    const SDOConfig* virtualDisk = FirstSetIn(inp->param0);
    return RunAndComplete(__func__, SS_ALERT_VIRTUAL_DISK_SECURED, virtualDisk, inp,
                          [&] { return Secure(virtualDisk); });
}

}  // namespace sasmok
