// The event thread: the one consumer of the event queue. It starts the scheduler, and ends when
// the scheduler has.
#pragma once

#include "sasmok/core/event_queue.h"

namespace sasmok {

void AenProcessingTask(void* startRecord);

// Sets `terminate` when the thread is to end, and `stopEvent` when a stop request names one.
void ProcessWorkItemEvent(const _AEN_WORKITEM* item, bool* terminate, SMEvent** stopEvent);

void ProcessMarkerEvent(const _AEN_MARKER* marker);

}  // namespace sasmok
