// The log that an enclosure's management module keeps in a diagnostic page of its own.
#include "platform/drives/enclosure_module.h"

#include <endian.h>

#include <cstring>
#include <string>

#include "standin/controllers/drives/devices.h"

namespace standin {

// What a module would log: who it is, and a line about itself. Longer than most senders ask for.
// A described log stands in place of the lines, cut to the page.
Bytes ModuleLogPage(const Enclosure& enclosure) {
    ZARN_80_PAGE page{.pageCode = SES_EMM_LOG_PAGE};
    const u16 length = htobe16(sizeof page - offsetof(ZARN_80_PAGE, general_info));
    std::memcpy(page.pageLen, &length, sizeof length);
    const std::string identity = enclosure.productId + " " + enclosure.revision;
    identity.copy(reinterpret_cast<char*>(page.general_info), sizeof page.general_info);
    char* const log = reinterpret_cast<char*>(page.data);
    if (enclosure.moduleLog) {
        enclosure.moduleLog->copy(log, sizeof page.data);
        return AsBytes(page);
    }
    const std::string line = "module of enclosure " + std::to_string(enclosure.deviceId) + ": ok\n";
    for (std::size_t at = 0; at + line.size() <= sizeof page.data; at += line.size()) {
        line.copy(log + at, line.size());
    }
    return AsBytes(page);
}

}  // namespace standin
