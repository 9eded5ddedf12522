#pragma once

#include <functional>

#include "platform/types.h"

namespace standin {

// The first item whose member `key` has that value, or null.
template <typename Items, typename Key>
auto FindBy(Items& items, Key key, u32 value) -> decltype(items.data()) {
    for (auto& item : items) {
        if (std::invoke(key, item) == value) return &item;
    }
    return nullptr;
}

}  // namespace standin
