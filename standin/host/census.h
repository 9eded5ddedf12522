// Counts of what the host has handed out and not got back.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/types.h"

namespace standin {

enum class Resource { MemoryBlock, Set, List, Queue, Mutex, Event, Thread, Library, Count };

// Sets include those that the store and the recordings hold, so reset these before looking for a
// leak. A thread counts until it is joined; a library is one loaded by SMLibLoad.
long Alive(Resource resource);

using Census = std::array<long, static_cast<std::size_t>(Resource::Count)>;
Census TakeCensus();

// How many elements each queue that is alive holds, oldest queue first.
std::vector<u32> QueueLengths();

// "2 sets, 1 thread", or "" when no more is alive than was `before`.
std::string DescribeAlive(const Census& before = {});

}  // namespace standin
