// Sets of controller model codes (SSPROP_CONTROLLER_MODEL_U32).
//
// Each decision that depends on the model has a set of its own. Sets that happen to hold the same
// codes today stay apart, so that a new model can join one without joining the other.
#pragma once

#include <algorithm>
#include <array>
#include <initializer_list>

#include "platform/types.h"

namespace sasmok {

// The codes from `first` to `last`, both included.
struct Range {
    constexpr Range() = default;
    constexpr Range(u32 code) : first(code), last(code) {}
    constexpr Range(u32 from, u32 to) : first(from), last(to) {}

    u32 first = 0;
    u32 last = 0;
};

class ModelSet {
  public:
    constexpr ModelSet(std::initializer_list<Range> ranges) {
        for (const Range& range : ranges) Add(range);
    }

    constexpr bool Contains(u32 model) const {
        return std::any_of(ranges_.begin(), ranges_.begin() + count_, [model](const Range& range) {
            return range.first <= model && model <= range.last;
        });
    }

    friend constexpr ModelSet operator|(ModelSet left, const ModelSet& right) {
        for (size_t i = 0; i < right.count_; ++i) left.Add(right.ranges_[i]);
        return left;
    }

  private:
    constexpr void Add(const Range& range) { ranges_.at(count_++) = range; }

    std::array<Range, 64> ranges_{};
    size_t count_ = 0;
};

}  // namespace sasmok
