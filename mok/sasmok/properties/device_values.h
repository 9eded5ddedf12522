// Single facts of a device's firmware record, in the host's terms.
#pragma once

#include <optional>
#include <string>

#include "platform/storelib/physical_disk.h"

namespace sasmok {

// An SS_BUS_ or SS_MEDIA_ value, or 0. A SATA drive behind a SAS bridge counts as SATA.
u32 BusProtocolOf(const MR_PD_INFO& info);
u32 MediaTypeOf(const MR_PD_INFO& info);

// Firmware has two ways of saying that a device sits in no enclosure.
constexpr bool NamesEnclosure(u16 enclDeviceId) {
    return enclDeviceId != MR_ENCL_NONE && enclDeviceId != MR_PD_INVALID;
}

inline constexpr u32 SMALL_SECTOR_SIZE = 512;
inline constexpr u32 LARGE_SECTOR_SIZE = 4096;

// In bytes. Sectors that carry protection information count at their user size.
u32 SectorSizeOf(const MR_PD_INFO& info);

// Of the first path that has one; empty when none does.
std::string SasAddressOf(const MR_PD_INFO& info);

// From an MR_PD_SPEED: 1/1024 Gbit/s for SAS and SATA, tenths of a GT/s for PCIe.
std::optional<u32> PublishedSpeed(u8 speed);

// From an MR_PD_LINK_WIDTH; 0 when it is unknown.
u32 LaneCount(u8 width);

}  // namespace sasmok
