// The controller models that the plug-in recognises. Each is in exactly one family.
#pragma once

#include "sasmok/models/model_set.h"

namespace sasmok {

// Controllers without RAID.
inline constexpr ModelSet HBA_MODELS{0x1F04, 0x1F05, 0x1F06, 0x1F1C, 0x1F22, 0x1F45,
                                     0x1F46, 0x1F53, 0x1FD2, 0x1FD3, 0x1FDE, 0x1FE2,
                                     0x1FE3, 0x1FE4, 0x200B, 0x200C, 0x200D, 0x200E};

// Integrated RAID, with a small fixed set of levels.
inline constexpr ModelSet IR_MODELS{0x021D, 0x1F07, 0x1F08, 0x1F09, 0x1F0E, 0x1F0F,
                                    0x1F10, 0x1F1D, 0x1F1E, 0x1F1F, 0x1F20};

// Plain adapters, of which only the name is read.
inline constexpr ModelSet LSI_HBA_MODELS{0x3040, 0x3070, 0x30A0};

// RAID controllers, whose capabilities come from the firmware.
inline constexpr ModelSet MEGARAID_MODELS{
    0x1AE0, 0x1AE1, 0x1AE2, 0x1AE3, 0x1F01, 0x1F02, 0x1F03, 0x1F0A, 0x1F0B, 0x1F0C, 0x1F0D,
    0x1F11, 0x1F15, 0x1F16, 0x1F17, 0x1F18, 0x1F2D, 0x1F30, 0x1F31, 0x1F33, 0x1F34, 0x1F35,
    0x1F37, 0x1F38, 0x1F3A, 0x1F3B, 0x1F3C, 0x1F3D, 0x1F41, 0x1F42, 0x1F43, 0x1F44, 0x1F47,
    0x1F48, 0x1F49, 0x1F4A, 0x1F4B, 0x1F4C, 0x1F4D, 0x1F4E, 0x1F4F, 0x1F50, 0x1F51, 0x1F52,
    0x1F54, 0x1FC9, 0x1FCB, 0x1FCD, 0x1FCF, 0x1FD1, 0x1FD4};

// An adapter that reports the first code is taken for the second, though it has one connector.
inline constexpr u32 MODEL_EARLY_HBA_ALIAS = 0x1000;
inline constexpr u32 MODEL_EARLY_HBA = 0x1F04;

// Models that have rules all of their own.
inline constexpr u32 MODEL_EARLY_EXTERNAL_RAID = 0x1F15;
inline constexpr u32 MODEL_EXTERNAL_HBA = 0x1F46;
inline constexpr u32 MODEL_SLED_HBA = 0x1FD3;
inline constexpr u32 MODEL_SLED_RAID = 0x1FD4;
inline constexpr u32 MODEL_WIDE_EXTERNAL_HBA = 0x200D;

}  // namespace sasmok
