/*
 * Finds out from a walk's device list whether the controller has foreign drives, and sets its
 * attributes and allowed operations to match. The scan yields the attribute bits; if there are
 * any, the controller is asked what it can do with such drives, and its answer selects the
 * operations. The results go onto the walk's controller object, and the locked state also into the
 * shared cache.
 */
#include "sasmok/discovery/foreign_drives.h"

#include "sasmok/core/log.h"
#include "sasmok/models/discovery.h"
#include "sasmok/properties/config_queries.h"
#include "sasmok/sasmok.h"

namespace sasmok {
namespace {

// FOREIGN_ATTRIBUTES, as far as they hold.
u32 Scan(const DeviceWalk& walk) {
    // In HBA personality the drives are not examined, and the result of 0 makes NoteForeignDrives
    // withdraw the foreign operations.
    if (FindU32(walk.controller.get(), SSPROP_CTRL_PERSONALITY_U32) == MR_CTRL_PERSONALITY_HBA) {
        return 0;
    }
    u32 found = 0;
    for (const auto& [address, info] : walk.devices) {
        if (!info || info->scsiDevType != SCSI_DEVICE_DISK) continue;
        const MR_PD_SECURITY security = info->security;
        // Both bits are now known, so the scan can stop. On models outside this list a locked
        // foreign drive counts as an ordinary foreign one below.
        if (security.foreign && security.locked &&
            MODELS_LOCKED_FOREIGN_SCAN.Contains(walk.model)) {
            DebugPrint("SASMOK:pdDiscoverAll: found locked foreign drive");
            return FOREIGN_ATTRIBUTES;
        }
        // The scan goes on after this, since a later drive may be locked and add the second bit.
        if (security.foreign || info->state.ddf.pdType.isForeign)
            found = ATTRIB_CTRL_FOREIGN_CONFIG;
    }
    return found;
}

// Without enhanced import the host may clear or import. With it, it may clear or recover, unless
// hot spares are revertible: then both are withdrawn and a preview is offered in their place.
u32 WithForeignOperations(u32 allowed, const MR_CTRL_INFO& info) {
    constexpr u32 kClearOrRecover = CONTROLLER_CLEAR_FOREIGN | CONTROLLER_RECOVER_FOREIGN;
    if (!info.adapterOperations.supportEnhForeignImport) {
        return allowed | CONTROLLER_CLEAR_FOREIGN | CONTROLLER_IMPORT_FOREIGN;
    }
    if (!info.adapterOperations.revertibleHotSpares) return allowed | kClearOrRecover;
    return (allowed & ~kClearOrRecover) | CONTROLLER_PREVIEW_FOREIGN;
}

}  // namespace

u32 NoteForeignDrives(const DeviceWalk& walk) {
    SDOConfig* controller = walk.controller.get();
    const u32 found = Scan(walk);
    cache->isLokedForeignPresent = found & ATTRIB_CTRL_LOCKED_FOREIGN_DRIVE;

    u32 allowed = U32OrZero(controller, SSPROP_CURRENT_METHOD_MASK_U32);
    if (found == 0) {
        allowed &= ~CONTROLLER_FOREIGN_OPERATIONS;
    } else {
        MR_CTRL_INFO info;
        // A failure here leaves the controller object untouched, though the cache already holds
        // the new locked state.
        if (const u32 status = sasGetControllerInfo(walk.cid, info)) return status;
        allowed = WithForeignOperations(allowed, info);
    }
    PutMask32(controller, SSPROP_ATTRIBUTES_MASK_U32,
              (walk.attributes & ~FOREIGN_ATTRIBUTES) | found);
    // Under configuration lockdown the attributes are still brought up to date, but the allowed
    // operations stay as they were.
    if (!cache->configLockdown) PutMask32(controller, SSPROP_CURRENT_METHOD_MASK_U32, allowed);
    return SS_STATUS_SUCCESS;
}

}  // namespace sasmok
