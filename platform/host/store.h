// The host's shared object store (libqmb_sm_ral). It locks itself; every status is 0 on success.
//
// An object is found by its type, its key list and the values of those keys, and by its owner
// when the set names one.
#pragma once

#include "platform/host/property_set.h"
#include "platform/types.h"

// The second argument of RalDeleteObject.
inline constexpr u32 RAL_DELETE_PROPERTIES = 0;
inline constexpr u32 RAL_DELETE_WITH_CHILDREN = 1;

inline constexpr u32 RAL_SLOT_NAME_SIZE = 32;

extern "C" {

// The objects of one type below `parent`, or in the whole store for NULL. The list may be empty
// and goes back through RalListFree even then; its entries die with it.
u32 RalListAssociatedObjects(const SDOConfig* parent, u32 type, SDOConfig*** list, u32* count);
void RalListFree(SDOConfig** list, u32 count);

// A copy of the stored object, which the caller frees.
u32 RalRetrieveObject(const SDOConfig* keys, SDOConfig** object);

// Inserts a copy below `parent`, or merges it into the stored object with the same keys.
u32 RalInsertObject(const SDOConfig* object, const SDOConfig* parent);

// Deletes the stored object with its children, or only those of its properties that `properties`
// holds.
u32 RalDeleteObject(const SDOConfig* object, u32 mode, const SDOConfig* properties);

// Delivers an alert or a completion. The set belongs to the host afterwards, whatever the status.
u32 RalSendNotification(SDOConfig* notification);

// 1 when the host runs in TEB mode.
u32 RalGetTEBMode();

// Resolve the PCI bus, device and function that `controller` carries. `name` has room for
// RAL_SLOT_NAME_SIZE bytes.
u32 RalGetSlotNum(const SDOConfig* controller, u32* slot);
u32 RalGetSlotExtName(const SDOConfig* controller, char* name);

// Lends the value where it lies; the pointer holds until the set is next changed.
u32 GetProperty2(const SDOConfig* set, PropertyId id, const void** value, u8* type, u32* size);

u32 CopyProperty(const SDOConfig* source, SDOConfig* destination, PropertyId id);
u32 CopyProperty2(const SDOConfig* source, SDOConfig* destination, PropertyId sourceId,
                  PropertyId destinationId);

// Copies the object's key list and the properties it names.
u32 CopyNexus(const SDOConfig* object, SDOConfig* destination);

// Writes the set to the debug log.
void PrintPropertySet(u32 facility, u32 level, const SDOConfig* set);

}  // extern "C"
