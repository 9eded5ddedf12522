// Model sets of the plug-in core.
#pragma once

#include "sasmok/models/model_set.h"

namespace sasmok {
// clang-format off

// These clear their event log without logging that they did, so a stop does not wait to hear it.
inline constexpr ModelSet MODELS_WITHOUT_LOG_CLEARED_COUNT{
    Range(0x1F04, 0x1F06), 0x1F1C, 0x1F22, 0x1F45, 0x1F46, 0x1F53, 0x1FD2, 0x1FD3, 0x1FDE,
    Range(0x1FE2, 0x1FE4), Range(0x200B, 0x200E)};

// clang-format on
}  // namespace sasmok
