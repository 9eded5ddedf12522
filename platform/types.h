// Fixed-width names used by every interface of the platform.
#pragma once

#include <cstddef>
#include <cstdint>

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
using s8 = std::int8_t;
using s16 = std::int16_t;
using s32 = std::int32_t;
using s64 = std::int64_t;

// Pins the layout of a record that crosses a library boundary.
#define ASSERT_SIZE(record, bytes) static_assert(sizeof(record) == (bytes))
#define ASSERT_OFFSET(record, field, bytes) static_assert(offsetof(record, field) == (bytes))
