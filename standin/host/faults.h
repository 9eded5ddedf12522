// Makes the host's functions fail.
#pragma once

#include "platform/types.h"
#include "standin/host/clock.h"

namespace standin {

enum class HostCall {
    // These allocate.
    AllocMem,
    ReAllocMem,
    SetAlloc,
    SetClone,
    SetAdd,  // also the functions that copy properties
    List,
    Retrieve,
    Insert,
    QueueInit,
    QueuePut,
    MutexCreate,
    EventCreate,
    ThreadStart,
    // These do not.
    EmptyList,  // a listing that finds nothing fails with "not found"
    MutexLock,
    EventSet,
    SettingsRead,
    SettingsWrite,
    Path,  // the three directory functions
    PushLog,
    Delete,
    SendNotification,
    EnclosureOperation,
    Count,
};

inline constexpr u32 ALWAYS = 0xFFFFFFFF;

// Lets `skip` calls pass, then fails `times` calls. Replaces the earlier plan for that function.
void FailCall(HostCall call, u32 times = ALWAYS, u32 skip = 0);

// Fails one allocation of any kind: the next for 1, the one after it for 2, none for 0.
void FailAllocation(u64 nth);

// Both count from the last ClearFaults, and leave out what a thread did while paused.
u64 AllocationsAttempted();
u64 FaultsInjected();

// New threads sleep this long before their body runs.
void DelayThreadStarts(Duration delay);

void ClearFaults();

// While one exists, the calling thread's calls neither fail nor count. They nest.
class FaultsPaused {
  public:
    FaultsPaused();
    ~FaultsPaused();
    FaultsPaused(const FaultsPaused&) = delete;
    FaultsPaused& operator=(const FaultsPaused&) = delete;
};

}  // namespace standin
