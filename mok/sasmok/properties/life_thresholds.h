// The settings that say when a solid-state drive's age calls for an alert. Each is a percentage.
#pragma once

#include "sasmok/core/settings.h"

namespace sasmok {

inline constexpr Setting SAS_SATA_WEAR_THRESHOLD{SETTINGS_GENERAL, "RRWEThresholdSasSata", 5};
inline constexpr Setting PCIE_WEAR_THRESHOLD{SETTINGS_GENERAL, "RRWEThresholdPCIe", 8};
inline constexpr Setting PCIE_SPARE_WARNING_THRESHOLD{SETTINGS_GENERAL,
                                                      "AvailableSpareWarningThresholdPCIe", 8};
inline constexpr Setting PCIE_SPARE_CRITICAL_THRESHOLD{SETTINGS_GENERAL,
                                                       "AvailableSpareCriticalThresholdPCIe", 8};

}  // namespace sasmok
