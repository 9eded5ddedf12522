// What identifies an object in the store.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "standin/host/support/sets.h"

namespace standin {

struct Key {
    PropertyId id;
    std::string value;

    auto operator<=>(const Key&) const = default;
};
using Keys = std::vector<Key>;

struct Identity {
    u32 type;
    Keys keys;
    std::optional<u32> owner;
};

// Nothing without a key list, or when a key that it names is absent.
std::optional<Keys> KeysOf(const SDOConfig& set);

// Nothing without a type or without keys.
std::optional<Identity> IdentityOf(const SDOConfig* set);

}  // namespace standin
