// Looks into property sets in ways that the host's interface does not offer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/host/property_set.h"

namespace standin {

struct FreeSet {
    void operator()(SDOConfig* set) const { SMSDOConfigFree(set); }
};
using SetPtr = std::unique_ptr<SDOConfig, FreeSet>;

// An allocation and a clone that never fail.
SetPtr NewSet();
SetPtr CopyOf(const SDOConfig* set);

struct PropertyInfo {
    PropertyId id;
    u8 type;
    std::vector<u8> bytes;
    std::vector<SDOConfig*> nested;  // for the two nesting types; they still belong to the set
};

// The bytes of a number of that type; 0 for a type that is no number.
size_t NumberSize(u8 type);

// In order of id.
std::vector<PropertyInfo> PropertiesOf(const SDOConfig* set);

// What PrintPropertySet logs: a line for each property, nested sets indented.
std::vector<std::string> RenderSet(const SDOConfig* set);

// Tells whether one set has been freed, even when another has since taken its address. Make it
// while the set is still yours.
class SetWatch {
  public:
    explicit SetWatch(SDOConfig* set);
    bool Alive() const { return !life_.expired(); }

  private:
    std::weak_ptr<const void> life_;
};

}  // namespace standin
