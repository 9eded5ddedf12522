// A controller's attribute mask, alarm and health.

#include "sasmok/core/log.h"
#include "sasmok/core/requests.h"
#include "sasmok/core/store.h"
#include "sasmok/properties/controller_read.h"

namespace sasmok {
namespace {

// BitsFor joins the bits of all matching rows, so a model that stands in several sets gets several
// attributes and the order of the rows does not matter.
constexpr ModelValue kModelAttributes[] = {
    {BATTERY_MODELS, ATTRIB_CTRL_BATTERY},
    {SINGLE_CONNECTOR_MODELS, ATTRIB_CTRL_SINGLE_CONNECTOR},
    {HBA_MODELS, ATTRIB_CTRL_HBA},
    {HBA_ATTRIBUTE_MODELS, ATTRIB_CTRL_INTERNAL_HBA},
    {INTEGRATED_MODELS, ATTRIB_CTRL_INTEGRATED},
    {IR_CREATE_MODELS, ATTRIB_CTRL_IR_CREATE_VD},
};

// The battery bit has two sources: BATTERY_MODELS get it outright, while OPTIONAL_BATTERY_MODELS
// get it only as long as disableBatteryWarning is clear.
u32 ModelAttributes(const ControllerRead& read) {
    const bool batteryFitted =
        read.Is(OPTIONAL_BATTERY_MODELS) && !read.info.properties.disableBatteryWarning;
    return BitsFor(read.model, kModelAttributes) | BitsIf(batteryFitted, ATTRIB_CTRL_BATTERY) |
           BitsIf(read.model == MODEL_SLED_RAID, ATTRIB_CTRL_MODULAR) |
           BitsIf(LibraryOf(read.cid) == Library::Storelib, ATTRIB_CTRL_ENHANCED_DHS);
}

// The SSD cache bit needs a maximum size of exactly 512, as HasSsdCache compares for equality; 256
// or 1024 leaves it off.
u32 FirmwareAttributes(const ControllerRead& read) {
    const auto& features = read.info.adapterOperations2;
    return BitsIf(features.supportOCEwithNoDriveAddition, ATTRIB_CTRL_EXPAND_IN_PLACE) |
           BitsIf(features.supportEnclEnumeration, ATTRIB_CTRL_ENCLOSURE_ENUMERATION) |
           BitsIf(features.supportMoreThan8Phys, ATTRIB_CTRL_MORE_THAN_8_PHYS) |
           BitsIf(read.info.adapterOperations.supportMultipath, ATTRIB_CTRL_MULTIPATH) |
           BitsIf(read.HasSsdCache(), ATTRIB_CTRL_SSD_CACHE);
}

// Updates merge, so leaving the property out would not make it go.
void ForgetPinnedCache(const ControllerRead& read) {
    // Looks in the stored copy first, so that the removal and its log line happen only when the
    // property is really there.
    if (!Has(Retrieve(read.set).get(), SSPROP_PINNED_CACHE_PRESENT_U32)) return;
    RemoveStoredProperty(read.set, SSPROP_PINNED_CACHE_PRESENT_U32);
    DebugPrint(
        "SASMOK:GetControllerProps: Preserved Cache parameter removed from controller. "
        "Controller = %d",
        static_cast<int>(read.cid));
}

}  // namespace

// Has to run before PublishAttributes, which publishes the bit added here. In HBA mode a pinned
// cache is treated like none, and an older stored property is taken back.
void PublishPinnedCache(ControllerRead& read) {
    if (!read.info.adapterStatus.cacheIsPinned || read.InHbaMode()) {
        ForgetPinnedCache(read);
        return;
    }
    DebugPrint("SASMOK:GetControllerProps: Found controller with pinned cache. Controller = %d",
               static_cast<int>(read.cid));
    read.attributes |= ATTRIB_CTRL_PINNED_CACHE;
    PutU32(read.set, SSPROP_PINNED_CACHE_PRESENT_U32, 1);
}

// Adds to the bits that ReadSecurity, ReadFactoryDefaults and PublishPinnedCache left in
// `attributes`, then publishes the whole. A bit set after this call does not reach the mask
// published here.
void PublishAttributes(ControllerRead& read) {
    read.attributes |= ModelAttributes(read) | FirmwareAttributes(read);
    if (read.attributes & ATTRIB_CTRL_IR_CREATE_VD) {
        DebugPrint("SASMOK:GetControllerProps(),Added the CreateVD mask to controller");
    }
    if (read.attributes & ATTRIB_CTRL_ENHANCED_DHS) {
        DebugPrint("SASMOK:GetControllerProps(),Added the ATTRIB_CTRL_ENHANCED_DHS to controller");
    }
    PutMask32(read.set, SSPROP_ATTRIBUTES_MASK_U32, read.attributes);
}

void ReadAlarm(ControllerRead& read) {
    const bool present = read.info.hwPresent.alarm;
    u8 state = 0;
    // The controller is asked only if it has an alarm; without one the state stays 0 and the mask
    // comes out empty. If the failure ends the read, no mask is published.
    if (present && EndsRead(read, Request(read.cid, SL_GET_ALARM).Read(&state))) return;
    read.alarmOn = state != 0;
    PutMask32(read.set, SSPROP_ALARM_MASK_U32,
              BitsIf(present, ALARM_PRESENT) | BitsIf(read.alarmOn, ALARM_ON));
}

// A pinned cache is all that lowers the health here. It also adds an operation to `operations`,
// which the host sees only once a later step publishes that word.
void PublishState(ControllerRead& read) {
    const bool pinned = read.info.adapterStatus.cacheIsPinned;
    PutU64(read.set, SSPROP_STATE_U64, pinned ? SS_STATE_DEGRADED : SS_STATE_READY);
    PutU32(read.set, SSPROP_STATUS_U32, pinned ? SS_HEALTH_NON_CRITICAL : SS_HEALTH_NORMAL);
    read.operations |= BitsIf(pinned, CONTROLLER_MANAGE_PINNED_CACHE);
}

}  // namespace sasmok
