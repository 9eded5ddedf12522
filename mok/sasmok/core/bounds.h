// Counts, offsets and texts from firmware, drives and files are bounded here, where they enter.
#pragma once

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

#include "platform/types.h"

namespace sasmok {

// The first `count` elements, or all when it claims more than there are.
template <class T, size_t N>
std::span<T> Bounded(T (&array)[N], size_t count) {
    return {array, std::min(count, N)};
}

// The `count` bytes at `offset`, as far as they exist.
inline std::span<const u8> Slice(std::span<const u8> bytes, size_t offset,
                                 size_t count = std::dynamic_extent) {
    if (offset >= bytes.size()) return {};
    return bytes.subspan(offset, std::min(count, bytes.size() - offset));
}

// A copy of the record at `offset`, whatever its alignment; none when it does not lie inside.
template <class Record>
std::optional<Record> RecordAt(std::span<const u8> bytes, size_t offset) {
    static_assert(std::is_trivially_copyable_v<Record>);
    const std::span<const u8> source = Slice(bytes, offset, sizeof(Record));
    if (source.size() < sizeof(Record)) return std::nullopt;
    Record record;
    std::memcpy(&record, source.data(), sizeof record);
    return record;
}

template <class Record>
auto BytesOf(Record& record) {
    static_assert(std::is_trivially_copyable_v<Record> && !std::is_pointer_v<Record>);
    using Byte = std::conditional_t<std::is_const_v<Record>, const u8, u8>;
    return std::span<Byte>(reinterpret_cast<Byte*>(&record), sizeof record);
}

// A fixed-width text field, up to its terminator if it has one.
inline std::string_view FixedText(std::span<const char> field) {
    return {field.begin(), std::find(field.begin(), field.end(), '\0')};
}

inline std::string_view FixedText(std::span<const u8> field) {
    return FixedText({reinterpret_cast<const char*>(field.data()), field.size()});
}

}  // namespace sasmok
