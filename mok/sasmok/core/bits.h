// Building a mask from conditions.
#pragma once

#include "platform/types.h"

namespace sasmok {

constexpr u32 BitsIf(bool condition, u32 bits) { return condition ? bits : 0; }

}  // namespace sasmok
