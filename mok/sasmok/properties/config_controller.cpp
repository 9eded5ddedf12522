// Configuration queries about the controller as a whole.
#include "platform/host/controller_masks.h"
#include "sasmok/core/bits.h"
#include "sasmok/core/log.h"
#include "sasmok/core/sasutil.h"
#include "sasmok/properties/config_queries.h"

namespace sasmok {
namespace {

const char* Verdict(bool allowed) { return allowed ? "allowed" : "NOT allowed"; }

u32 StoredMixMask(const SDOConfig* controller, u32* mask) {
    if (!Has(controller, SSPROP_CONTROLLERNUM_U32)) return SS_STATUS_NOT_FOUND;
    const std::optional<u32> stored = FindU32(controller, SSPROP_PDMIX_MASK_U32);
    if (!stored) {
        DebugPrint("SASMOK:GetControllerPDMixCapabilities: failed to get the pdMix mask");
        return SS_STATUS_NOT_FOUND;
    }
    *mask = *stored;
    DebugPrint("SASMOK:GetControllerPDMixCapabilities: pdMix mask is 0x%02X", *mask);
    return SS_STATUS_SUCCESS;
}

u32 FirmwareMixMask(u32 cid, u32* mask) {
    DebugPrint("SASMOK:GetControllerPDMixCapabilities: calling storelib for controller info...");
    MR_CTRL_INFO info;
    if (const u32 status = Request(cid, SL_GET_CTRL_INFO).Read(&info)) {
        DebugPrint("SASMOK:GetControllerPDMixCapabilities: exit, ProcessLibCommand returns %u",
                   status);
        return status;
    }
    *mask = PDMixMaskOf(info);
    DebugPrint(
        "SASMOK:GetControllerPDMixCapabilities mix of SAS and SATA of SSD disks in a VD is %s on "
        "this controller",
        Verdict(*mask & PDMIX_SAS_SSD_WITH_SATA_SSD));
    DebugPrint(
        "SASMOK:GetControllerPDMixCapabilities mix of HDD and SSD disks is %s on this controller",
        Verdict(*mask & PDMIX_HDD_WITH_SSD));
    return SS_STATUS_SUCCESS;
}

struct Mix {
    PDMixCapability capability;
    const char* logLine;
};

// Indexed by the two bits of the mask.
constexpr Mix kMixes[] = {
    {MIX_NOTHING,
     "SASMOK:GetControllerPDMixCapabilities: pdMix mask HDD SSD Mix is NOT allowed and SAS SATA "
     "mix of SSD also NOT allowed"},
    {MIX_HDD_AND_SSD,
     "SASMOK:SortGroups: pdMix mask HDD SSD Mix is allowed but SAS SATA mix of SSD is NOT allowed"},
    {MIX_SAS_AND_SATA_SSD,
     "SASMOK:GetControllerPDMixCapabilities: pdMix mask HDD SSD Mix is NOT allowed but SAS SATA "
     "mix of SSD allowed"},
    {MIX_EVERYTHING,
     "SASMOK:GetControllerPDMixCapabilities: pdMix mask HDD SSD Mix is allowed and also SAS SATA "
     "mix of SSD allowed"},
};

PDMixCapability CapabilityOf(u32 mask) {
    DebugPrint("SASMOK:GetControllerPDMixCapabilities: pdMix mask is 0x%02X", mask);
    DebugPrint("SASMOK:GetControllerPDMixCapabilities: pdMix mask HDD SSD Mix is %s",
               Verdict(mask & PDMIX_HDD_WITH_SSD));
    const Mix& mix = kMixes[mask & (PDMIX_HDD_WITH_SSD | PDMIX_SAS_SSD_WITH_SATA_SSD)];
    DebugPrint("%s", mix.logLine);
    return mix.capability;
}

void PutPatrolRead(SDOConfig* controller, u32 state) {
    std::optional<u32> methods = FindU32(controller, SSPROP_CURRENT_METHOD_MASK_U32);
    if (methods && state != PATROL_READ_STOPPED) {
        methods = (*methods & ~CONTROLLER_START_PATROL_READ) | CONTROLLER_STOP_PATROL_READ;
    }
    PutMask32(controller, SSPROP_CURRENT_METHOD_MASK_U32, methods.value_or(0));
    PutU32(controller, SSPROP_PATROL_READ_STATE_U32, state);
}

}  // namespace

u32 sasGetControllerInfo(u32 cid, MR_CTRL_INFO& cinfo) {
    DebugPrint("SASMOK:sasGetControllerInfo: calling storelib for controller info...");
    const u32 status = Request(cid, SL_GET_CTRL_INFO).Read(&cinfo);
    DebugPrint("SASMOK:sasGetControllerInfo: exit, ProcessLibCommand returns %u", status);
    return status;
}

u32 PDMixMaskOf(const MR_CTRL_INFO& info) {
    return BitsIf(info.pdMixSupport.allowSSDMixInLD, PDMIX_SAS_SSD_WITH_SATA_SSD) |
           BitsIf(info.pdMixSupport.allowMixSSDHDDInLD, PDMIX_HDD_WITH_SSD);
}

u32 GetControllerPDMixCapabilities(const SDOConfig* controller, u32 controllerid,
                                   PDMixCapability* pdmixcapabilities) {
    if (!controller) *pdmixcapabilities = MIX_NOTHING;
    u32 mask = 0;
    const u32 status =
        controller ? StoredMixMask(controller, &mask) : FirmwareMixMask(controllerid, &mask);
    if (status == SS_STATUS_SUCCESS) *pdmixcapabilities = CapabilityOf(mask);
    return status;
}

u32 PatrolReadState(u8 firmwareState) {
    switch (firmwareState) {
        case MR_PR_STATE_ACTIVE: return PATROL_READ_ACTIVE;
        case MR_PR_STATE_PAUSED: return PATROL_READ_PAUSED;
        default: return PATROL_READ_STOPPED;
    }
}

u32 UpdatePRStatus(u32 controllerid) {
    DebugPrint("SASMOK:UpdatePRStatus: entry \n");
    OwnedSet controller;
    if (const u32 status = GetControllerObject(nullptr, controllerid, &controller)) {
        DebugPrint("SASMOK:UpdatePRStatus: exit \n");
        return status;
    }
    MR_PR_STATUS patrol;
    const u32 status = Request(controllerid, SL_GET_PATROL_READ_STATUS_INFO).Read(&patrol);
    DebugPrint("SASMOK:UpdatePRStatus: updating PR status = %u \n", patrol.state);
    if (status != SS_STATUS_SUCCESS) {
        DebugPrint("SASMOK:UpdatePRStatus: exit, CallStorelib returns %u", status);
        return status;
    }
    PutPatrolRead(controller.get(), PatrolReadState(patrol.state));
    DebugPrint("SASMOK:UpdatePRStatus: updating PR status \n");
    RalInsertObject(controller.get(), nullptr);
    DebugPrint("SASMOK:UpdatePRStatus: exit \n");
    return SS_STATUS_SUCCESS;
}

}  // namespace sasmok
