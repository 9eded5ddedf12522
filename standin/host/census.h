// Counts of what the host has handed out and not got back.
#pragma once

#include <string>

#include "platform/types.h"

namespace standin {

enum class Resource { MemoryBlock, Set, List, Queue, Mutex, Event, Thread, Library, Count };

// Sets include those that the store and the recordings hold, so reset these before looking for a
// leak. A thread counts until it is joined; a library is one loaded by SMLibLoad.
long Alive(Resource resource);

// "2 sets, 1 thread", or "" when nothing is alive.
std::string DescribeAlive();

}  // namespace standin
