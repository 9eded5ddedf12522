/*
 * Runs the timer thread, which sleeps on an event for the shared wait and tells the scheduler how
 * many seconds went by. SetWait stores a wait first and sets the event afterwards, and the thread
 * reads the wait afresh before each sleep. Reading TIMER_END ends the loop, after which the thread
 * tells the scheduler that it is done.
 */
#include "sasmok/core/timer.h"

#include "sasmok/core/clock.h"
#include "sasmok/core/log.h"
#include "sasmok/core/scheduler.h"

namespace sasmok {
namespace {

constexpr char kElapsedNotSent[] = "SASMOK:BtmTimerTickTask: Elaspsed time work item submit failed";
constexpr char kTimeoutNotSent[] = "SASMOK:BtmTimerTickTask: Timeout work item submit failed";

s32 ReadWait(_TT_THREAD_DATA& shared) {
    const HostLock lock(shared.lock_handle);
    return shared.gTimerWait;
}

void WriteWait(_TT_THREAD_DATA& shared, s32 wait) {
    SMMutex* mutex = shared.lock_handle.get();
    const u32 locked = SMMutexLock(mutex, SM_WAIT_FOREVER);
    // Stored even when the lock was refused, which the atomic allows; otherwise an order to end
    // could be lost. Only a lock that was obtained is released.
    shared.gTimerWait = wait;
    if (locked != 0) {
        DebugPrint("SASMOK:BtmWorkItemProcessingTask: Mutex Lock failed:set timer (%u)", locked);
    } else if (const u32 unlocked = SMMutexUnLock(mutex); unlocked != 0) {
        DebugPrint("SASMOK:BtmWorkItemProcessingTask: Mutex Unlock failed:set timer (%u)",
                   unlocked);
    }
}

bool Wake(_TT_THREAD_DATA& shared) {
    const u32 status = SMEventSet(shared.event_handle.get());
    if (status != 0) {
        DebugPrint("SASMOK:BtmWorkItemProcessingTask: Event Set failed: set timer (%u)", status);
    }
    return status == 0;
}

// The order to end may have come just as the wait ran out, and must survive.
void MarkRunOut(_TT_THREAD_DATA& shared) {
    const HostLock lock(shared.lock_handle);
    s32 wait = shared.gTimerWait;
    // A failed exchange reloads `wait`, so the loop stops once it sees TIMER_END. The lock alone
    // is not enough, since both sides carry on when the host refuses it.
    while (wait != TIMER_END && !shared.gTimerWait.compare_exchange_weak(wait, TIMER_SLEEP)) {
    }
}

void OnWoken(_TT_THREAD_DATA& shared, s32 wait, s32 secondsSlept) {
    // Must come before the wait is read again. A later change then sets the event anew, and an
    // earlier one is found by that read.
    SMEventReset(shared.event_handle.get());
    DebugPrint("SASMOK:BtmTimerTickTask: Timer Update Triggered");
    // `wait` is what this sleep began with. A timed sleep that is cut short reports the seconds
    // slept, at least 1; an endless one reports just 1, and nothing if the wait is still
    // TIMER_SLEEP.
    if (wait != TIMER_SLEEP) {
        TellScheduler(std::max(secondsSlept, 1), kElapsedNotSent);
    } else if (ReadWait(shared) == TIMER_SLEEP) {
        DebugPrint("SASMOK:BtmTimerTickTask: request to sleep forever repeated");
    } else {
        DebugPrint("SASMOK:BtmTimerTickTask: Wake up from long sleep");
        TellScheduler(1, kElapsedNotSent);
    }
}

void OnRunOut(_TT_THREAD_DATA& shared, s32 wait) {
    // Done before the scheduler is told, or a new wait that it sets in answer could be overwritten
    // with TIMER_SLEEP.
    MarkRunOut(shared);
    DebugPrint("SASMOK:BtmTimerTickTask: TIMED OUT %d", wait);
    TellScheduler(std::max(wait / MILLISECONDS_PER_SECOND, 1), kTimeoutNotSent);
}

void SleepOnce(_TT_THREAD_DATA& shared, s32 wait) {
    s32 before = 0;
    s32 after = 0;
    TimeIntervalSnapshot(&before);
    const u32 result = SMEventWait(shared.event_handle.get(),
                                   wait == TIMER_SLEEP ? SM_WAIT_FOREVER : static_cast<u32>(wait));
    TimeIntervalSnapshot(&after);

    if (result == 0) return OnWoken(shared, wait, after - before);
    if (result == SM_STATUS_TIMEOUT) return OnRunOut(shared, wait);
    // Any other status sends no tick and leaves the wait as it is, so the loop in BtmTimerTickTask
    // tries again.
    DebugPrint("SASMOK:BtmTimerTickTask: Event wait code unrecognized %d",
               static_cast<int>(result));
}

}  // namespace

void BtmTimerTickTask(void* timerRecord) {
    auto& shared = *static_cast<_TT_THREAD_DATA*>(timerRecord);
    for (s32 wait = ReadWait(shared); wait != TIMER_END; wait = ReadWait(shared)) {
        SleepOnce(shared, wait);
    }
    TellScheduler(BTM_TIMER_ENDED, kTimeoutNotSent);
}

bool Timer::Start() {
    shared_.event_handle.reset(SMEventCreate());
    shared_.lock_handle.reset(SMMutexCreate());
    // The thread uses both handles from its first round on, so it is not started without them.
    if (!shared_.event_handle || !shared_.lock_handle) return false;
    thread_.reset(SMThreadStart(BtmTimerTickTask, &shared_));
    return thread_ != nullptr;
}

s32 Timer::Wait() { return ReadWait(shared_); }

void Timer::SetWait(s32 wait) {
    WriteWait(shared_, wait);
    // A timer that sleeps until woken would never learn of the wait, nor of the order to end.
    PollUntil([this] { return Wake(shared_); });
}

}  // namespace sasmok
