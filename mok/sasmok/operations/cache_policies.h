// The host's read and write policies as MR_LD_CACHE bits. A value that is no policy gives none:
// each command has a default of its own for that.
#pragma once

#include <optional>

#include "platform/host/disk_masks.h"
#include "platform/storelib/logical_drive.h"

namespace sasmok {

inline constexpr u8 CACHE_NO_READ_AHEAD = 0;
inline constexpr u8 CACHE_ADAPTIVE_READ_AHEAD = MR_LD_CACHE_READ_AHEAD | MR_LD_CACHE_READ_ADAPTIVE;
inline constexpr u8 CACHE_WRITE_THROUGH = 0;
inline constexpr u8 CACHE_FORCED_WRITE_BACK =
    MR_LD_CACHE_WRITE_BACK | MR_LD_CACHE_WRITE_BACK_WITHOUT_BATTERY;

// All that each of the two policies can set.
inline constexpr u8 CACHE_READ_BITS = CACHE_ADAPTIVE_READ_AHEAD;
inline constexpr u8 CACHE_WRITE_BITS = CACHE_FORCED_WRITE_BACK;

constexpr std::optional<u8> ReadCacheBits(u32 readPolicy) {
    switch (readPolicy) {
        case READ_POLICY_NO_READ_AHEAD: return CACHE_NO_READ_AHEAD;
        case READ_POLICY_READ_AHEAD: return MR_LD_CACHE_READ_AHEAD;
        case READ_POLICY_ADAPTIVE: return CACHE_ADAPTIVE_READ_AHEAD;
        default: return std::nullopt;
    }
}

constexpr std::optional<u8> WriteCacheBits(u32 writePolicy) {
    switch (writePolicy) {
        case WRITE_POLICY_WRITE_THROUGH: return CACHE_WRITE_THROUGH;
        case WRITE_POLICY_WRITE_BACK: return MR_LD_CACHE_WRITE_BACK;
        case WRITE_POLICY_FORCED_WRITE_BACK: return CACHE_FORCED_WRITE_BACK;
        default: return std::nullopt;
    }
}

}  // namespace sasmok
