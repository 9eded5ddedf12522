// A stored object in an administrator's words.
#pragma once

#include <array>
#include <string>

#include "standin/rig/set.h"

namespace standin {

// "Disk 0:1:3": connector, enclosure and slot. An object's key set is enough.
std::string Label(const Set& object);

using Summary = std::array<std::string, 6>;
inline const Summary SUMMARY_HEADINGS{"OBJECT", "KIND", "SIZE", "STATE", "HEALTH", "DESCRIPTION"};

// What the object does not say is "". A virtual disk's members are looked up in the store.
Summary Summarize(const Set& object);

}  // namespace standin
