// Threads, events and mutexes.
#include <atomic>
#include <memory>
#include <thread>

#include "platform/host/support.h"
#include "standin/host/support/internal.h"
#include "standin/host/support/waiting.h"

using namespace standin;

struct SMThread {
    Counted<Resource::Thread> counted;
    std::thread thread;
    bool ended = false;
    Condition end;
};

struct SMEvent {
    Counted<Resource::Event> counted;
    bool set = false;
    Condition becameSet;
};

struct SMMutex {
    Counted<Resource::Mutex> counted;
    std::timed_mutex mutex;
    std::atomic<std::thread::id> holder;
};

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

void AnnounceEnd(SMThread& thread) {
    const ClockLock lock = LockClock();
    thread.ended = true;
    thread.end.WakeAll(lock);
}

void AwaitEnd(SMThread& thread) {
    ClockLock lock = LockClock();
    if (thread.end.HasWaiters(lock)) Misuse("a thread is joined twice");
    if (!thread.ended) thread.end.Wait(lock);
}

bool HeldByCaller(const SMMutex& mutex) {
    return mutex.holder.load(kRelaxed) == std::this_thread::get_id();
}

bool Acquire(std::timed_mutex& mutex, u32 timeoutMilliseconds) {
    if (timeoutMilliseconds != SM_WAIT_FOREVER) {
        // The thread sanitizer does not know the call that a steady-clock deadline compiles to.
        return mutex.try_lock_until(std::chrono::system_clock::now() +
                                    Duration(timeoutMilliseconds));
    }
    mutex.lock();
    return true;
}

}  // namespace

SMThread* SMThreadStart(void (*body)(void* argument), void* argument) {
    if (!body || Fails(HostCall::ThreadStart)) return nullptr;
    auto* thread = new SMThread;
    // The token is made here, so that the thread counts as running before it has been scheduled.
    thread->thread = std::thread([=, busy = std::make_unique<Busy>(), delay = ThreadStartDelay()] {
        const AdoptBusy tracked(*busy);
        Sleep(delay);
        body(argument);
        AnnounceEnd(*thread);
    });
    return thread;
}

void SMThreadJoin(SMThread* thread) {
    if (!thread) return;
    if (thread->thread.get_id() == std::this_thread::get_id()) Misuse("a thread joins itself");
    AwaitEnd(*thread);
    thread->thread.join();
    delete thread;
}

SMEvent* SMEventCreate() { return Fails(HostCall::EventCreate) ? nullptr : new SMEvent; }

void SMEventDestroy(SMEvent* event) {
    if (!event) return;
    const ClockLock lock = LockClock();
    if (event->becameSet.HasWaiters(lock)) Misuse("an event is destroyed under a waiting thread");
    delete event;
}

u32 SMEventSet(SMEvent* event) {
    if (!event) return HOST_STATUS_BAD_ARGUMENT;
    if (Fails(HostCall::EventSet)) return HOST_STATUS_FAILED;
    const ClockLock lock = LockClock();
    event->set = true;
    event->becameSet.WakeAll(lock);
    return SS_STATUS_SUCCESS;
}

u32 SMEventReset(SMEvent* event) {
    if (!event) return HOST_STATUS_BAD_ARGUMENT;
    const ClockLock lock = LockClock();
    event->set = false;
    return SS_STATUS_SUCCESS;
}

u32 SMEventWait(SMEvent* event, u32 timeoutMilliseconds) {
    if (!event) return HOST_STATUS_BAD_ARGUMENT;
    std::optional<Duration> timeout;
    if (timeoutMilliseconds != SM_WAIT_FOREVER) timeout = Duration(timeoutMilliseconds);
    ClockLock lock = LockClock();
    const bool set = event->set || event->becameSet.Wait(lock, timeout);
    return set ? SS_STATUS_SUCCESS : SM_STATUS_TIMEOUT;
}

SMMutex* SMMutexCreate() { return Fails(HostCall::MutexCreate) ? nullptr : new SMMutex; }

void SMMutexDestroy(SMMutex* mutex) {
    if (!mutex) return;
    if (mutex->holder.load(kRelaxed) != std::thread::id()) Misuse("a locked mutex is destroyed");
    delete mutex;
}

u32 SMMutexLock(SMMutex* mutex, u32 timeoutMilliseconds) {
    if (!mutex) return HOST_STATUS_BAD_ARGUMENT;
    if (HeldByCaller(*mutex)) Misuse("a mutex is locked by the thread that holds it");
    if (Fails(HostCall::MutexLock)) return HOST_STATUS_FAILED;
    if (!Acquire(mutex->mutex, timeoutMilliseconds)) return SM_STATUS_TIMEOUT;
    mutex->holder.store(std::this_thread::get_id(), kRelaxed);
    return SS_STATUS_SUCCESS;
}

u32 SMMutexUnLock(SMMutex* mutex) {
    if (!mutex) return HOST_STATUS_BAD_ARGUMENT;
    if (!HeldByCaller(*mutex)) Misuse("a mutex is unlocked by a thread that does not hold it");
    mutex->holder.store(std::thread::id(), kRelaxed);
    mutex->mutex.unlock();
    return SS_STATUS_SUCCESS;
}
