#include "platform/host/queue.h"

#include <deque>
#include <vector>

#include "standin/host/support/internal.h"
#include "standin/host/support/waiting.h"

using namespace standin;

struct EVENT_QUEUE {
    Counted<Resource::Queue> counted;
    std::deque<void*> elements;
    Condition filled;
};

namespace {

// Oldest first, under the clock's lock like the elements themselves.
std::vector<const EVENT_QUEUE*> liveQueues;

}  // namespace

EVENT_QUEUE* QueueInit() {
    if (Fails(HostCall::QueueInit)) return nullptr;
    auto* queue = new EVENT_QUEUE;
    const ClockLock lock = LockClock();
    liveQueues.push_back(queue);
    return queue;
}

void QueueDestroy(EVENT_QUEUE* queue) {
    if (!queue) return;
    const ClockLock lock = LockClock();
    if (queue->filled.HasWaiters(lock)) Misuse("a queue is destroyed under a waiting thread");
    std::erase(liveQueues, queue);
    delete queue;
}

u32 QueuePut(EVENT_QUEUE* queue, void* element) {
    if (!queue) Misuse("QueuePut without a queue");
    if (Fails(HostCall::QueuePut)) return SS_STATUS_NO_MEMORY;
    const ClockLock lock = LockClock();
    queue->elements.push_back(element);
    queue->filled.WakeAll(lock);
    return SS_STATUS_SUCCESS;
}

void* QueueGet(EVENT_QUEUE* queue) {
    if (!queue) Misuse("QueueGet without a queue");
    ClockLock lock = LockClock();
    while (queue->elements.empty()) queue->filled.Wait(lock);
    void* element = queue->elements.front();
    queue->elements.pop_front();
    return element;
}

u32 QueueCount(EVENT_QUEUE* queue) {
    if (!queue) Misuse("QueueCount without a queue");
    const ClockLock lock = LockClock();
    return static_cast<u32>(queue->elements.size());
}

std::vector<u32> standin::QueueLengths() {
    const ClockLock lock = LockClock();
    std::vector<u32> lengths;
    for (const EVENT_QUEUE* queue : liveQueues) {
        lengths.push_back(static_cast<u32>(queue->elements.size()));
    }
    return lengths;
}
