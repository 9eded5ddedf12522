// The host's store as plain Sets. Nothing here is subject to injected faults.
#pragma once

#include <vector>

#include "standin/rig/set.h"

namespace standin {

struct TreeNode {
    Set object;
    u32 depth;  // 0 for an object without a parent

    friend bool operator==(const TreeNode&, const TreeNode&) = default;
};

// `number` is a global controller number. An object that is not there is an empty Set.
class StoreView {
  public:
    // Every object, each followed by its children.
    std::vector<TreeNode> Tree() const;

    // Those of one type in the whole store, or those that the store lists for `parent`.
    std::vector<Set> Objects(u32 type, const Set& parent = {}) const;

    // The first object of the type that has all these values.
    Set Object(u32 type, const Set& values) const;

    Set Controller(u32 number) const;
    Set Battery(u32 number) const;
    Set Channel(u32 number, u32 channel) const;
    Set Enclosure(u32 number, u32 channel, u32 enclosureId) const;
    Set Disk(u32 number, u32 deviceId) const;
    Set VirtualDisk(u32 number, u32 targetId) const;

    // Inserts or merges an object, and returns it as sent. Unless it says otherwise, it is the
    // plug-in's and has the usual key list of its type. Throws when the store refuses it.
    Set Plant(u32 type, const Set& properties, const Set& parent = {}) const;
};

}  // namespace standin
