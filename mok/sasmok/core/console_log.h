// The firmware's console log, which is read in pieces from offset 0 on until a piece comes back
// short.
#pragma once

#include <limits>

#include "platform/storelib/diagnostics.h"

namespace sasmok {

// No console log is longer than this; a read that gets this far without a short piece is talking
// to firmware that does not say where its log ends, and gives up. Firmware keeps the log in a ring
// of controller memory of a few MiB at most, so a real log ends well before.
inline constexpr u32 MOST_CONSOLE_LOG_SIZE = 16 * 1024 * 1024;

// The offset of the next piece therefore never wraps.
static_assert(MOST_CONSOLE_LOG_SIZE <= std::numeric_limits<u32>::max() - MR_TTY_PIECE_SIZE);

}  // namespace sasmok
