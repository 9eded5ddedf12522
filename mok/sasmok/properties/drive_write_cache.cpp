// Whether a drive outside any array has its own write cache on.

#include <array>

#include "sasmok/core/log.h"
#include "sasmok/core/property_sets.h"
#include "sasmok/models/properties.h"
#include "sasmok/properties/drive_health.h"

namespace sasmok {
namespace {

constexpr size_t kModePagesSize = 512;

u32 SataWriteCache(const ATA_IDENTIFY_DATA& identity, u64 state, u32 model) {
    if (state != SS_STATE_NON_RAID || MODELS_SATA_CACHE_NOT_REPORTED.Contains(model)) {
        return WRITE_CACHE_NOT_APPLICABLE;
    }
    return identity.featuresEnabled[0] & ATA_FEATURE_WRITE_CACHE ? WRITE_CACHE_ENABLED
                                                                 : WRITE_CACHE_DISABLED;
}

}  // namespace

u32 getDriveDCP(u16 targetId, u32 ControllerNum, WriteCacheBit* dcp, u32 bus_type) {
    *dcp = WriteCacheBit::Unread;
    if (bus_type == SS_BUS_SATA) return SS_STATUS_ERROR;
    if (bus_type != SS_BUS_SAS) return SS_STATUS_SUCCESS;

    std::array<u8, kModePagesSize> pages{};
    const u32 status = SCSISENSEPassthru1(targetId, pages, ControllerNum);
    if (!Delivered(status)) return status;
    *dcp = WriteCacheBitOf(pages);
    return SS_STATUS_SUCCESS;
}

u32 PublishedWriteCache(WriteCacheBit dcp) {
    switch (dcp) {
        case WriteCacheBit::Enabled: return WRITE_CACHE_ENABLED;
        case WriteCacheBit::Disabled: return WRITE_CACHE_DISABLED;
        default: return WRITE_CACHE_UNKNOWN;
    }
}

u32 getSATAdiskCache(SDOConfig* arraydisk, u32 modelCntrl) {
    const std::optional<DeviceAddress> drive = AddressOf(__func__, arraydisk);
    if (!drive) return SS_STATUS_FAILED;

    DebugPrint("SASMOK:getSATAdiskCache: issuing IDENTIFY DEVICE ATA command");
    ATA_IDENTIFY_DATA identity;
    const AtaOutcome outcome = IdentifyDevice(*drive, &identity);
    if (!Delivered(outcome.status) || outcome.Faulted()) return SS_STATUS_FAILED;

    if (const std::optional<u64> state = FindU64(arraydisk, SSPROP_STATE_U64)) {
        PutU32(arraydisk, SSPROP_DISK_WRITE_CACHE_U32,
               SataWriteCache(identity, *state, modelCntrl));
    }
    return SS_STATUS_SUCCESS;
}

}  // namespace sasmok
