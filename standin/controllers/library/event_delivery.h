// Carries logged events to the registered callbacks.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "standin/controllers/machine.h"
#include "standin/host/clock.h"

namespace standin {

// Has a lock of its own, which is taken after the machine's and is not held during a callback.
class EventDelivery {
  public:
    // Returns the registration's id: the one given, or the next of its own, unless the library
    // holds it already.
    u32 Register(Library library, const SL_REG_AEN_INPUT_T& input, std::optional<u32> id = {});

    // Undelivered events go with their registration. Settle must follow.
    bool Unregister(Library library, u32 id);
    void UnregisterAll(Library library);

    // Waits for a running callback whose registration is gone, and ends the thread after the last
    // registration. A callback may call the libraries, so the machine's lock must not be held.
    void Settle();

    // Queues what the controllers have logged since the last time.
    void Collect(Machine& machine);

    void Hold(bool held);
    std::size_t Registrations();

  private:
    // Each library hands out its own ids, so two libraries may hold the same one.
    struct Key {
        Library library;
        u32 id;
        bool operator==(const Key&) const = default;
    };
    struct Registration {
        Key key;
        SL_EVENT_CALLBACK callback;
        std::vector<SL_REG_AEN_INFO_T> controllers;  // `evtSeqNum` is the next one to queue
    };
    struct Delivery {
        Key registration;
        SL_EVENT_CALLBACK callback;
        SL_EVENT_DETAIL_T event;
    };

    void Queue(const Registration& registration, SL_REG_AEN_INFO_T& cursor, const EventLog& log);
    void Run(u64 generation);
    void DeliverNext(std::unique_lock<std::mutex>& lock);
    bool IsRegistered(const Key& key) const;
    bool HasWork() const { return !held_ && !queue_.empty(); }
    void DropOrphans();
    void NoteChange();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Registration> registrations_;
    std::deque<Delivery> queue_;
    u32 lastId_ = 0;
    bool held_ = false;
    std::optional<Key> delivering_;  // the registration whose callback runs
    std::optional<Busy> busy_;
    std::thread thread_;
    u64 generation_ = 0;  // a thread of an earlier one ends
};

}  // namespace standin
