// Records read from bytes laid down by hand where their users find each field. The simulator
// shares the declarations with the plug-in, so only bytes written without them show a field
// declared in the wrong place.
#pragma once

#include <array>
#include <cstring>
#include <span>
#include <utility>

#include <gtest/gtest.h>

#include "platform/types.h"

namespace standin {

// A field: where it lies, its width in bytes (little-endian), a value, and how the declaration
// reads it.
template <typename Record>
struct FieldAt {
    const char* name;
    size_t at;
    size_t width;
    u64 value;
    u64 (*read)(const Record&);
};

// The record with `value` written at `at` into bytes that all hold `filler`.
template <typename Record>
Record LaidOver(u8 filler, size_t at, size_t width, u64 value) {
    std::array<u8, sizeof(Record)> bytes;
    bytes.fill(filler);
    for (size_t i = 0; i < width; ++i) bytes.at(at + i) = static_cast<u8>(value >> (8 * i));
    Record record;
    std::memcpy(static_cast<void*>(&record), bytes.data(), sizeof record);
    return record;
}

// Each field alone among filler bytes, so that one reaching past its own bytes shows; then, when no
// two share a byte (the members of a union do), all of them at once, so that one read from the
// wrong place reads another's value or a zero.
template <typename Record>
void ExpectFieldsAt(std::span<const FieldAt<Record>> fields) {
    constexpr u8 kFiller = 0xA5;
    std::array<u8, sizeof(Record)> all{};
    std::array<bool, sizeof(Record)> taken{};
    bool overlap = false;
    for (const FieldAt<Record>& field : fields) {
        const Record alone = LaidOver<Record>(kFiller, field.at, field.width, field.value);
        EXPECT_EQ(field.read(alone), field.value) << field.name << " at " << field.at;
        for (size_t i = 0; i < field.width; ++i) {
            overlap |= std::exchange(taken.at(field.at + i), true);
            all.at(field.at + i) = static_cast<u8>(field.value >> (8 * i));
        }
    }
    if (overlap) return;
    Record record;
    std::memcpy(static_cast<void*>(&record), all.data(), sizeof record);
    for (const FieldAt<Record>& field : fields) {
        EXPECT_EQ(field.read(record), field.value) << field.name << " among the others";
    }
}

template <typename Record, size_t N>
void ExpectFieldsAt(const FieldAt<Record> (&fields)[N]) {
    ExpectFieldsAt(std::span<const FieldAt<Record>>(fields));
}

}  // namespace standin
