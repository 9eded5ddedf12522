#include "sasmok/core/sasutil.h"

#include "sasmok/core/log.h"

namespace sasmok {

u32 ModelOf(const SDOConfig* object) { return U32OrZero(object, SSPROP_CONTROLLER_MODEL_U32); }

OwnedSet ControllerKeys(u32 globalControllerNumber) {
    OwnedSet keys = NewSet({{SSPROP_OBJECT_TYPE_U32, SS_OBJ_CONTROLLER},
                            {SSPROP_GLOBAL_CONTROLLERNUM_U32, globalControllerNumber}});
    PutKeyList(keys.get(), CONTROLLER_KEYS);
    return keys;
}

OwnedSet VirtualDiskKeys(u32 globalControllerNumber, u32 driveNumber) {
    OwnedSet keys = NewSet({{SSPROP_OBJECT_TYPE_U32, SS_OBJ_VIRTUAL_DISK},
                            {SSPROP_LOGICAL_DRIVE_NUMBER_U32, driveNumber},
                            {SSPROP_GLOBAL_CONTROLLERNUM_U32, globalControllerNumber}});
    PutKeyList(keys.get(), VIRTUAL_DISK_KEYS);
    return keys;
}

u32 removePropertyFromRAL(const SDOConfig* object, PropertyId propertyId) {
    DebugPrint("SASMOK:removeProperty: %u property, removing...", propertyId);
    const OwnedSet property = NewSet();
    Copy(object, property.get(), propertyId);
    const u32 status = RalDeleteObject(object, RAL_DELETE_PROPERTIES, property.get());
    DebugPrint("SASMOK:removeProperty: remove from store returns %u", status);
    return status;
}

}  // namespace sasmok
