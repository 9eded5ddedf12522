// Membership in a short list of codes.
#pragma once

#include <algorithm>
#include <span>

#include "platform/types.h"

namespace sasmok {

constexpr bool IsOneOf(u32 code, std::span<const u32> codes) {
    return std::ranges::find(codes, code) != codes.end();
}

}  // namespace sasmok
