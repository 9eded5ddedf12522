// The inside of a property set. Nothing here is subject to injected faults.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/property_set.h"
#include "standin/host/set_inspection.h"
#include "standin/host/support/internal.h"

namespace standin {

// A property where it lies, until its set is next changed.
struct Property {
    PropertyId id;
    u8 type;
    std::string_view bytes;

    bool Nests() const { return type == SDO_TYPE_SDO || type == SDO_TYPE_SDO_ARRAY; }

    // Empty unless the property nests.
    std::span<SDOConfig* const> Members() const;
};

// A number in decimal or a string up to its terminator; nothing for any other value.
std::optional<std::string> ScalarText(u8 type, std::string_view bytes);

}  // namespace standin

// A clone shares its plain values with its source until either is written. Nested sets are
// cloned at once, each as cheaply, because their handles are lent out and written through.
struct SDOConfig {
    SDOConfig() = default;
    SDOConfig(const SDOConfig& other);
    SDOConfig& operator=(const SDOConfig&) = delete;
    ~SDOConfig();

    std::optional<standin::Property> Find(PropertyId id) const;
    std::optional<u32> FindU32(PropertyId id) const;
    std::vector<standin::Property> Properties() const;  // in order of id
    size_t Count() const;

    // Takes over the sets that a nesting property names.
    void Put(const standin::Property& property);
    // Clones them instead.
    void PutCopy(const standin::Property& property);
    bool Remove(PropertyId id);

    // Ends the process unless the set is the caller's to free or give away.
    void CheckOwnedByCaller() const;
    std::weak_ptr<const void> Life();

  private:
    struct Value {
        PropertyId id;
        u8 type;
        std::string bytes;
    };

    struct Values {
        std::vector<Value> byId;
        // Set by the first clone and never cleared, so values that two threads can see are never
        // written again, and no ordering between those threads is needed.
        std::atomic<bool> frozen = false;
    };

    struct Nest {
        PropertyId id;
        u8 type;
        std::vector<SDOConfig*> members;

        standin::Property AsProperty() const;
    };

    std::vector<Value>& WritableValues();
    void PutValue(Value value);
    void PutNest(Nest nest);
    bool RemoveValue(PropertyId id);
    bool RemoveNest(PropertyId id, std::span<SDOConfig* const> spared = {});
    void Adopt(SDOConfig* member);

    // Volatile, so that the destructor's last store is not optimised away.
    static constexpr u32 kAlive = 0x5D0A11FE;
    volatile u32 mark_ = kAlive;
    std::shared_ptr<Values> values_;  // NULL while there are none
    std::vector<Nest> nests_;
    const SDOConfig* parent_ = nullptr;
    std::shared_ptr<const void> life_;
    standin::Counted<standin::Resource::Set> counted_;
};
