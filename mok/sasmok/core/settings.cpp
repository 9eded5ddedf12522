#include "sasmok/core/settings.h"

#include "sasmok/core/bounds.h"

namespace sasmok {

u32 ReadSetting(const Setting& setting, std::string* value) {
    std::string buffer(setting.capacity, '\0');
    u32 size = setting.capacity;
    const u32 status = setting.reader(setting.section, setting.key, buffer.data(), &size);
    if (status == 0) *value = FixedText(buffer);
    return status;
}

std::optional<std::string> FindSetting(const Setting& setting) {
    std::string value;
    if (ReadSetting(setting, &value) != 0) return std::nullopt;
    return value;
}

}  // namespace sasmok
