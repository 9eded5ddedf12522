// The host's private settings file.
#pragma once

#include <optional>
#include <string>

#include "platform/host/support.h"

namespace sasmok {

inline constexpr char SETTINGS_OWN[] = "sasmok";
inline constexpr char SETTINGS_GENERAL[] = "general";
inline constexpr char SETTINGS_PROTECTION_POLICIES[] = "ProtectionPolicies";

struct Setting {
    const char* section;
    const char* key;
    u32 capacity;  // of the value, terminator included; a longer one cannot be read
    decltype(&SSGetPrivateIniValue) reader = SSGetPrivateIniValue;
};

// The host's status; `value` is written only on success.
u32 ReadSetting(const Setting& setting, std::string* value);

std::optional<std::string> FindSetting(const Setting& setting);

}  // namespace sasmok
