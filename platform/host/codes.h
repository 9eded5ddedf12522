// The numbers in which a plug-in answers the host.
//
// Statuses and alerts share the range 0x800 to 0x9FF but are separate vocabularies: 2052 is the
// status "unsupported" and also the alert "array disk inserted".
#pragma once

#include "platform/types.h"

#define STATUS(name, value) inline constexpr u32 name = (value);
#include "platform/host/statuses.def"
#undef STATUS

#define ALERT(name, value) inline constexpr u32 name = (value);
#include "platform/host/alerts.def"
#undef ALERT

#define EVENT(name, value) inline constexpr u32 name = (value);
#include "platform/host/notification_codes.def"
#undef EVENT

#define SUBCOMMAND(name, value) inline constexpr s32 name = (value);
#include "platform/host/subcommands.def"
#undef SUBCOMMAND

// Why a foreign virtual disk cannot be imported.
inline constexpr u32 SS_FOREIGN_REASON_TOO_MANY_VIRTUAL_DISKS = 0x8C9;
inline constexpr u32 SS_FOREIGN_REASON_UNSUPPORTED_RAID_LEVEL = 0x8CA;
inline constexpr u32 SS_FOREIGN_REASON_MISSING_SPAN = 0x8CB;
inline constexpr u32 SS_FOREIGN_REASON_MISSING_DISK = 0x8CC;
inline constexpr u32 SS_FOREIGN_REASON_STALE_DISK = 0x8CD;
inline constexpr u32 SS_FOREIGN_REASON_ORPHAN_DISK = 0x8CE;
inline constexpr u32 SS_FOREIGN_REASON_PARTIALLY_FOREIGN = 0x8D0;
