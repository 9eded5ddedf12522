// A host queue with one consumer, which opens and closes it, and any number of producers, which
// may find it closed at any moment.
#pragma once

#include <mutex>

#include "platform/host/queue.h"

namespace sasmok {

class SharedQueue {
  public:
    // For the consumer. Closing hands whatever is still queued to `discard`.
    bool Open();
    void* Take();
    void Close(void (*discard)(void* element));

    // For anyone. An element that was not queued stays the caller's.
    bool Put(void* element);
    bool IsOpen();
    bool IsEmpty();

  private:
    std::mutex mutex_;  // a producer's test and put exclude the queue's destruction
    EVENT_QUEUE* queue_ = nullptr;
};

}  // namespace sasmok
