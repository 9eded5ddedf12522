// Byte order. The plug-in runs on little-endian machines, as the controllers' records assume, so
// these turn a number of a SCSI command or page into the machine's and back.
#pragma once

#include <bit>

#include "platform/types.h"

namespace sasmok {

static_assert(std::endian::native == std::endian::little);

constexpr u16 swap_uint16(u16 value) { return __builtin_bswap16(value); }
constexpr u32 swap_uint32(u32 value) { return __builtin_bswap32(value); }

}  // namespace sasmok
