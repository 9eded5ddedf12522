// What a stand-in was asked, kept in order for the rig to look at. Any thread may add to it, read
// it or take it.
#pragma once

#include <mutex>
#include <utility>
#include <vector>

namespace standin {

template <typename T>
class Recorded {
  public:
    // `prepare` runs under the list's lock just before the item joins it, so that a stamp given
    // there keeps the list in the order of its stamps.
    template <typename Prepare>
    void Add(T item, Prepare prepare) {
        const std::lock_guard lock(mutex_);
        prepare(item);
        items_.push_back(std::move(item));
    }
    void Add(T item) {
        Add(std::move(item), [](T&) {});
    }

    // Oldest first. Taking them empties the list.
    std::vector<T> All() const {
        const std::lock_guard lock(mutex_);
        return items_;
    }
    std::vector<T> Take() {
        const std::lock_guard lock(mutex_);
        return std::exchange(items_, {});
    }

    void Clear() { Take(); }

  private:
    mutable std::mutex mutex_;
    std::vector<T> items_;
};

}  // namespace standin
