// A stored object in an administrator's words.
#pragma once

#include <array>
#include <string>

#include "standin/rig/set.h"

namespace standin {

// "Disk 0:1:3": connector, enclosure and slot. An object's key set is enough.
std::string Label(const Set& object);

// The level's bit for "RAID5" and the like.
std::optional<u32> LevelNamed(std::string_view name);

// "RAID5 up to 1.1 TiB on 0:1:6, 0:1:7, 0:1:8"; empty for a result that is not a layout.
std::string DescribeLayout(const Set& result);

// "0:1:6, 0:1:7"
std::string Addresses(const std::vector<Set>& disks);

using Summary = std::array<std::string, 6>;
inline const Summary SUMMARY_HEADINGS{"OBJECT", "KIND", "SIZE", "STATE", "HEALTH", "DESCRIPTION"};

// What the object does not say is "". A virtual disk's members are looked up in the store.
Summary Summarize(const Set& object);

}  // namespace standin
