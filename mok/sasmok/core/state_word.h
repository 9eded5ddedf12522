// The state word, whose INIT_ bits tell the readers and walks why they run.
#pragma once

#include "sasmok/sasmok.h"

namespace sasmok {

inline bool StateHasAny(u32 bits) { return (cache->init & bits) != 0; }

// True during the first discovery when the administrator wants to hear of the faults it finds.
inline bool ReportsAlertsOnStart() {
    constexpr u32 both = INIT_GLOBAL_INIT | INIT_REPORT_ALERTS_ON_START;
    return (cache->init & both) == both;
}

// These take the cache mutex.
inline void SetState(u32 bits) {
    const HostLock lock(cache->mutex);
    cache->init |= bits;
}

inline void ClearState(u32 bits) {
    const HostLock lock(cache->mutex);
    cache->init &= ~bits;
}

// Sets bits for a scope.
class ScopedState {
  public:
    explicit ScopedState(u32 bits) : bits_(bits) { SetState(bits_); }
    ~ScopedState() { ClearState(bits_); }
    ScopedState(const ScopedState&) = delete;
    ScopedState& operator=(const ScopedState&) = delete;

  private:
    u32 bits_;
};

}  // namespace sasmok
