// A stored object in an administrator's words.
#pragma once

#include <array>
#include <string>

#include "standin/rig/set.h"

namespace standin {

// "Disk 0:1:3": connector, enclosure and slot. An object's key set is enough.
std::string Label(const Set& object);

// Label, kind, size, state, health and name. What the object does not say is "".
using Summary = std::array<std::string, 6>;
Summary Summarize(const Set& object);

}  // namespace standin
