// Model sets of the controller commands.
#pragma once

#include "sasmok/models/model_set.h"

namespace sasmok {
// clang-format off

// Their connectors are always shown as one logical connector: the host cannot switch the view.
inline constexpr ModelSet MODELS_FIXED_MULTIPATH_VIEW{0x1FD4};

// clang-format on
}  // namespace sasmok
