// The host's interface to property sets.
#include <cstring>

#include "standin/host/support/sets.h"

using namespace standin;

namespace {

// The serialised form: a header for each set, and id, type and size before each value.
constexpr size_t kSetHeaderSize = 8;
constexpr size_t kPropertyHeaderSize = 8;

bool HoldsHandles(const Property& property) {
    constexpr size_t kHandleSize = sizeof(SDOConfig*);
    const std::string_view bytes = property.bytes;
    if (property.type == SDO_TYPE_SDO && bytes.size() != kHandleSize) return false;
    if (bytes.size() % kHandleSize != 0) return false;
    for (size_t at = 0; at < bytes.size(); at += kHandleSize) {
        const SDOConfig* handle = nullptr;
        std::memcpy(&handle, &bytes[at], kHandleSize);
        if (!handle) return false;
    }
    return true;
}

size_t BinarySize(const SDOConfig& set) {
    size_t size = kSetHeaderSize;
    for (const Property& property : set.Properties()) {
        size += kPropertyHeaderSize + (property.Nests() ? 0 : property.bytes.size());
        for (const SDOConfig* member : property.Members()) size += BinarySize(*member);
    }
    return size;
}

}  // namespace

SDOConfig* SMSDOConfigAlloc() { return Fails(HostCall::SetAlloc) ? nullptr : new SDOConfig; }

SDOConfig* SMSDOConfigClone(const SDOConfig* set) {
    return !set || Fails(HostCall::SetClone) ? nullptr : new SDOConfig(*set);
}

void SMSDOConfigFree(SDOConfig* set) {
    if (!set) return;
    set->CheckOwnedByCaller();
    delete set;
}

u32 SMSDOConfigAddData(SDOConfig* set, PropertyId id, u8 type, const void* data, u32 size,
                       u32 /*flag*/) {
    if (!set || (!data && size > 0)) return HOST_STATUS_BAD_ARGUMENT;
    const Property property{id, type, {static_cast<const char*>(data), size}};
    if (property.Nests() && !HoldsHandles(property)) return HOST_STATUS_BAD_ARGUMENT;
    if (Fails(HostCall::SetAdd)) return SS_STATUS_NO_MEMORY;
    set->Put(property);
    return SS_STATUS_SUCCESS;
}

u32 SMSDOConfigGetDataByID(const SDOConfig* set, PropertyId id, u8* type, void* buffer, u32* size) {
    if (!set) return HOST_STATUS_BAD_ARGUMENT;
    const std::optional<Property> property = set->Find(id);
    if (!property) return SS_STATUS_NOT_FOUND;
    if (type) *type = property->type;
    return CopyOut(property->bytes.data(), property->bytes.size(), buffer, size);
}

u32 SMSDOConfigRemoveData(SDOConfig* set, PropertyId id, u32 instance, u32 flags) {
    if (!set || instance != 0 || flags != 0) return HOST_STATUS_BAD_ARGUMENT;
    return set->Remove(id) ? SS_STATUS_SUCCESS : SS_STATUS_NOT_FOUND;
}

u32 SMSDOConfigGetCount(const SDOConfig* set) { return set ? static_cast<u32>(set->Count()) : 0; }

u32 SMSDOConfigGetBinarySize(const SDOConfig* set) {
    return set ? static_cast<u32>(BinarySize(*set)) : 0;
}
