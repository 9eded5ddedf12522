/*
 * Starts a host thread and learns through a shared record whether it came up. The starter creates
 * the event, starts the body and waits, while the body reports its code through ReportStart.
 */
#include "sasmok/core/thread.h"

#include "sasmok/core/clock.h"

namespace sasmok {

u32 ReportStart(void* startRecord, u32 code) {
    auto* record = static_cast<_AEN_THREAD_DATA*>(startRecord);
    // Stored before the signal, so that a starter woken by it finds the code.
    record->code = code;
    return SMEventSet(record->event_handle.get());
}

StartedThread::Outcome StartedThread::Start(void (*body)(void*), u32 timeoutMilliseconds) {
    record_.event_handle.reset(SMEventCreate());
    if (!record_.event_handle) return Outcome::NoEvent;
    thread_.reset(SMThreadStart(body, &record_));
    if (!thread_) return Outcome::NoThread;
    if (SMEventWait(record_.event_handle.get(), timeoutMilliseconds) != 0) return Outcome::TimedOut;
    return record_.code == THREAD_RUNNING ? Outcome::Running : Outcome::GaveUp;
}

bool StartedThread::CameUpLate() const {
    // Polled, because a signal that failed may be the very reason for the time-out.
    PollUntil([this] { return record_.code != THREAD_NOT_REPORTED; });
    return record_.code == THREAD_RUNNING;
}

void StartedThread::Join() {
    // The thread may still use the event until it has been joined.
    thread_.reset();
    record_.event_handle.reset();
}

}  // namespace sasmok
