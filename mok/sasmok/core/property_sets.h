// Typed access to the host's property sets.
//
// A set that silently lacks a property could name the wrong disk or hide a failure, so whatever
// creates or adds throws std::bad_alloc when the host refuses. The Try forms are for callers that
// have an answer of their own to that.
#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/property_set.h"
#include "sasmok/core/host_memory.h"

namespace sasmok {

using OwnedSet = std::unique_ptr<SDOConfig, ReleaseWith<SMSDOConfigFree>>;

OwnedSet NewSet();
OwnedSet TryNewSet();

// The clone of no set is no set.
OwnedSet Clone(const SDOConfig* set);
OwnedSet TryClone(const SDOConfig* set);

// A new set of u32 properties.
struct U32Property {
    PropertyId id;
    u32 value;
};
OwnedSet NewSet(std::initializer_list<U32Property> properties);

// Reading. A NULL set has no properties. A value stored narrower than asked for is widened; one
// stored wider counts as absent.
bool Has(const SDOConfig* set, PropertyId id);
std::optional<u8> FindU8(const SDOConfig* set, PropertyId id);
std::optional<u32> FindU32(const SDOConfig* set, PropertyId id);
std::optional<u64> FindU64(const SDOConfig* set, PropertyId id);
std::optional<std::string> FindString(const SDOConfig* set, PropertyId id);

// For masks and the like, where an absent property means the same as 0.
inline u32 U32OrZero(const SDOConfig* set, PropertyId id) { return FindU32(set, id).value_or(0); }
inline u64 U64OrZero(const SDOConfig* set, PropertyId id) { return FindU64(set, id).value_or(0); }

// Empty when it is absent.
std::vector<u32> FindU32List(const SDOConfig* set, PropertyId id);

// The sets nested under `id`. They stay `set`'s, and live until that property is replaced.
std::vector<SDOConfig*> FindSets(const SDOConfig* set, PropertyId id);

// Adding, or replacing.
void PutU8(SDOConfig* set, PropertyId id, u8 value);
void PutU16(SDOConfig* set, PropertyId id, u16 value);
void PutU32(SDOConfig* set, PropertyId id, u32 value);
void PutU64(SDOConfig* set, PropertyId id, u64 value);
void PutMask32(SDOConfig* set, PropertyId id, u32 mask);
void PutMask64(SDOConfig* set, PropertyId id, u64 mask);
void PutString(SDOConfig* set, PropertyId id, std::string_view text);
void PutU32List(SDOConfig* set, PropertyId id, std::span<const u32> values);
void PutSet(SDOConfig* set, PropertyId id, OwnedSet nested);
void PutSets(SDOConfig* set, PropertyId id, std::vector<OwnedSet> nested);
bool TryPutU32(SDOConfig* set, PropertyId id, u32 value);
bool TryPutSet(SDOConfig* set, PropertyId id, OwnedSet& nested);  // takes it only on success

// A text that the host expects at the full size of its field, padding included.
void PutTextField(SDOConfig* set, PropertyId id, std::span<const char> field);

// For the odd property whose size does not follow from its type.
void PutRaw(SDOConfig* set, PropertyId id, u8 type, std::span<const u8> bytes);

// Says which of its properties identify an object: one of the _KEYS lists.
void PutKeyList(SDOConfig* set, std::span<const u32> keys);

// Copying, type included. False, with nothing changed, when the source lacks the property.
bool Copy(const SDOConfig* source, SDOConfig* destination, PropertyId id);
bool CopyAs(const SDOConfig* source, PropertyId sourceId, SDOConfig* destination, PropertyId id);

// The object's key list and the keys it names; false when it has none.
bool CopyKeys(const SDOConfig* object, SDOConfig* destination);

void Remove(SDOConfig* set, PropertyId id);

}  // namespace sasmok
