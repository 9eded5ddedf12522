// The text forms of a disk's address, of an alert's two arguments, and of raw bytes.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/host/property_set.h"

namespace sasmok {

inline constexpr u32 NEXUS_PARSED = 0;
inline constexpr u32 NEXUS_REFUSED = 1;

// Reads "channel:enclosure:slot", or "channel:slot" for a directly attached disk, which leaves
// `encl` alone. A refusal writes nothing.
u32 parseNexus(std::string_view nexus, u32* channel, u32* encl, u32* slot, bool* directattach);

// The reverse. A directly attached disk has no enclosure.
std::string AddressText(u32 channel, std::optional<u32> enclosure, u32 slot);

// Gives an alert the two replacement strings of "first_second". A missing second one is empty.
void getReplacementStrings(std::string_view text, SDOConfig* alert);

// A hexadecimal dump in the debug log. Never give it a buffer that holds a secret.
void printRawData(std::span<const u8> buffer);

}  // namespace sasmok
