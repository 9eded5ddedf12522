// The plug-in's threads, and the handshake by which one reports that it has come up.
#pragma once

#include <atomic>
#include <memory>

#include "platform/host/support.h"
#include "sasmok/core/sync.h"

namespace sasmok {

// Letting go of it waits for the thread's end.
using HostThread = std::unique_ptr<SMThread, ReleaseWith<SMThreadJoin>>;

inline constexpr u32 THREAD_RUNNING = 0;
inline constexpr u32 THREAD_GAVE_UP = 5;
inline constexpr u32 THREAD_NOT_REPORTED = 0xFFFFFFFF;

// The start record, which a thread's body receives as its argument.
struct _AEN_THREAD_DATA {
    HostEvent event_handle;
    std::atomic<u32> code = THREAD_NOT_REPORTED;
};

// For the new thread, once. Returns the status of the signal.
u32 ReportStart(void* startRecord, u32 code);

// A thread together with its start record, which therefore outlives it.
class StartedThread {
  public:
    enum class Outcome { Running, NoEvent, NoThread, TimedOut, GaveUp };

    Outcome Start(void (*body)(void* startRecord), u32 timeoutMilliseconds);

    // After a time-out the thread may still come up, and must then be stopped before it is
    // joined. Waits for its report; true when it runs.
    bool CameUpLate() const;

    void Join();

  private:
    _AEN_THREAD_DATA record_;
    HostThread thread_;
};

}  // namespace sasmok
