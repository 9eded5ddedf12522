// The memory behind the arguments of one call. Only the rig itself uses it.
#pragma once

#include <list>
#include <mutex>
#include <vector>

#include "platform/host/mokdefs.h"
#include "standin/rig/arguments.h"
#include "standin/rig/host_set.h"

namespace standin {

// Sets that the plug-in may still use after the call has returned. For any thread.
class Loans {
  public:
    // The plug-in either keeps a command set or leaves it, and does not say which.
    SDOConfig* LendCommandSet(const Set& set);
    // A completion may carry the handles of this set's disk lists.
    void KeepHandleLists(HostSet set);

    std::size_t CommandSetsAlive();

    // Frees what is left. The plug-in has terminated, and its notifications have been received.
    void Reclaim();

  private:
    struct CommandSetLoan {
        SDOConfig* set;
        SetWatch watch;
    };

    std::mutex mutex_;
    std::vector<CommandSetLoan> commandSets_;
    std::vector<HostSet> kept_;
};

// Each argument gets an allocation of exactly its size, so the sanitizer sees an overrun, and
// dies with the frame, so it sees a pointer that the plug-in kept.
class CallFrame {
  public:
    explicit CallFrame(Loans& loans) : loans_(loans) {}

    _mokmulti* Place(const Argument& argument);

    // After the call.
    void Finish();

  private:
    void* Point(void* pointer) { return pointer; }
    void* Point(const Set& set);
    void* Point(std::reference_wrapper<Set> set);
    void* Point(const std::vector<Set>& sets);
    void* Point(const Argument::Bytes& bytes);
    void* Point(const std::shared_ptr<const Block>& block);

    Loans& loans_;
    std::vector<HostSet> sets_;
    std::vector<std::pair<Set*, const SDOConfig*>> written_;
    std::list<std::vector<void*>> arrays_;
    std::list<Argument::Bytes> bytes_;
    std::list<_mokmulti> blocks_;
};

}  // namespace standin
