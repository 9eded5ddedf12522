#include "sasmok/capabilities/spare_coverage.h"

#include <algorithm>

#include "platform/host/controller_masks.h"
#include "sasmok/core/common_requests.h"
#include "sasmok/core/replies.h"
#include "sasmok/core/sasutil.h"
#include "sasmok/core/targets.h"

namespace sasmok {
namespace {

// What holds for all virtual disks of one query.
struct Survey {
    u32 ctrlId;
    bool global;
    bool extendedOps;
    Reply<MR_CONFIG_DATA> config;
};

bool HasExtendedOps(u32 ctrlId) {
    const u32 family = U32OrZero(FindController(ctrlId).get(), SSPROP_CTRL_FAMILY_MASK_U32);
    return (family & FAMILY_EXT_LD_ALLOWED_OPS) != 0;
}

bool CanBeSecured(const Survey& survey, u8 targetId) {
    MR_LD_ALLOWED_OPS_EXT ops{};
    const u32 status = survey.extendedOps
                           ? GetLdAllowedOperationExt(survey.ctrlId, targetId, &ops)
                           : GetLdAllowedOperation(survey.ctrlId, targetId, &ops.allowedOps);
    return (status == MFI_STAT_OK && ops.allowedOps.secure) || IsSEDOnlyVD(survey.ctrlId, targetId);
}

u64 BlocksOfLargestArray(const Reply<MR_CONFIG_DATA>& config, const MR_LD_CONFIG& drive) {
    const std::span<const MR_ARRAY> arrays = Arrays(config);
    u64 blocks = 0;
    for (const MR_SPAN& span : Spans(drive)) {
        const auto array = std::ranges::find(arrays, span.arrayRef, &MR_ARRAY::arrayRef);
        if (array != arrays.end()) blocks = std::max(blocks, array->size);
    }
    return blocks;
}

CoveredDisk ReadCoveredDisk(const Survey& survey, const SDOConfig* virtualDisk, u8 targetId) {
    CoveredDisk disk{.kinds = GetVirtualDiskProtocol(virtualDisk)};
    MR_LD_INFO info;
    if (GetLDInfo(survey.ctrlId, targetId, &info) == MFI_STAT_OK) {
        const u64 blockSize =
            disk.kinds.sector == LARGE_SECTOR_SIZE ? LARGE_SECTOR_SIZE : SMALL_SECTOR_SIZE;
        disk.largestArray = BlocksOfLargestArray(survey.config, info.ldConfig) * blockSize;
        disk.secured = info.ldConfig.params.encryptionType == MR_LD_ENCRYPTION_FDE;
    }
    disk.securable = survey.global && CanBeSecured(survey, targetId);
    return disk;
}

u32 CoverOne(const Survey& survey, const SDOConfig* virtualDisk, Coverage* coverage) {
    const std::optional<u8> targetId = TargetIdOn(survey.ctrlId, virtualDisk);
    if (!targetId) return SS_STATUS_FAILED;
    coverage->virtualDisks.push_back(ReadCoveredDisk(survey, virtualDisk, *targetId));
    coverage->protectionInformation = U32OrZero(virtualDisk, SSPROP_VD_PI_ENABLE_U32) != 0;
    return SS_STATUS_SUCCESS;
}

u32 CoverAll(const Survey& survey, Coverage* coverage) {
    Reply<MR_LD_LIST> list;
    if (const u32 status = GetLDList(survey.ctrlId, &list)) return status;
    for (const MR_LD_LIST_ENTRY& drive : ManagedDrives(list)) {
        const OwnedSet named = NewSet(
            {{SSPROP_DEVICEID_U32, drive.ref.targetId}, {SSPROP_CONTROLLERNUM_U32, survey.ctrlId}});
        coverage->virtualDisks.push_back(ReadCoveredDisk(survey, named.get(), drive.ref.targetId));
    }
    std::vector<u32> piFlags(coverage->virtualDisks.size());
    getPIPropertyValueForAllVd(survey.ctrlId, list, piFlags);
    coverage->protectionInformation = std::ranges::any_of(piFlags, [](u32 on) { return on != 0; });
    return SS_STATUS_SUCCESS;
}

}  // namespace

u32 ReadCoverage(u32 ctrlId, const SDOConfig* virtualDisk, bool global, Coverage* coverage) {
    Survey survey{ctrlId, global, global && HasExtendedOps(ctrlId), {}};
    // The host hears of any failure of this read as a lack of memory.
    if (ReadConfig(ctrlId, &survey.config) != MFI_STAT_OK) return SS_STATUS_NO_MEMORY;

    const u32 status =
        virtualDisk ? CoverOne(survey, virtualDisk, coverage) : CoverAll(survey, coverage);
    if (status != SS_STATUS_SUCCESS || coverage->virtualDisks.empty()) return status;
    return GetControllerPDMixCapabilities(nullptr, ctrlId, &coverage->mix);
}

}  // namespace sasmok
