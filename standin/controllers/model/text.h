// Fixed-width text fields of records.
#pragma once

#include <algorithm>
#include <span>
#include <string_view>

namespace standin {

// Cuts the text to the field, without a terminator when it is full, and pads the rest.
inline void SetText(std::span<char> field, std::string_view text, char padding = '\0') {
    std::fill(field.begin(), field.end(), padding);
    text.copy(field.data(), field.size());
}

}  // namespace standin
