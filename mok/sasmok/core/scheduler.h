// The scheduler, which runs everything that the plug-in does on a timer.
//
// An item runs at once on arrival and then whenever its interval has run out. Items run one at a
// time on the scheduler thread, so a long one delays all others. Any thread may submit.
#pragma once

#include <type_traits>

#include "sasmok/core/host_memory.h"

namespace sasmok {

inline constexpr int WORK_ITEM_END = 0;
inline constexpr int WORK_ITEM_KEEP = 1;

// Sets the seconds until its next run and returns one of the two above. An item that stays without
// giving a positive interval runs again after BtmDelayTime.
using WorkItemFunction = int (*)(void* context, s32* nextInterval);

// A work item or, without a function, a message to the scheduler itself.
struct _BTM_WORKITEM {
    s32 TimeIntervalForExecution;
    WorkItemFunction func_ptr;
    void* mem_ptr;
};

// The messages, told apart by their interval. A positive one is a tick of that many seconds.
inline constexpr s32 BTM_STOP = 0;  // stops the item that `mem_ptr` names, or else the scheduler
inline constexpr s32 BTM_TIMER_ENDED = -1;

// The context of most items; each gives the fields its own use.
struct _BTM_IFUNCTION_PKT {
    u32 fStarted;
    s32 timeSetting;
    u32 code;
    void* nexus;
};

// 0, or -1 when memory runs out or the scheduler has ended. On 0 the context, a single block from
// the host's allocator, belongs to the scheduler. `handle` may be NULL.
int BtmWorkItemSubmit(s32 interval, WorkItemFunction function, void* context, void** handle);

// Submits an item with a copy of `context`.
template <class Context>
bool Schedule(s32 interval, WorkItemFunction function, const Context& context,
              void** handle = nullptr) {
    static_assert(std::is_trivially_destructible_v<Context>);
    HostPtr<Context> copy = HostNew<Context>(context);
    if (!copy || BtmWorkItemSubmit(interval, function, copy.get(), handle) != 0) return false;
    HandedOver(copy);
    return true;
}

// Ends the item with that handle; 0 or -1.
int StopWorkItem(void* handle);

// Sends a message whose loss would leave a thread waiting for ever. While that fails for want of
// memory, it logs `failureText` and tries again.
void TellScheduler(s32 message, const char* failureText);

// No item runs after this. The scheduler's end is the event thread's signal to end too.
inline void StopScheduler(const char* failureText) { TellScheduler(BTM_STOP, failureText); }

// The scheduler thread's body.
void BtmWorkItemProcessingTask(void* startRecord);

}  // namespace sasmok
