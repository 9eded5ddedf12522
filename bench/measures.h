// The measurements behind the figures. Each loads its machine on the one rig and leaves the
// plug-in running; times are real, on a steady clock.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <string>

#include "standin/rig/rig.h"

namespace standin {

using Seconds = std::chrono::duration<double>;

// A stretch of real time, and the part of it that callers spent waiting in the five libraries.
struct Timed {
    Seconds wall{};
    Seconds cpu{};  // of all the process's threads: a busy machine delays a run, but adds little
    Seconds inLibraries{};
    Seconds onRigClock{};  // how far the rig's clock moved on, mostly for the plug-in's own waits
    u64 requests = 0;
};

// How many requests of each kind, by the names in platform/storelib/*.def.
using RequestKinds = std::map<std::string, u64>;

struct Counted {
    Timed timed;
    RequestKinds kinds;
};

// The first Discover of the machine. `latency` is added to every request.
Counted FirstDiscover(Rig& rig, const Machine& machine, std::chrono::microseconds latency);

// On the large server, with the monitors running: from the pull of a member of a virtual disk
// until the plug-in is idle.
Counted PullOneDisk(Rig& rig);

// On the tour's server, with the monitors running: a RAID5 created from what the capabilities
// offer, and deleted again, each up to the moment the plug-in is idle.
struct CreateAndDelete {
    Timed create;
    Timed remove;
};
CreateAndDelete CreateThenDelete(Rig& rig, std::chrono::microseconds latency);

// From the release of `events` held disk events until the plug-in is idle. Throws unless each
// event raised its alert, in the order logged.
Timed DrainStorm(Rig& rig, int events);

// Heap in use after each of the counts of rounds, one disk event and one Discover a round.
struct HeapAfter {
    std::size_t fewer;
    std::size_t more;
};
HeapAfter HeapAfterRounds(Rig& rig, int fewer, int more);

}  // namespace standin
