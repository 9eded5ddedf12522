#include "sasmok/properties/physical_disk.h"

#include "platform/host/controller_masks.h"
#include "platform/host/disk_masks.h"
#include "platform/storelib/controller.h"
#include "sasmok/core/event_queue.h"
#include "sasmok/core/log.h"
#include "sasmok/core/sasutil.h"
#include "sasmok/core/state_word.h"
#include "sasmok/models/properties.h"
#include "sasmok/properties/disk_reading.h"

namespace sasmok {
namespace {

u32 ValueOrComplaint(const SDOConfig* controller, PropertyId id, const char* complaint) {
    const std::optional<u32> value = FindU32(controller, id);
    if (!value) DebugPrint("SASMOK:GetAdiskProps: %s", complaint);
    return value.value_or(0);
}

void RecallController(DiskReading& disk) {
    const OwnedSet stored = FindController(disk.address.ctrlId);
    const SDOConfig* controller = stored.get();
    if (!controller) {
        DebugPrint("SASMOK:GetAdiskProps: GetControllerObject call failed");
        return;
    }
    DiskFacts& facts = disk.facts;
    facts.securityCapable =
        U32OrZero(controller, SSPROP_ATTRIBUTES_MASK_U32) & ATTRIB_CTRL_SECURITY_CAPABLE;
    disk.multipathView =
        U32OrZero(controller, SSPROP_CTRL_METHOD_MASK_U32) & CTRL_CHANGE_MULTIPATH_VIEW_ON;
    const u32 personality = ValueOrComplaint(controller, SSPROP_CTRL_PERSONALITY_U32,
                                             "Get Controller Personality call failed");
    facts.hbaPersonality = personality == MR_CTRL_PERSONALITY_HBA;
    disk.cryptoErase = ValueOrComplaint(controller, SSPROP_CTRL_CRYPTO_ERASE_U32,
                                        "Parent Controller does not support crypto erase");
    if (personality == MR_CTRL_PERSONALITY_ENHANCED_HBA ||
        MODELS_EPD_PROPERTY.Contains(facts.model)) {
        facts.passThroughAllowed = ValueOrComplaint(controller, SSPROP_CTRL_MAKE_EPD_ALLOWED_U32,
                                                    "MakeEPD property not found");
    }
}

}  // namespace

const StoredDisks& DiskReading::Stored() {
    if (!stored) stored.emplace(address.ctrlId);
    return *stored;
}

namespace {

u32 RecallStoredDisk(DiskReading& disk) {
    OwnedSet stored;
    const u32 status = disk.Stored().GetAdiskObject(disk.address.deviceId, &stored);
    disk.facts.storedAttributes = U32OrZero(stored.get(), SSPROP_ATTRIBUTES_MASK_U32);
    return status;
}

DiskReading StartReading(SDOConfig* set, WalkReading& walk) {
    DiskReading disk;
    disk.set = set;
    disk.walk = &walk;
    disk.address = {U32OrZero(set, SSPROP_CONTROLLERNUM_U32),
                    static_cast<u16>(U32OrZero(set, SSPROP_DEVICEID_U32))};
    disk.facts.model = ModelOf(set);
    disk.facts.firstDiscovery = StateHasAny(INIT_GLOBAL_INIT);
    disk.facts.reportsAlertsOnStart = ReportsAlertsOnStart();
    disk.facts.teb = cache->teb != 0;
    disk.facts.lockdown = cache->configLockdown != 0;
    RecallController(disk);
    PutU32(set, SSPROP_OBJECT_TYPE_U32, SS_OBJ_ARRAY_DISK);
    PutU32(set, SSPROP_OWNER_PLUGIN_U32, SS_OWNER_SAS_PLUGIN);
    return disk;
}

// For a disk that could not be read to the end, and so must not be configured.
void PutBareCondition(DiskReading& disk, DiskHealth health, u32 currentMethods = 0) {
    PutU64(disk.set, SSPROP_STATE_U64, health.state);
    PutU32(disk.set, SSPROP_STATUS_U32, health.status);
    PutMask32(disk.set, SSPROP_CURRENT_METHOD_MASK_U32, currentMethods);
    PutMask32(disk.set, SSPROP_METHOD_MASK_U32, 0);
}

constexpr DiskHealth kUnknownHealth{0, SS_HEALTH_UNKNOWN};

// Returns the status of the connector lookup, if there was one.
std::optional<u32> DescribeUnknownDisk(DiskReading& disk) {
    PutBareCondition(disk, kUnknownHealth);
    PutU32(disk.set, SSPROP_BUS_PROTOCOL_U32, 0);
    PutMask32(disk.set, SSPROP_ATTRIBUTES_MASK_U32, 0);
    const std::optional<u32> status = GuessPlace(disk);
    PostStartupAlert(disk, SS_ALERT_DEVICE_STATUS_UNKNOWN);
    return status;
}

void DescribeWithoutConfiguration(DiskReading& disk, u32 status) {
    PutBareCondition(disk, kUnknownHealth);
    PostStartupAlert(disk, SS_ALERT_DEVICE_STATUS_UNKNOWN);
    DebugPrint("SASMOK:GetAdiskProps: exit, CallStorelib returns %u", status);
}

void DescribeStrayMember(DiskReading& disk) {
    PostStartupAlert(disk, SS_ALERT_DEVICE_STATUS_UNKNOWN);
    DebugPrint("SASMOK:GetAdiskProps: drive in VD, but not found in any established array");
    if (disk.facts.info.fwState != MR_PD_STATE_OFFLINE) return;
    DebugPrint(
        "SASMOK:GetAdiskProps: drive in VD, but not found in any established array and but it is "
        "offline");
    PutBareCondition(disk, {SS_STATE_OFFLINE, SS_HEALTH_CRITICAL},
                     disk.facts.InEnclosure() ? DISK_LOCATE : 0);
}

u32 DescribeDisk(DiskReading& disk) {
    DescribeInterface(disk);
    DescribeMedia(disk);
    const u32 placeStatus = DescribePlace(disk);
    ReportUnsupportedSsd(disk);
    DescribeSize(disk);
    DescribeSecurity(disk);
    ReadControllerInfo(disk);
    DescribePower(disk);

    if (const u32 status = ReadConfiguration(disk); status != MFI_STAT_OK) {
        DescribeWithoutConfiguration(disk, status);
        return placeStatus;
    }
    if (!DescribeMembership(disk)) {
        DescribeStrayMember(disk);
        return SS_STATUS_DEVICE_NOT_FOUND;
    }
    DescribeFreeSpace(disk);
    DescribeCondition(disk);

    DescribeWriteCache(disk);
    DescribeLife(disk);
    const u32 identityStatus = DescribeIdentity(disk);
    DescribeNvmeHealth(disk);
    DescribeBridge(disk);
    DescribeAssociations(disk);
    return LogExit(DISK_READER, disk.facts.IsSpare() ? identityStatus : SS_STATUS_SUCCESS);
}

}  // namespace

void PostStartupAlert(const DiskReading& disk, u32 alert) {
    if (disk.facts.reportsAlertsOnStart) PostAlert(DISK_READER, alert, SS_STATUS_SUCCESS, disk.set);
}

u32 GetAdiskProps(SDOConfig* arraydisk, const MR_PD_INFO* pdInfo) {
    WalkReading walk(U32OrZero(arraydisk, SSPROP_CONTROLLERNUM_U32));
    return GetAdiskProps(arraydisk, pdInfo, walk);
}

u32 GetAdiskProps(SDOConfig* arraydisk, const MR_PD_INFO* pdInfo, WalkReading& walk) {
    if (U32OrZero(arraydisk, SSPROP_CONTROLLERNUM_U32) != walk.cid()) {
        return GetAdiskProps(arraydisk, pdInfo);
    }
    DebugPrint("SASMOK:GetAdiskProps: entry");
    DiskReading disk = StartReading(arraydisk, walk);
    const u32 lookupStatus = RecallStoredDisk(disk);
    if (!pdInfo) return DescribeUnknownDisk(disk).value_or(lookupStatus);
    disk.facts.info = *pdInfo;
    return DescribeDisk(disk);
}

}  // namespace sasmok
