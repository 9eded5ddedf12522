// The host's property sets (libzqsupt): typed values under 16-bit ids.
//
// A set belongs to one thread at a time, though any number may read one that nobody changes.
// Calls that return a status give 0 on success and fail cleanly on a NULL set.
#pragma once

#include "platform/host/objects.h"
#include "platform/types.h"

struct SDOConfig;

// Type codes: 0x10 marks a list, 0x80 a bit mask.
inline constexpr u8 SDO_TYPE_U8 = 0x6;
inline constexpr u8 SDO_TYPE_U16 = 0x7;
inline constexpr u8 SDO_TYPE_U32 = 0x8;
inline constexpr u8 SDO_TYPE_U64 = 0x9;
inline constexpr u8 SDO_TYPE_STRING = 0xA;  // the size includes the terminator
inline constexpr u8 SDO_TYPE_SDO = 0xD;     // the handle of a nested set
inline constexpr u8 SDO_TYPE_U32_ARRAY = 0x18;
inline constexpr u8 SDO_TYPE_SDO_ARRAY = 0x1D;
inline constexpr u8 SDO_TYPE_U32_MASK = 0x88;
inline constexpr u8 SDO_TYPE_U64_MASK = 0x89;

extern "C" {

// Both return NULL when memory runs out. A clone is deep.
SDOConfig* SMSDOConfigAlloc();
SDOConfig* SMSDOConfigClone(const SDOConfig* set);

// Frees the set and the sets nested in it.
void SMSDOConfigFree(SDOConfig* set);

// Adds or replaces a property with a copy of the bytes. On success, nested sets belong to `set`;
// replacing them frees those that the new value no longer holds. `flag` is 1 as a rule.
u32 SMSDOConfigAddData(SDOConfig* set, PropertyId id, u8 type, const void* data, u32 size,
                       u32 flag);

// `size` is the buffer's on the way in and the value's on the way out; `type` may be NULL. An
// absent property (256) or a buffer that is too small leaves the buffer untouched.
u32 SMSDOConfigGetDataByID(const SDOConfig* set, PropertyId id, u8* type, void* buffer, u32* size);

// The last two arguments are always 0.
u32 SMSDOConfigRemoveData(SDOConfig* set, PropertyId id, u32 instance, u32 flags);

u32 SMSDOConfigGetCount(const SDOConfig* set);

// The size of the set when serialised, nested sets included.
u32 SMSDOConfigGetBinarySize(const SDOConfig* set);

}  // extern "C"
