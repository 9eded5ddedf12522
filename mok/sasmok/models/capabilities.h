// Model sets of the capability queries.
#pragma once

#include "sasmok/models/model_set.h"

namespace sasmok {
// clang-format off

// No dedicated spare is proposed along with a layout.
inline constexpr ModelSet MODELS_WITHOUT_DHS_PROPOSAL{
    0x021D, Range(0x1F04, 0x1F09), Range(0x1F0E, 0x1F10), Range(0x1F1C, 0x1F22), 0x1F45, 0x1F46,
    0x1F53, 0x1FD2, 0x1FD3, 0x1FDE, Range(0x1FE2, 0x1FE4), Range(0x200B, 0x200E)};

// Even a level that takes whole disks is offered from the smallest size up.
inline constexpr ModelSet MODELS_MIN_SIZE_NOT_FORCED{
    0x021D, Range(0x1F01, 0x1F11), Range(0x1F1C, 0x1F22), 0x1F45, 0x1F46, 0x1F53, 0x1FD2, 0x1FD3,
    0x1FDE, Range(0x1FE2, 0x1FE4), Range(0x200B, 0x200E)};

// Disks of different sizes may share a span, and the smallest of all decides the capacity.
inline constexpr ModelSet MODELS_MIXED_SIZE_SPANS{
    Range(0x1AE0, 0x1AE3), Range(0x1F15, 0x1F18), Range(0x1F2D, 0x1F54), 0x1FC9, 0x1FCB, 0x1FCD,
    0x1FCF, Range(0x1FD1, 0x1FD4), 0x1FDE, Range(0x1FE2, 0x1FE4), 0x200B, 0x200C, 0x200E};

// The firmware cuts a RAID10 into spans, which may differ in length.
inline constexpr ModelSet MODELS_UNEVEN_SPAN_RAID10{
    Range(0x1AE0, 0x1AE3), Range(0x1F3A, 0x1F3D), Range(0x1F41, 0x1F4D), 0x1F4F, 0x1F53, 0x1F54,
    0x1FC9, 0x1FCB, 0x1FCD, 0x1FCF, Range(0x1FD1, 0x1FD4), 0x1FDE, Range(0x1FE2, 0x1FE4), 0x200B,
    0x200C, 0x200E};

// clang-format on
}  // namespace sasmok
