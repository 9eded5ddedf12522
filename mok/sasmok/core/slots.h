// What the untyped slots of a parameter block point to. All of it stays the host's, and a NULL slot
// is never followed.
#pragma once

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>

#include "platform/host/mokdefs.h"
#include "platform/host/property_set.h"

namespace sasmok {

// Sets that belong to someone else.
using SetList = std::span<const SDOConfig* const>;

inline SDOConfig* SetIn(void* slot) { return static_cast<SDOConfig*>(slot); }

// For a slot that points to a handle, or to an array of them.
inline SDOConfig* FirstSetIn(void* slot) {
    return slot ? *static_cast<SDOConfig**>(slot) : nullptr;
}

inline std::optional<u32> NumberIn(const void* slot) {
    if (!slot) return std::nullopt;
    return *static_cast<const u32*>(slot);
}

inline std::optional<std::string_view> TextIn(const void* slot) {
    if (!slot) return std::nullopt;
    return static_cast<const char*>(slot);
}

// An array whose length is in another slot. None without a length, or with fewer sets than that.
inline std::optional<SetList> SetsIn(const void* arraySlot, const void* countSlot) {
    const std::optional<u32> count = NumberIn(countSlot);
    if (!count || (*count > 0 && !arraySlot)) return std::nullopt;
    const SetList sets(static_cast<const SDOConfig* const*>(arraySlot), *count);
    if (std::ranges::find(sets, nullptr) != sets.end()) return std::nullopt;
    return sets;
}

inline SDOConfig* CommandSetOf(const _mokmulti* block) { return SetIn(block->param8); }

// An SS_CMD_ value; 0, which is none of them, when the command has no sub-command.
s64 SubCommandOf(const _mokmulti* block);

}  // namespace sasmok
