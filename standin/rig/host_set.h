// From a plain Set to one of the host's. Nothing here is subject to injected faults.
#pragma once

#include <optional>
#include <vector>

#include "standin/host/set_inspection.h"
#include "standin/rig/set.h"

namespace standin {

// Owns a host set, and the disks that its handle lists name.
class HostSet {
  public:
    explicit HostSet(const Set& set = {});

    SDOConfig* get() const { return set_.get(); }
    operator SDOConfig*() const { return get(); }

    // What it holds now.
    Set Read() const { return Set::Of(get()); }

    // Gives the set away. The disks of its handle lists still die with this object.
    SDOConfig* release() { return set_.release(); }
    bool HasHandleLists() const { return !listed_.empty(); }

  private:
    SetPtr Build(const Set& set);
    void AddSets(SDOConfig* parent, PropertyId id, const PropertyValue& value);

    std::vector<SetPtr> listed_;
    SetPtr set_;
};

// The sets that a property nests or lists by handle; nothing for any other property.
std::optional<std::vector<SDOConfig*>> MembersOf(const PropertyInfo& property);

// Frees the disks that the results of a capability answer list, as its receiver must.
void FreeHandleLists(const SDOConfig* answer);

}  // namespace standin
