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
    // A set of a slot that the handler takes over. Should the command be turned away before its
    // handler, the set is still the host's, and is freed with the command sets.
    SDOConfig* GiveAway(const Set& set);
    // A completion may carry the handles of this set's disk lists.
    void KeepHandleLists(HostSet set);

    std::size_t CommandSetsAlive();

    // Frees what is left. The plug-in has terminated, and its notifications have been received.
    void Reclaim();

  private:
    struct Loan {
        SDOConfig* set;
        SetWatch watch;
    };

    SDOConfig* Lend(const Set& set, std::vector<Loan>& loans);

    std::mutex mutex_;
    std::vector<Loan> commandSets_;
    std::vector<Loan> given_;
    std::vector<HostSet> kept_;
};

// Each argument gets an allocation of exactly its size, so the sanitizer sees an overrun, and
// dies with the frame, so it sees a pointer that the plug-in kept.
class CallFrame {
  public:
    CallFrame(Loans& loans, u32 command) : loans_(loans), command_(command) {}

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
    void* PlaceSlot(const Block& block, Slot slot);

    Loans& loans_;
    u32 command_;
    std::vector<HostSet> sets_;
    std::vector<std::pair<Set*, const SDOConfig*>> written_;
    std::list<std::vector<void*>> arrays_;
    std::list<Argument::Bytes> bytes_;
    std::list<_mokmulti> blocks_;
};

}  // namespace standin
