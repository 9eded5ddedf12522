/*
 * Computes a controller's properties by running a fixed table of steps over one ControllerRead,
 * which carries the property set, the controller's id, the walk and what earlier steps have
 * learned. The order of the table matters: ReadControllerInfo fills the model and the firmware's
 * description that later steps test and publish, and FindSlot must come before PublishName, which
 * uses the slot. A step ends the run by setting the result, directly or through EndsRead or
 * EndsReadAsUnknown, and GetControllerProps returns that status.
 */
#include "sasmok/properties/controller.h"

#include "sasmok/core/log.h"
#include "sasmok/properties/controller_read.h"
#include "sasmok/properties/platform_queries.h"

namespace sasmok {
namespace {

// Used for the starting values and again by EndsReadAsUnknown, where it takes back any state and
// operation masks that earlier steps published.
void PublishUnknownState(SDOConfig* controller) {
    PutMask32(controller, SSPROP_ATTRIBUTES_MASK_U32, 0);
    PutMask32(controller, SSPROP_METHOD_MASK_U32, 0);
    PutMask32(controller, SSPROP_CURRENT_METHOD_MASK_U32, 0);
    PutU64(controller, SSPROP_STATE_U64, 0);
    PutU32(controller, SSPROP_STATUS_U32, SS_HEALTH_UNKNOWN);
}

// These run first so that later steps can overwrite them. The name "SAS" can survive, because
// PublishName leaves it alone when certain models report no product name.
void PublishPlaceholders(ControllerRead& read) {
    PutU32(read.set, SSPROP_OBJECT_TYPE_U32, SS_OBJ_CONTROLLER);
    PutU32(read.set, SSPROP_OWNER_PLUGIN_U32, SS_OWNER_SAS_PLUGIN);
    PutKeyList(read.set, CONTROLLER_KEYS);
    PublishUnknownState(read.set);
    PutString(read.set, SSPROP_NAME_STRING, "SAS");
}

void ReadZoning(ControllerRead& read) {
    DebugPrint("SASMOK:GetControllerProps: calling GetControllerZoningConfigInfo");
    // The status is only logged, so a controller without readable zoning still completes its read.
    const u32 status = GetControllerZoningConfigInfo(read.set);
    DebugPrint("SASMOK:GetControllerProps: GetControllerZoningConfigInfo returns %u", status);
}

using Step = void (*)(ControllerRead& read);

constexpr Step kSteps[] = {
    // What it is.
    PublishPlaceholders,
    ReadDriverVersion,
    ReadControllerInfo,
    ReadPersonality,
    PublishPciId,
    FindSlot,
    PublishName,
    PublishFirmwareVersion,
    IdentifyModel,
    PublishConnectorCount,
    ChooseDefaultSizes,
    PublishFamilyMask,

    // What it can do, and how it is set.
    PublishRaidLevels,
    PublishLimits,
    ReadFactoryDefaults,
    PublishRates,
    PublishErrorHandling,
    PublishMultipath,
    PublishDiskMixing,
    PublishPinnedCache,
    ReadSecurity,
    PublishFamilyLevel,
    PublishPowerSaving,
    PublishCryptoErase,
    PublishAttributes,
    ReadAlarm,
    PublishDiskCounts,
    PublishState,
    PublishSupportedOperations,

    // What may be done with it now.
    ScanForForeignConfigurations,
    DropUnavailableOperations,
    CheckRoomForVirtualDisk,
    PublishStripeSizes,
    PublishCachePolicies,
    PublishChangeableProperties,
    ReadPatrolRead,
    PublishAllowedOperations,

    // Its place in the server.
    ReadZoning,
    ReadBiosSettings,
};

}  // namespace

// True tells the step to return at once; the status left in the result then stops the loop in
// GetControllerProps.
bool EndsRead(ControllerRead& read, u32 status) {
    if (status == 0) return false;
    DebugPrint("SASMOK:GetControllerProps: exit, ProcessLibCommand returns %u", status);
    read.result = status;
    return true;
}

bool EndsReadAsUnknown(ControllerRead& read, u32 status) {
    if (status == 0) return false;
    DebugPrint("SASMOK:GetControllerProps: exit, CallStorelib returns %u", status);
    PublishUnknownState(read.set);
    read.result = status;
    return true;
}

u32 GetControllerProps(SDOConfig* controller) {
    WalkReading walk(U32OrZero(controller, SSPROP_CONTROLLERNUM_U32));
    return GetControllerProps(controller, walk);
}

u32 GetControllerProps(SDOConfig* controller, WalkReading& walk) {
    const u32 cid = U32OrZero(controller, SSPROP_CONTROLLERNUM_U32);
    // The other overload builds a walk from the number in the set itself, so this hand-over
    // happens once and does not loop.
    if (cid != walk.cid()) return GetControllerProps(controller);
    DebugPrint("SASMOK:GetControllerProps: entry");
    ControllerRead read{.set = controller, .cid = cid, .walk = &walk};
    for (const Step step : kSteps) {
        step(read);
        // The test is whether a result is present, not whether it is nonzero: a step that stored 0
        // would end the run too.
        if (read.result) return *read.result;
    }
    DebugPrint("SASMOK:GetControllerProps: exit");
    return SS_STATUS_SUCCESS;
}

}  // namespace sasmok
