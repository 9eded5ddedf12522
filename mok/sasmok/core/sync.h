// Owners of the host's mutexes and events, and a value with a lock of its own.
#pragma once

#include <memory>
#include <mutex>

#include "platform/host/support.h"
#include "sasmok/core/host_memory.h"

namespace sasmok {

using HostMutex = std::unique_ptr<SMMutex, ReleaseWith<SMMutexDestroy>>;
using HostEvent = std::unique_ptr<SMEvent, ReleaseWith<SMEventDestroy>>;

// Holds a host mutex for a scope. The host may refuse the lock; `status` tells.
class HostLock {
  public:
    explicit HostLock(const HostMutex& mutex)
        : mutex_(mutex.get()), status_(SMMutexLock(mutex_, SM_WAIT_FOREVER)) {}
    ~HostLock() {
        if (status_ == 0) SMMutexUnLock(mutex_);
    }
    HostLock(const HostLock&) = delete;
    HostLock& operator=(const HostLock&) = delete;

    u32 status() const { return status_; }

  private:
    SMMutex* mutex_;
    u32 status_;
};

// A value too large to be atomic. Its lock is taken last: `Change` must not take another.
template <class T>
class Guarded {
  public:
    T Get() const {
        const std::lock_guard lock(mutex_);
        return value_;
    }

    void Set(const T& value) {
        const std::lock_guard lock(mutex_);
        value_ = value;
    }

    auto Change(auto&& change) {
        const std::lock_guard lock(mutex_);
        return change(value_);
    }

  private:
    mutable std::mutex mutex_;
    T value_{};
};

}  // namespace sasmok
