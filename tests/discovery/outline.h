// The store in a few words an object, for tests of where things are published.
#pragma once

#include <string>
#include <vector>

#include "standin/rig/store_view.h"

namespace standin {

// A line for each object, indented below its parent: "disk 0:1:3 #7" is the disk with device id 7
// in slot 3 of enclosure 1 on connector 0. It begins with a line break, as a raw string would.
std::string Outline(const StoreView& store);

// Only the addresses of the objects of one type, such as "0:1:3 #7", in the order of the tree.
std::vector<std::string> Places(const StoreView& store, u32 type);

}  // namespace standin
