// Model sets of event registration, the event translators, the monitors and the log dumps.
#pragma once

#include "sasmok/models/model_set.h"

namespace sasmok {
// clang-format off

// ---- Registration

// The only controllers of the IR library that are registered for events.
inline constexpr ModelSet MODELS_IR_EVENT_REGISTRATION{
    0x1F05, 0x1F06, 0x1F07, 0x1F08, 0x1F09, 0x1F0E, 0x1F0F, 0x1F10};

// Registered even when their event log cannot be read.
inline constexpr ModelSet MODELS_IR_SEQINFO_OPTIONAL{0x1F05, 0x1F06};

// No battery heartbeat when the last controller is one of these; their battery events are
// filtered apart.
inline constexpr ModelSet MODELS_WITHOUT_BATTERY_HEARTBEAT{
    Range(0x1AE0, 0x1AE3), Range(0x1F2D, 0x1F52), 0x1F54, 0x1FC9, 0x1FCB, 0x1FCD, 0x1FCF, 0x1FD1,
    0x1FD4, 0x1FDE, Range(0x1FE2, 0x1FE4), 0x200B, 0x200C, 0x200E};

// ---- Translation

// Disk and enclosure events of an enclosure at position 255 are dropped, and enclosures are
// known by their index rather than their device id.
inline constexpr ModelSet MODELS_POSITION_255_EVENT_FILTER{0x1F46, 0x200D};

// No solid-state warning for an inserted SATA disk.
inline constexpr ModelSet MODELS_SSD_ALERT_EXEMPT{
    0x1F45, 0x1F46, 0x1F53, 0x1FD2, 0x1FD3, 0x1FDE, 0x1FE2, 0x1FE3, 0x1FE4, 0x200B, 0x200C,
    0x200D, 0x200E};

// Enclosure-module events only rediscover the controller.
inline constexpr ModelSet MODELS_SLED_EMM_REDISCOVERY{0x1FD3, 0x1FD4};

// The SAS/SATA mixing event only rediscovers the controller.
inline constexpr ModelSet MODELS_NO_MIXING_ALERT{
    0x021D, Range(0x1F04, 0x1F09), Range(0x1F0E, 0x1F10), Range(0x1F1C, 0x1F22), 0x1F45, 0x1F46,
    0x1F53, 0x1FD2, 0x1FD3, 0x1FDE, Range(0x1FE2, 0x1FE4), Range(0x200B, 0x200E)};

// An enclosure discovery does not count as a hot-plug.
inline constexpr ModelSet MODELS_NO_ENCLOSURE_HOTPLUG{0x1F1F};

// ---- Monitors

inline constexpr ModelSet MODELS_WITHOUT_HEALTH_MONITOR{0x1F04, 0x1F1C, 0x1F22};

inline constexpr ModelSet MODELS_TTY_LOG_DUMP{0x1F01, 0x1F02, 0x1F03};
inline constexpr ModelSet MODELS_EMM_LOG_DUMP{0x1F01, 0x1F0A, 0x1F15};

// clang-format on
}  // namespace sasmok
