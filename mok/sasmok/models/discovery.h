// Model sets of the walks and senders.
#pragma once

#include "sasmok/models/model_set.h"

namespace sasmok {
// clang-format off

// Published without battery, connectors, virtual disks or devices.
inline constexpr ModelSet MODELS_WITHOUT_CHILD_DISCOVERY{0x1F04, 0x1F1C, 0x3040, 0x3070, 0x30A0};

// ---- Connectors

// A multipath pair can be shown as one logical connector.
inline constexpr ModelSet MODELS_MULTIPATH_VIEW{0x1F0A, 0x1F15, 0x1F2D, 0x1F41, 0x1FC9, 0x1FD4};

// Asked which connectors form a multipath pair.
inline constexpr ModelSet MODELS_MULTIPATH_CONNECTORS = MODELS_MULTIPATH_VIEW | ModelSet{
    0x1F46, 0x200D};

// Adapters with internal connectors.
inline constexpr ModelSet MODELS_CHANNEL_BASE_600{
    0x1F45, 0x1F53, 0x1FD2, 0x1FD3, 0x1FDE, 0x1FE2, 0x1FE3, 0x1FE4, 0x200B, 0x200C, 0x200E};

// Adapters with external connectors.
inline constexpr ModelSet MODELS_CHANNEL_BASE_200{0x1F46, 0x200D};

// ATTRIB_CHANNEL_SINGLE_CONNECTOR.
inline constexpr ModelSet MODELS_CHANNEL_FLAG_8{
    0x1AE0, 0x1AE1, 0x1AE2, 0x1AE3, 0x1F3A, 0x1F3B, 0x1F3C, 0x1F3D, 0x1F44, 0x1F4B, 0x1F4C, 0x1FCB,
    0x1FCD, 0x1FCF, 0x1FD1, 0x200B, 0x200C, 0x200E};

// ---- Enclosures and devices

// The enclosure index comes from the device's own information.
inline constexpr ModelSet MODELS_ENCLINDEX_FROM_PDINFO{
    0x1FE3, 0x1FE4, 0x200B, 0x200C, 0x200D, 0x200E};

// It comes from the device list, even with enclosure enumeration.
inline constexpr ModelSet MODELS_ENCLINDEX_FROM_LIST{
    0x1F45, 0x1F46, 0x1F53, 0x1FD2, 0x1FD3, 0x1FDE, 0x1FE2};

// A backplane on the second port is shown on the first.
inline constexpr ModelSet MODELS_REAR_BACKPLANE_PORT0{
    0x1F45, 0x1F53, 0x1FD2, 0x1FD3, 0x1FDE, 0x1FE2, 0x1FE3, 0x1FE4, 0x200B, 0x200C, 0x200E};

// Have external connectors only.
inline constexpr ModelSet MODELS_WITHOUT_BACKPLANES{0x1F46, 0x200D};

// Stored tapes outlive a walk.
inline constexpr ModelSet MODELS_KEEP_TAPES{0x1FD4};

// A disk outside an enclosure is not published.
inline constexpr ModelSet MODELS_NO_DIRECT_DISKS{0x1F46};

// Nor does it raise alerts.
inline constexpr ModelSet MODELS_NO_DIRECT_DISK_ALERTS{0x1F46};

// Tell locked foreign drives from others.
inline constexpr ModelSet MODELS_LOCKED_FOREIGN_SCAN{
    Range(0x1AE0, 0x1AE3), Range(0x1F15, 0x1F18), Range(0x1F2D, 0x1F54), 0x1FC9, 0x1FCB, 0x1FCD,
    0x1FCF, Range(0x1FD1, 0x1FD4), 0x1FDE, Range(0x1FE2, 0x1FE4), 0x200B, 0x200C, 0x200E};

// The space beyond an array does not count as free.
inline constexpr ModelSet MODELS_WITHOUT_FREE_SPACE_RECALC{
    0x021D, Range(0x1F04, 0x1F09), Range(0x1F0E, 0x1F10), Range(0x1F1C, 0x1F22), 0x1F45, 0x1F46,
    0x1F53, 0x1FD2, 0x1FD3, 0x1FDE, Range(0x1FE2, 0x1FE4), Range(0x200B, 0x200E)};

// A hot-plugged disk has the whole controller rediscovered.
inline constexpr ModelSet MODELS_DISK_HOTPLUG_FULL_REDISCOVERY{Range(0x1F1C, 0x1F22)};

// ---- Virtual disks

// Never have virtual disks.
inline constexpr ModelSet MODELS_WITHOUT_VD_DISCOVERY{
    0x1F04, 0x1F05, 0x1F06, 0x1F1C, 0x1F22, 0x1F45, 0x1F46, 0x1F53, 0x1FD2, 0x1FD3, 0x1FDE, 0x1FE2,
    0x1FE3, 0x1FE4, 0x200B, 0x200C, 0x200D, 0x200E};

// Shown as plain adapters while they have none.
inline constexpr ModelSet MODELS_MARK_NO_VD{0x1F07, 0x1F08, 0x1F09, 0x1F21};

// Have no dedicated spares, so only the global-spare policy applies.
inline constexpr ModelSet MODELS_GLOBAL_SPARE_POLICY_ONLY{
    0x021D, Range(0x1F04, 0x1F09), Range(0x1F0E, 0x1F10), Range(0x1F1C, 0x1F22), 0x1F45, 0x1F46,
    0x1F53, 0x1FD2, 0x1FD3, 0x1FDE, Range(0x1FE2, 0x1FE4), Range(0x200B, 0x200E)};

// clang-format on
}  // namespace sasmok
