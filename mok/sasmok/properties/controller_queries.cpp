/*
 * Puts single questions to a controller, either as a raw DCMD through ReadDcmd or as a library
 * command through Request, and turns the status into what callers test. Some functions hand back
 * the library's own status, while the property functions and getMFCDefaults reduce it to success
 * or one fixed error. Results go into the caller's records, and setDiskWriteCachePolicy also
 * writes to a property set. It builds on sasGetCtrlProps, so a failed read of the settings ends it
 * too.
 */
#include "sasmok/properties/controller_queries.h"

#include "platform/host/controller_masks.h"
#include "sasmok/core/log.h"
#include "sasmok/core/property_sets.h"
#include "sasmok/core/requests.h"

namespace sasmok {
namespace {

// What follows the status in the log line.
const char* AutoConfigRefusal(u32 status) {
    // Null means that the status has no text of its own. That covers success as well, so the
    // caller still has to test for 0.
    switch (status) {
        case MFI_STAT_INVALID_DCMD: return " - if f / w does not support this DCMD";
        case MFI_STAT_INVALID_PARAMETER: return " - one or more parameters are invalid";
        case MFI_STAT_PINNED_CACHE_PRESENT: return " - controller has pinned cache";
        case MFI_STAT_OK_REBOOT_REQUIRED: return "- Ok but reboot required";
        default: return nullptr;
    }
}

void LogDefaults(const MR_MFC_DEFAULTS& defaults) {
    LOG_DETAIL("SASMOK:getMFCDefaults: stripeSize=%u writeBack=%u readAhead=%u enablePI=%u",
               defaults.stripeSize, defaults.writeBack, defaults.readAhead, defaults.enablePI);
    LOG_DETAIL("SASMOK:getMFCDefaults: allowedDeviceTypes=%u allowMixing=%u fdeOnly=%u",
               defaults.allowedDeviceTypes, defaults.allowMixing, defaults.fdeOnly);
    LOG_DETAIL("SASMOK:getMFCDefaults: maxChainedEnclosures=%u maxLdsPerArray=%u raid1EAsRaid10=%u",
               defaults.maxChainedEnclosures, defaults.maxLdsPerArray, defaults.raid1EAsRaid10);
    LOG_DETAIL("SASMOK:getMFCDefaults: ldBadBlockManagement=%u allowUncertifiedHDDs=%u",
               defaults.ldBadBlockManagement, defaults.allowUncertifiedHDDs);
}

// Folds all library failures into SS_STATUS_ERROR. The number itself goes neither to the caller
// nor into this log line.
u32 PropertiesOutcome(const char* function, u32 status) {
    DebugPrint("SASMOK:%s: Call Storelib %s", function, status == 0 ? "succeeded" : "failed");
    return status == 0 ? SS_STATUS_SUCCESS : SS_STATUS_ERROR;
}

// A policy outside these three adds no bit, so the mask then says that the cache is settable but
// not how it is set.
u32 NonRaidCacheBit(u8 policy) {
    switch (policy) {
        case MR_DISK_CACHE_UNCHANGED: return NONRAID_CACHE_UNCHANGED;
        case MR_DISK_CACHE_ENABLED: return NONRAID_CACHE_ENABLED;
        case MR_DISK_CACHE_DISABLED: return NONRAID_CACHE_DISABLED;
        default: return 0;
    }
}

}  // namespace

u32 getCtrlAutoConfigParams(u32 cid, MR_AUTO_CFG_PARAMETER* parameters) {
    const u32 status = ReadDcmd(cid, MR_DCMD_CFG_AUTOCFG, parameters);
    if (const char* meaning = AutoConfigRefusal(status)) {
        DebugPrint("SASMOK:getCtrlAutoConfigParams: storelib error[%u]%s", status, meaning);
    } else if (status != 0) {
        DebugPrint("SASMOK:getCtrlAutoConfigParams: storelib error [%u]", status);
    }
    // Reads `parameters` after a failure too, so the pointer must be valid whatever the status
    // turns out to be.
    DebugPrint("SASMOK:getCtrlAutoConfigParams:exit rc[%u], allowedCfgOptions[%hu]", status,
               parameters->allowedCfgOptions);
    return status;
}

u32 getCtrlConfigAllowedOperations(u32 cid, MR_CONFIG_ALLOWED_OPS* allowed) {
    const u32 status = Request(cid, SL_GET_CONFIG_ALLOWED_OPERATION).Read(allowed);
    if (status != 0) return LogExit(__func__, status);
    LOG_DETAIL("SASMOK:getCtrlConfigAllowedOperations: makeEPD=%u", allowed->makeEPD);
    return SS_STATUS_SUCCESS;
}

u32 getMRBiosContinueOnError(const SDOConfig* controller, u32* continueOnError) {
    // The number comes from the set alone and falls back to 0, so `controller` must already carry
    // it. `continueOnError` is written only after a successful read.
    const u32 cid = U32OrZero(controller, SSPROP_CONTROLLERNUM_U32);
    MR_BIOS_DATA bios;
    const u32 status = ReadDcmd(cid, MR_DCMD_CTRL_BIOS_DATA_GET, &bios);
    if (status != 0) return LogExit(__func__, status);
    DebugPrint("SASMOK:getMRBiosContinueOnError: continueOnError=%u", bios.continueOnError);
    *continueOnError = bios.continueOnError;
    return SS_STATUS_SUCCESS;
}

u32 getMFCDefaults(const SDOConfig* object, u32 cid, MR_MFC_DEFAULTS* defaults) {
    // A number found in `object` wins over `cid`. ReadFactoryDefaults passes nullptr to ask by
    // `cid` alone.
    cid = FindU32(object, SSPROP_CONTROLLERNUM_U32).value_or(cid);
    if (ReadDcmd(cid, MR_DCMD_CTRL_MFC_DEFAULTS_GET, defaults) != 0) return SS_STATUS_FAILED;
    LogDefaults(*defaults);
    return SS_STATUS_SUCCESS;
}

u32 sasGetCtrlProps(u32 cid, MR_CTRL_PROP& properties) {
    return PropertiesOutcome(__func__, Request(cid, SL_GET_CTRL_PROPERTIES).Read(&properties));
}

u32 sasSetCtrlProps(u32 cid, const MR_CTRL_PROP& properties) {
    // The record's seqNum travels with the write as its version. Start from a record that
    // sasGetCtrlProps filled, and leave seqNum as it was read when changing other fields.
    const u32 status =
        Request(cid, SL_SET_CTRL_PROPERTIES).ForRecordVersion(properties.seqNum).Write(properties);
    return PropertiesOutcome(__func__, status);
}

// NONRAID_CACHE_SETTABLE goes in before the read and therefore stays in `mask` when the read
// fails. After a good read the raw policy is published even if NonRaidCacheBit knows no bit for
// it.
u32 setDiskWriteCachePolicy(u32* mask, SDOConfig* controller) {
    *mask |= NONRAID_CACHE_SETTABLE;
    MR_CTRL_PROP properties;
    if (sasGetCtrlProps(U32OrZero(controller, SSPROP_CONTROLLERNUM_U32), properties) != 0) {
        DebugPrint("SASMOK: setDiskWriteCachePolicy: get controller properties FAILED");
        return SS_STATUS_ERROR;
    }
    const u8 policy = properties.diskCacheSettingForSysPDs;
    DebugPrint("SASMOK: setDiskWriteCachePolicy: diskCacheSettingForSysPDs=%u", policy);
    *mask |= NonRaidCacheBit(policy);
    PutU32(controller, SSPROP_NONRAID_DISK_CACHE_POLICY_U32, policy);
    return SS_STATUS_SUCCESS;
}

}  // namespace sasmok
