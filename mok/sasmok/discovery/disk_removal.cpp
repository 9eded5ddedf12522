/*
 * Applies the removal mode of a device alert to the stored disk that `keys` names. Under the
 * discovery mutex, the object is deleted, marked as removed or reset. The last two end in
 * StoreCondition, which writes state, health and methods and then strips the properties that no
 * longer hold. Old values are looked up in the store, while `keys` collects the new ones.
 */
#include "sasmok/discovery/disk_removal.h"

#include "platform/host/disk_masks.h"
#include "platform/storelib/physical_disk.h"
#include "sasmok/core/attributes.h"
#include "sasmok/core/log.h"
#include "sasmok/core/store.h"
#include "sasmok/sasmok.h"

namespace sasmok {
namespace {

// `methods` goes into both method masks, so a condition that leaves it at zero, as all but kReady
// do, offers no operation on the disk.
struct Condition {
    u64 state;
    u32 status;
    u32 methods = 0;
};

constexpr Condition kRemoved{SS_STATE_REMOVED, SS_HEALTH_CRITICAL};
constexpr Condition kIncompatible{SS_STATE_INCOMPATIBLE, SS_HEALTH_CRITICAL};
constexpr Condition kForeign{SS_STATE_FOREIGN, SS_HEALTH_NON_CRITICAL};
constexpr Condition kReady{SS_STATE_READY, SS_HEALTH_NORMAL,
                           DISK_LOCATE | DISK_ASSIGN_GLOBAL_SPARE | DISK_CLEAR};

// These describe the slot, and so outlast the drive in it.
constexpr u32 kSlotAttributes = ATTRIB_DISK_MEMBER | ATTRIB_DISK_IN_ENCLOSURE;

constexpr PropertyId kSataOrigin[] = {
    SSPROP_MANUFACTURE_DAY_STRING,
    SSPROP_MANUFACTURE_WEEK_STRING,
    SSPROP_MANUFACTURE_YEAR_STRING,
    SSPROP_PRODUCT_VENDOR_STRING,
    SSPROP_TRID_STRING,
};

constexpr PropertyId kIdentityAndSpace[] = {
    SSPROP_BUS_PROTOCOL_U32,
    SSPROP_SAS_ADDRESS_STRING,
    SSPROP_VENDOR_STRING,
    SSPROP_SERIAL_NUMBER_STRING,
    SSPROP_FIRMWARE_REVISION_STRING,
    SSPROP_PRODUCT_ID_STRING,
    SSPROP_USED_SPACE_U64,
    SSPROP_SIZE_U64,
    SSPROP_ARRAY_SIZE_U64,
    SSPROP_FREE_SPACE_U64,
    SSPROP_LARGESTCONTIGUOUSFREESPACE_U64,
};

bool StoredWithAttribute(const SDOConfig* keys, u32 attribute) {
    return HasAttribute(Retrieve(keys).get(), attribute);
}

void RemoveOutdatedProperties(const SDOConfig* keys, u64 state) {
    // Insertions merge, so old values have to be taken out by name. An incompatible SATA disk
    // loses 1 + 5 + 11 = 17 properties, a removed one 1 + 1 + 5 = 7, and a ready disk on another
    // bus just the progress.
    std::vector<PropertyId> ids{SSPROP_PROGRESS_U32};
    const auto add = [&](std::span<const PropertyId> more) {
        for (const PropertyId id : more) ids.push_back(id);
    };
    if (state == SS_STATE_REMOVED) ids.push_back(SSPROP_SMART_REMINDER_COUNTDOWN_U32);
    // The bus is looked up before the removal, since kIdentityAndSpace takes the bus protocol out
    // as well.
    if (FindU32(Retrieve(keys).get(), SSPROP_BUS_PROTOCOL_U32) == SS_BUS_SATA) add(kSataOrigin);
    if (state == SS_STATE_INCOMPATIBLE) add(kIdentityAndSpace);
    RemoveStoredProperties(keys, ids);
}

void StoreCondition(SDOConfig* keys, const Condition& condition) {
    PutMask32(keys, SSPROP_CURRENT_METHOD_MASK_U32, condition.methods);
    PutMask32(keys, SSPROP_METHOD_MASK_U32, condition.methods);
    PutU64(keys, SSPROP_STATE_U64, condition.state);
    PutU32(keys, SSPROP_STATUS_U32, condition.status);
    RalInsertObject(keys, nullptr);
    RemoveOutdatedProperties(keys, condition.state);
}

void StorePlaceholder(SDOConfig* keys, const Condition& condition) {
    const OwnedSet stored = Retrieve(keys);
    // With nothing stored, the disk is taken for a member. Otherwise only the slot's bits survive:
    // a member with a predicted failure keeps ATTRIB_DISK_MEMBER and loses
    // ATTRIB_DISK_PREDICTIVE_FAILURE.
    const u32 attributes =
        stored ? U32OrZero(stored.get(), SSPROP_ATTRIBUTES_MASK_U32) : ATTRIB_DISK_MEMBER;
    PutMask32(keys, SSPROP_ATTRIBUTES_MASK_U32, attributes & kSlotAttributes);
    StoreCondition(keys, condition);
}

void Delete(const SDOConfig* keys, u32 deviceId) {
    // A member that the controller can no longer name keeps its place in the virtual disk.
    if (deviceId == MR_PD_INVALID && StoredWithAttribute(keys, ATTRIB_DISK_MEMBER)) return;
    DeleteWithChildren(keys);
}

void MarkRemoved(SDOConfig* keys) {
    // A pass-through disk is deleted with its children first, so that the placeholder does not
    // merge into its old properties.
    if (StoredWithAttribute(keys, ATTRIB_DISK_PASS_THROUGH)) DeleteWithChildren(keys);
    StorePlaceholder(keys, kRemoved);
}

void ResetState(SDOConfig* keys, u32 ctrlId) {
    if (LibraryOf(ctrlId) != Library::Storelib) return StorePlaceholder(keys, kIncompatible);
    const std::optional<u64> state = FindU64(Retrieve(keys).get(), SSPROP_STATE_U64);
    if (!state) DebugPrint("SASMOK:SendSasADUpdates: the disk has no stored state");
    // A missing state compares unequal to SS_STATE_FOREIGN and so ends as ready. Unlike
    // StorePlaceholder, this path leaves the attributes alone.
    StoreCondition(keys, state == SS_STATE_FOREIGN ? kForeign : kReady);
}

}  // namespace

void ApplyRemovalMode(const DeviceAlert& request, SDOConfig* keys) {
    if (request.removal == RemovalMode::None) return;
    const std::lock_guard lock(cache->discoveryMutex);
    if (request.removal == RemovalMode::Delete) {
        Delete(keys, request.deviceId);
    } else if (request.removal == RemovalMode::ResetState) {
        ResetState(keys, request.ctrlId);
    } else {
        MarkRemoved(keys);
    }
}

}  // namespace sasmok
