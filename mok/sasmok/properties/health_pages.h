// Decodes the health pages of SAS and SATA drives. The lengths within a page are the drive's word,
// and none is followed past the bytes given.
#pragma once

#include <span>

#include "platform/types.h"

namespace sasmok {

inline constexpr u32 LIFE_UNKNOWN = 255;

enum class WriteCacheBit : u8 { Disabled = 0, Enabled = 4, Unread = 0xFF };

// From the list of supported log pages.
bool ListsLogPage(std::span<const u8> supportedPages, u8 pageCode);

// Per cent or LIFE_UNKNOWN, from the informational exceptions page and from SMART data.
u32 rtraid_GetPercentDriveLifeRemaining(std::span<const u8> page);
u8 raid_getSATASSDDlrValueFromData(std::span<const u8> smartData);

// From all mode pages, read without block descriptors.
WriteCacheBit WriteCacheBitOf(std::span<const u8> modePages);

}  // namespace sasmok
