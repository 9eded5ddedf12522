// What the objects in the host's store are made of: property ids, types, keys and the values that
// several kinds of object share.
#pragma once

#include <array>

#include "platform/types.h"

using PropertyId = u16;

#define PROPERTY(name, id) inline constexpr PropertyId name = (id);
#include "platform/host/properties.def"
#undef PROPERTY

#define OBJECT_TYPE(name, value) inline constexpr u32 name = (value);
#include "platform/host/object_types.def"
#undef OBJECT_TYPE

#define STATE(name, bit, word) inline constexpr u64 name = (bit);
#include "platform/host/states.def"
#undef STATE

// SSPROP_OWNER_PLUGIN_U32. Enclosures and backplanes are published in the name of the host's
// enclosure provider.
inline constexpr u32 SS_OWNER_SAS_PLUGIN = 4;
inline constexpr u32 SS_OWNER_ENCLOSURE_PROVIDER = 5;

// SSPROP_STATUS_U32
inline constexpr u32 SS_HEALTH_UNKNOWN = 1;
inline constexpr u32 SS_HEALTH_NORMAL = 2;
inline constexpr u32 SS_HEALTH_NON_CRITICAL = 3;
inline constexpr u32 SS_HEALTH_CRITICAL = 4;

// RAID levels: one bit each, the same for supported, requested and actual levels.
inline constexpr u32 SS_RAID0 = 0x2;
inline constexpr u32 SS_RAID1 = 0x4;
inline constexpr u32 SS_RAID5 = 0x40;
inline constexpr u32 SS_RAID6 = 0x80;
inline constexpr u32 SS_RAID10 = 0x200;
inline constexpr u32 SS_RAID50 = 0x800;
inline constexpr u32 SS_RAID60 = 0x40000;
inline constexpr u32 SS_RAID1E = 0x80000;
inline constexpr u32 SS_RAID_SSD_CACHE = 0x100000;

// SSPROP_BUS_PROTOCOL_U32. A virtual disk carries the OR of its members' values.
inline constexpr u32 SS_BUS_SATA = 7;
inline constexpr u32 SS_BUS_SAS = 8;
inline constexpr u32 SS_BUS_PCIE = 9;

// SSPROP_PROTOCOL_MASK_U32 of a capability answer: one bit for each bus protocol.
inline constexpr u32 SS_PROTOCOL_SATA = 1U << SS_BUS_SATA;
inline constexpr u32 SS_PROTOCOL_SAS = 1U << SS_BUS_SAS;
inline constexpr u32 SS_PROTOCOL_PCIE = 1U << SS_BUS_PCIE;

// SSPROP_MEDIA_TYPE_U32. A virtual disk carries the OR of its members' values.
inline constexpr u32 SS_MEDIA_HDD = 0x1;
inline constexpr u32 SS_MEDIA_SSD = 0x2;
inline constexpr u32 SS_MEDIA_TAPE = 0x4;

// SSPROP_NEXUS_LIST_U32: the properties that identify an object of each type.
inline constexpr std::array<u32, 1> CONTROLLER_KEYS{SSPROP_GLOBAL_CONTROLLERNUM_U32};
inline constexpr std::array<u32, 2> CHANNEL_KEYS{SSPROP_GLOBAL_CONTROLLERNUM_U32,
                                                 SSPROP_CHANNEL_U32};
inline constexpr std::array<u32, 2> BATTERY_KEYS{SSPROP_GLOBAL_CONTROLLERNUM_U32,
                                                 SSPROP_BATTERY_ID_U32};
inline constexpr std::array<u32, 2> VIRTUAL_DISK_KEYS{SSPROP_GLOBAL_CONTROLLERNUM_U32,
                                                      SSPROP_LOGICAL_DRIVE_NUMBER_U32};
inline constexpr std::array<u32, 3> ENCLOSURE_KEYS{SSPROP_GLOBAL_CONTROLLERNUM_U32,
                                                   SSPROP_CHANNEL_U32, SSPROP_ENCLOSUREID_U32};
// A tape, or a disk outside any enclosure.
inline constexpr std::array<u32, 3> DIRECT_DEVICE_KEYS{SSPROP_GLOBAL_CONTROLLERNUM_U32,
                                                       SSPROP_CHANNEL_U32, SSPROP_SLOT_U32};
inline constexpr std::array<u32, 4> ENCLOSED_DISK_KEYS{
    SSPROP_GLOBAL_CONTROLLERNUM_U32, SSPROP_CHANNEL_U32, SSPROP_ENCLOSUREID_U32, SSPROP_SLOT_U32};
