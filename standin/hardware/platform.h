// What the server's management controller knows.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"

namespace standin {

// How a backplane is shared between controllers, in the management controller's own codes.
struct BackplaneSplit {
    u8 capability = 0;  // 0 none, 1 split, 2 zones
    u8 mode = 0;
};

struct Platform {
    std::optional<u16> systemId = 0x0100;  // without one, the host query fails
    u8 lockdown = 0;
    std::optional<u8> bay = 1;  // of the system board's backplane
    BackplaneSplit split;
    // File and entry names that the plug-in cannot load. The rig hides them.
    std::vector<std::string> absentLibraries;
    std::vector<std::string> absentEntries;
};

}  // namespace standin
