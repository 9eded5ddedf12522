#include "sasmok/core/agenda.h"

#include <algorithm>

#include "sasmok/core/clock.h"
#include "sasmok/core/log.h"

namespace sasmok {
namespace {

constexpr char kThread[] = "BtmWorkItemProcessingTask";

}  // namespace

void FreeWorkItem(_BTM_WORKITEM* item) {
    if (item->func_ptr && item->mem_ptr) SMFreeMem(item->mem_ptr);
    SMFreeMem(item);
}

int Agenda::Run(_BTM_WORKITEM* item) const {
    s32& interval = item->TimeIntervalForExecution;
    int result = WORK_ITEM_KEEP;  // a monitor that runs out of memory once must not die of it
    Contained(kThread, [&] { result = item->func_ptr(item->mem_ptr, &interval); });
    if (interval < 1) interval = std::max(fallbackInterval_, 1);
    return result;
}

void Agenda::Admit(WorkItem item) {
    // An item must not be lost for want of a place: the threads end only through the stop wait.
    PollUntil([this] {
        return Contained(kThread, [this] { entries_.reserve(entries_.size() + 1); }) == 0;
    });
    const int result = Run(item.get());
    if (result == WORK_ITEM_KEEP) {
        entries_.push_back({std::move(item), true});
    } else if (result != WORK_ITEM_END) {
        DebugPrint("SASMOK:BtmWorkItemProcessingTask: work item Terminated bad retun code");
    }
}

void Agenda::Elapse(s32 seconds) {
    for (Entry& entry : entries_) {
        if (!std::exchange(entry.newArrival, false))
            entry.item->TimeIntervalForExecution -= seconds;
    }
    for (Entry& entry : entries_) {
        const bool due = entry.item->TimeIntervalForExecution < 1;
        if (due && Run(entry.item.get()) == WORK_ITEM_END) entry.item.reset();
    }
    Remove(nullptr);
}

void Agenda::Remove(const void* handle) {
    std::erase_if(entries_, [handle](const Entry& entry) { return entry.item.get() == handle; });
}

bool Agenda::Holds(const void* handle) const {
    return std::ranges::any_of(entries_,
                               [handle](const Entry& entry) { return entry.item.get() == handle; });
}

const _BTM_WORKITEM* Agenda::Soonest() const {
    const auto soonest = std::ranges::min_element(
        entries_, {}, [](const Entry& entry) { return entry.item->TimeIntervalForExecution; });
    return soonest == entries_.end() ? nullptr : soonest->item.get();
}

}  // namespace sasmok
