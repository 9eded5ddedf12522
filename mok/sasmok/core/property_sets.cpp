/*
 * Wraps the host's C interface for property sets in typed calls with clear ownership. Readers go
 * through Borrow or FindNumber and take a NULL set or a missing property as "nothing there".
 * Writers end in TryPut, and those whose names do not begin with Try throw std::bad_alloc when it
 * fails. A nested set changes owner only after the host has accepted its handle, so a failed call
 * neither leaks it nor frees it twice.
 */
#include "sasmok/core/property_sets.h"

#include <cstring>
#include <new>

#include "platform/host/codes.h"
#include "platform/host/store.h"
#include "sasmok/core/bounds.h"

namespace sasmok {
namespace {

// Turns the host's NULL into an exception, so that callers need not test each new set.
OwnedSet Required(OwnedSet set) {
    if (!set) throw std::bad_alloc();
    return set;
}

// The bytes belong to the set they came from and must not be used once it is changed or freed.
struct LentValue {
    u8 type;
    std::span<const u8> bytes;
};

// The type is passed on unchecked; a caller that depends on it, as FindSets does, must compare it
// itself.
std::optional<LentValue> Borrow(const SDOConfig* set, PropertyId id) {
    const void* value = nullptr;
    u8 type = 0;
    u32 size = 0;
    if (!set || GetProperty2(set, id, &value, &type, &size) != 0) return std::nullopt;
    return LentValue{type, {static_cast<const u8*>(value), size}};
}

template <class Number>
std::optional<Number> FindNumber(const SDOConfig* set, PropertyId id) {
    Number value = 0;
    // `size` goes in as the room available and comes back as the length found. A length of 0
    // counts as no value, so that the initial 0 is not mistaken for a stored one.
    u32 size = sizeof value;
    if (!set || SMSDOConfigGetDataByID(set, id, nullptr, &value, &size) != 0) return std::nullopt;
    return size > 0 ? std::optional(value) : std::nullopt;
}

bool TryPut(SDOConfig* set, PropertyId id, u8 type, const void* data, size_t size) {
    return SMSDOConfigAddData(set, id, type, data, static_cast<u32>(size), 1) == 0;
}

void Put(SDOConfig* set, PropertyId id, u8 type, const void* data, size_t size) {
    if (!TryPut(set, id, type, data, size)) throw std::bad_alloc();
}

// Only a lack of memory is thrown. Any other failure gives false, which lets a caller carry on
// when a property could not be copied.
bool Copied(u32 status) {
    if (status == SS_STATUS_NO_MEMORY) throw std::bad_alloc();
    return status == SS_STATUS_SUCCESS;
}

}  // namespace

OwnedSet TryNewSet() { return OwnedSet(SMSDOConfigAlloc()); }
OwnedSet NewSet() { return Required(TryNewSet()); }

// NULL here means either that there was no set or that memory ran out.
OwnedSet TryClone(const SDOConfig* set) { return OwnedSet(set ? SMSDOConfigClone(set) : nullptr); }
// NULL comes back only for a NULL `set`; a failed clone throws.
OwnedSet Clone(const SDOConfig* set) { return set ? Required(TryClone(set)) : nullptr; }

OwnedSet NewSet(std::initializer_list<U32Property> properties) {
    // If a PutU32 throws, `set` frees what has been built so far.
    OwnedSet set = NewSet();
    for (const U32Property& property : properties) PutU32(set.get(), property.id, property.value);
    return set;
}

bool Has(const SDOConfig* set, PropertyId id) { return Borrow(set, id).has_value(); }

std::optional<u8> FindU8(const SDOConfig* set, PropertyId id) { return FindNumber<u8>(set, id); }
std::optional<u32> FindU32(const SDOConfig* set, PropertyId id) { return FindNumber<u32>(set, id); }
std::optional<u64> FindU64(const SDOConfig* set, PropertyId id) { return FindNumber<u64>(set, id); }

std::optional<std::string> FindString(const SDOConfig* set, PropertyId id) {
    const std::optional<LentValue> value = Borrow(set, id);
    if (!value) return std::nullopt;
    // Copied into a string, so the result outlives the set.
    return std::string(FixedText(value->bytes));
}

std::vector<u32> FindU32List(const SDOConfig* set, PropertyId id) {
    const std::optional<LentValue> value = Borrow(set, id);
    if (!value) return {};
    std::vector<u32> numbers;
    // The count so far gives the next offset: a value of 12 bytes is read at 0, 4 and 8, and the
    // loop ends when RecordAt finds no further number.
    while (auto number = RecordAt<u32>(value->bytes, numbers.size() * sizeof(u32))) {
        numbers.push_back(*number);
    }
    return numbers;
}

std::vector<SDOConfig*> FindSets(const SDOConfig* set, PropertyId id) {
    const std::optional<LentValue> value = Borrow(set, id);
    // The type must be checked before the bytes are read as handles, or a number or text would be
    // used as a pointer.
    if (!value || (value->type != SDO_TYPE_SDO && value->type != SDO_TYPE_SDO_ARRAY)) return {};
    std::vector<SDOConfig*> sets;
    while (auto nested = RecordAt<SDOConfig*>(value->bytes, sets.size() * sizeof(SDOConfig*))) {
        // The handles still belong to `set`; the caller may change the nested sets but must not
        // free them.
        sets.push_back(*nested);
    }
    return sets;
}

void PutRaw(SDOConfig* set, PropertyId id, u8 type, std::span<const u8> bytes) {
    Put(set, id, type, bytes.data(), bytes.size());
}

void PutU8(SDOConfig* set, PropertyId id, u8 value) {
    PutRaw(set, id, SDO_TYPE_U8, BytesOf(value));
}

void PutU16(SDOConfig* set, PropertyId id, u16 value) {
    PutRaw(set, id, SDO_TYPE_U16, BytesOf(value));
}

void PutU32(SDOConfig* set, PropertyId id, u32 value) {
    PutRaw(set, id, SDO_TYPE_U32, BytesOf(value));
}

void PutU64(SDOConfig* set, PropertyId id, u64 value) {
    PutRaw(set, id, SDO_TYPE_U64, BytesOf(value));
}

void PutMask32(SDOConfig* set, PropertyId id, u32 mask) {
    PutRaw(set, id, SDO_TYPE_U32_MASK, BytesOf(mask));
}

void PutMask64(SDOConfig* set, PropertyId id, u64 mask) {
    PutRaw(set, id, SDO_TYPE_U64_MASK, BytesOf(mask));
}

// For callers that must not throw: a failure comes back as false.
bool TryPutU32(SDOConfig* set, PropertyId id, u32 value) {
    return TryPut(set, id, SDO_TYPE_U32, &value, sizeof value);
}

void PutString(SDOConfig* set, PropertyId id, std::string_view text) {
    // A string_view need not end in a zero byte, so a terminated copy is made. The size includes
    // that byte: "abc" is stored as 4 bytes.
    const std::string terminated(text);
    PutTextField(set, id, {terminated.c_str(), terminated.size() + 1});
}

// Stores the field at its full length, with whatever follows the text, and adds no terminator.
void PutTextField(SDOConfig* set, PropertyId id, std::span<const char> field) {
    Put(set, id, SDO_TYPE_STRING, field.data(), field.size());
}

void PutU32List(SDOConfig* set, PropertyId id, std::span<const u32> values) {
    Put(set, id, SDO_TYPE_U32_ARRAY, values.data(), values.size_bytes());
}

void PutKeyList(SDOConfig* set, std::span<const u32> keys) {
    PutU32List(set, SSPROP_NEXUS_LIST_U32, keys);
}

bool TryPutSet(SDOConfig* set, PropertyId id, OwnedSet& nested) {
    const SDOConfig* handle = nested.get();
    // The value stored is the handle itself, so its address is passed with the size of a pointer.
    if (!TryPut(set, id, SDO_TYPE_SDO, &handle, sizeof(SDOConfig*))) return false;
    // Only now does `set` own the nested set. After a false result `nested` still owns it, and the
    // caller can free it or try elsewhere.
    HandedOver(nested);
    return true;
}

void PutSet(SDOConfig* set, PropertyId id, OwnedSet nested) {
    // `nested` was passed by value, so when this throws it is freed here and the caller has
    // nothing to clean up.
    if (!TryPutSet(set, id, nested)) throw std::bad_alloc();
}

void PutSets(SDOConfig* set, PropertyId id, std::vector<OwnedSet> nested) {
    std::vector<const SDOConfig*> handles;
    handles.reserve(nested.size());
    for (const OwnedSet& member : nested) handles.push_back(member.get());
    Put(set, id, SDO_TYPE_SDO_ARRAY, handles.data(), handles.size() * sizeof(SDOConfig*));
    // Ownership is given up only after Put has succeeded. If it throws, or the handle list cannot
    // be allocated, the vector still owns all the members and frees them.
    for (OwnedSet& member : nested) HandedOver(member);
}

bool Copy(const SDOConfig* source, SDOConfig* destination, PropertyId id) {
    return Copied(CopyProperty(source, destination, id));
}

bool CopyAs(const SDOConfig* source, PropertyId sourceId, SDOConfig* destination, PropertyId id) {
    // CopyProperty2 takes both sets first and then both ids, an order unlike that of this
    // function's own parameters.
    return Copied(CopyProperty2(source, destination, sourceId, id));
}

bool CopyKeys(const SDOConfig* object, SDOConfig* destination) {
    return Copied(CopyNexus(object, destination));
}

// The host's result is dropped, so a caller such as RemoveSecrets can name properties that the set
// may not have.
void Remove(SDOConfig* set, PropertyId id) { SMSDOConfigRemoveData(set, id, 0, 0); }

}  // namespace sasmok
