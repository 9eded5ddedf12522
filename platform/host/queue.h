// The host's first-in first-out queue of pointers (libqmb_sm_queue). It locks itself and owns
// nothing that it holds.
#pragma once

#include "platform/types.h"

struct EVENT_QUEUE;

extern "C" {

// NULL when memory runs out.
EVENT_QUEUE* QueueInit();

// Nobody may still be using the queue.
void QueueDestroy(EVENT_QUEUE* queue);

// 0 when the element was queued.
u32 QueuePut(EVENT_QUEUE* queue, void* element);

// Blocks until there is an element.
void* QueueGet(EVENT_QUEUE* queue);

u32 QueueCount(EVENT_QUEUE* queue);

}  // extern "C"
