// The lists inside the controllers' replies, each cut to its array and to the reply. Nothing else
// loops over a count that came from firmware.
//
// A span points into its argument and dies with it. An empty reply has empty lists.
#pragma once

#include <span>

#include "platform/storelib/configuration.h"
#include "platform/storelib/logical_drive.h"
#include "platform/storelib/physical_disk.h"
#include "sasmok/core/requests.h"

namespace sasmok {

std::span<const u32> ControllerIds(const SL_CTRL_LIST_T& list);
std::span<const MR_PD_ADDRESS> Devices(const Reply<MR_PD_LIST>& list);
std::span<const MR_LD_LIST_ENTRY> Drives(const Reply<MR_LD_LIST>& list);

// The first MR_MAX_LOGICAL_DRIVES of them, which are all that the host is shown.
std::span<const MR_LD_LIST_ENTRY> ManagedDrives(const Reply<MR_LD_LIST>& list);

// A configuration, and the lists within its records.
std::span<const MR_ARRAY> Arrays(const Reply<MR_CONFIG_DATA>& config);
std::span<const MR_LD_CONFIG> LogicalDrives(const Reply<MR_CONFIG_DATA>& config);
std::span<const MR_SPARE> Spares(const Reply<MR_CONFIG_DATA>& config);
std::span<const MR_SPAN> Spans(const MR_LD_CONFIG& drive);
std::span<const u16> ArrayRefs(const MR_SPARE& spare);

// A missing member keeps its place, with the device id MR_PD_INVALID.
std::span<const MR_ARRAY_MEMBER> Members(const MR_ARRAY& array);
std::span<const u16> Members(const SL_PD_IN_LD_T& drive);

std::span<const SL_OS_DEVICE_T> MappedDevices(const SL_DRIVE_DISTRIBUTION_T& layout);

// The entries of the first name their drive; those of the second are indexed by target id.
std::span<const SL_LD_ALLOWED_OPER_T> AllowedOps(const SL_ALL_LDS_ALLOWED_OPER_T& all);
std::span<const MR_LD_ALLOWED_OPS_EXT> AllowedOps(const Reply<MR_LD_ALLOWED_OPS_LIST_EXT>& list);

}  // namespace sasmok
