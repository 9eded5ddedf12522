#include "standin/controllers/library/event_delivery.h"

#include <algorithm>

#include "standin/controllers/model/find.h"

namespace standin {

u32 EventDelivery::Register(Library library, const SL_REG_AEN_INPUT_T& input,
                            std::optional<u32> id) {
    const std::lock_guard lock(mutex_);
    // A library hands out no id twice while it is registered, even one that the machine gives:
    // its deliveries and its unregistration know a registration by the id.
    while (!id || IsRegistered({library, *id})) id = ++lastId_;
    registrations_.push_back(
        {{library, *id}, input.pFunc, {input.regAenInfo, input.regAenInfo + input.count}});
    if (!thread_.joinable()) thread_ = std::thread(&EventDelivery::Run, this, generation_);
    return *id;
}

bool EventDelivery::Unregister(Library library, u32 id) {
    const std::lock_guard lock(mutex_);
    const auto erased = std::erase_if(registrations_, [&](const Registration& registration) {
        return registration.key == Key{library, id};
    });
    DropOrphans();
    return erased != 0;
}

void EventDelivery::UnregisterAll(Library library) {
    const std::lock_guard lock(mutex_);
    std::erase_if(registrations_, [&](const Registration& registration) {
        return registration.key.library == library;
    });
    DropOrphans();
}

void EventDelivery::Settle() {
    std::unique_lock lock(mutex_);
    // A callback that unregisters cannot wait for itself; the library's exit ends the thread.
    if (std::this_thread::get_id() == thread_.get_id()) return;
    changed_.wait(lock, [this] { return !delivering_ || IsRegistered(*delivering_); });
    if (!registrations_.empty() || !thread_.joinable()) return;
    std::thread ending = std::move(thread_);
    ++generation_;
    changed_.notify_all();
    lock.unlock();
    ending.join();
}

void EventDelivery::Collect(Machine& machine) {
    const std::lock_guard lock(mutex_);
    const std::size_t queued = queue_.size();
    for (Registration& registration : registrations_) {
        for (SL_REG_AEN_INFO_T& cursor : registration.controllers) {
            const Controller* controller = FindController(machine, cursor.ctrlId);
            if (controller) Queue(registration, cursor, controller->log);
        }
    }
    if (queue_.size() != queued) NoteChange();
}

void EventDelivery::Hold(bool held) {
    const std::lock_guard lock(mutex_);
    held_ = held;
    NoteChange();
}

std::size_t EventDelivery::Registrations() {
    const std::lock_guard lock(mutex_);
    return registrations_.size();
}

void EventDelivery::Queue(const Registration& registration, SL_REG_AEN_INFO_T& cursor,
                          const EventLog& log) {
    auto event = std::ranges::lower_bound(log.events, cursor.evtSeqNum, {}, &MR_EVT_DETAIL::seqNum);
    for (; event != log.events.end(); ++event) {
        cursor.evtSeqNum = event->seqNum + 1;
        if (!PassesFilter(*event, cursor.eventMask)) continue;
        queue_.push_back({registration.key,
                          registration.callback,
                          {.ctrlId = cursor.ctrlId,
                           .registrationId = registration.key.id,
                           .evtDetail = *event}});
    }
}

void EventDelivery::Run(u64 generation) {
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [&] { return generation != generation_ || HasWork(); });
        if (generation != generation_) return;
        DeliverNext(lock);
    }
}

void EventDelivery::DeliverNext(std::unique_lock<std::mutex>& lock) {
    Delivery delivery = queue_.front();
    queue_.pop_front();
    delivering_ = delivery.registration;
    {
        const AdoptBusy tracked(*busy_);
        lock.unlock();
        delivery.callback(&delivery.event);
        lock.lock();
    }
    delivering_.reset();
    NoteChange();
}

bool EventDelivery::IsRegistered(const Key& key) const {
    return std::ranges::find(registrations_, key, &Registration::key) != registrations_.end();
}

void EventDelivery::DropOrphans() {
    std::erase_if(queue_,
                  [&](const Delivery& queued) { return !IsRegistered(queued.registration); });
    NoteChange();
}

// Brings the clock's token up to date, and wakes whoever waits.
void EventDelivery::NoteChange() {
    if (!HasWork() && !delivering_) {
        busy_.reset();
    } else if (!busy_) {
        busy_.emplace();
    }
    changed_.notify_all();
}

}  // namespace standin
