#include "sasmok/core/shared_queue.h"

#include <utility>

namespace sasmok {

bool SharedQueue::Open() {
    const std::lock_guard lock(mutex_);
    queue_ = QueueInit();
    return queue_ != nullptr;
}

// Only the consumer changes `queue_`, so it can wait without the lock.
void* SharedQueue::Take() { return QueueGet(queue_); }

void SharedQueue::Close(void (*discard)(void* element)) {
    std::unique_lock lock(mutex_);
    EVENT_QUEUE* queue = std::exchange(queue_, nullptr);
    lock.unlock();
    if (!queue) return;
    while (QueueCount(queue) > 0) discard(QueueGet(queue));
    QueueDestroy(queue);
}

bool SharedQueue::Put(void* element) {
    const std::lock_guard lock(mutex_);
    return queue_ && QueuePut(queue_, element) == 0;
}

bool SharedQueue::IsOpen() {
    const std::lock_guard lock(mutex_);
    return queue_ != nullptr;
}

bool SharedQueue::IsEmpty() {
    const std::lock_guard lock(mutex_);
    return !queue_ || QueueCount(queue_) == 0;
}

}  // namespace sasmok
