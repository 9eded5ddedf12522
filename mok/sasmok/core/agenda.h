// The scheduled work items and the seconds that each has left. Only the scheduler thread uses it.
#pragma once

#include <memory>
#include <vector>

#include "sasmok/core/scheduler.h"

namespace sasmok {

// Frees an item with its context. A message has none: its `mem_ptr` can only be a handle.
void FreeWorkItem(_BTM_WORKITEM* item);

using WorkItem = std::unique_ptr<_BTM_WORKITEM, ReleaseWith<FreeWorkItem>>;

class Agenda {
  public:
    // `fallbackInterval` is for items that stay without giving one of their own.
    explicit Agenda(s32 fallbackInterval) : fallbackInterval_(fallbackInterval) {}

    // Runs a new item, and keeps it if it asks for that.
    void Admit(WorkItem item);

    // Counts the seconds off and runs what is due, in order of arrival.
    void Elapse(s32 seconds);

    void Remove(const void* handle);
    bool Holds(const void* handle) const;

    // The item with the least time left, the oldest among equals; NULL when there is none.
    const _BTM_WORKITEM* Soonest() const;

  private:
    struct Entry {
        WorkItem item;
        bool newArrival;  // came after the last tick, so the next tick's seconds are not its own
    };

    int Run(_BTM_WORKITEM* item) const;

    s32 fallbackInterval_;
    std::vector<Entry> entries_;
};

}  // namespace sasmok
