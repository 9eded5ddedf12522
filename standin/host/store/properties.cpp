// The helpers for property sets that come with the store's library.
#include "platform/host/store.h"
#include "platform/host/support.h"
#include "standin/host/store/keys.h"

using namespace standin;

u32 GetProperty2(const SDOConfig* set, PropertyId id, const void** value, u8* type, u32* size) {
    if (!set || !value) return HOST_STATUS_BAD_ARGUMENT;
    const std::optional<Property> property = set->Find(id);
    if (!property) return SS_STATUS_NOT_FOUND;
    *value = property->bytes.data();
    if (type) *type = property->type;
    if (size) *size = static_cast<u32>(property->bytes.size());
    return SS_STATUS_SUCCESS;
}

u32 CopyProperty(const SDOConfig* source, SDOConfig* destination, PropertyId id) {
    return CopyProperty2(source, destination, id, id);
}

u32 CopyProperty2(const SDOConfig* source, SDOConfig* destination, PropertyId sourceId,
                  PropertyId destinationId) {
    if (!source || !destination) return HOST_STATUS_BAD_ARGUMENT;
    const std::optional<Property> property = source->Find(sourceId);
    if (!property) return SS_STATUS_NOT_FOUND;
    if (Fails(HostCall::SetAdd)) return SS_STATUS_NO_MEMORY;
    destination->PutCopy({destinationId, property->type, property->bytes});
    return SS_STATUS_SUCCESS;
}

u32 CopyNexus(const SDOConfig* object, SDOConfig* destination) {
    if (!object) return HOST_STATUS_BAD_ARGUMENT;
    const std::optional<Keys> keys = KeysOf(*object);
    if (!keys) return SS_STATUS_NOT_FOUND;
    for (const Key& key : *keys) {
        const u32 status = CopyProperty(object, destination, key.id);
        if (status != SS_STATUS_SUCCESS) return status;
    }
    return CopyProperty(object, destination, SSPROP_NEXUS_LIST_U32);
}

void PrintPropertySet(u32 facility, u32 level, const SDOConfig* set) {
    if (!GetDebugState()) return;
    for (const std::string& line : RenderSet(set)) DebugPrint2(facility, level, "%s", line.c_str());
}
