// What the senders share: the controller that an alert comes from, and the last steps of a send.
#pragma once

#include <span>

#include "sasmok/core/property_sets.h"

namespace sasmok {

class AlertSource {
  public:
    // A controller that is not stored is logged in the name of `sender`.
    AlertSource(const char* sender, u32 ctrlId);

    // When false, the keys made here may carry global number 0 and so name another controller's
    // objects: they will do for an alert, but must not reach the store.
    bool IsStored() const { return controller_ != nullptr; }

    u32 GlobalNumber() const { return globalNumber_; }

    // The beginning of a key set: owner, type, global number and key list.
    OwnedSet Keys(u32 type, std::span<const u32> keyList) const;

    // The connector under which the host knows what hangs on `port`.
    u32 MappedConnector(u32 port) const;

    void PutSasAddress(SDOConfig* keys) const;

  private:
    u32 ctrlId_;
    u32 globalNumber_ = 0;
    OwnedSet controller_;
};

// Sets a replacement text, unless it is NULL.
void PutAlertText(SDOConfig* notification, PropertyId id, const char* text);

// An alert notification with up to two replacement texts, still without its object.
OwnedSet NewAlert(u32 alert, const char* firstText, const char* secondText = nullptr);

// Attaches the object's keys and sends. The host's status, which is logged for `sender`.
u32 SendAlert(const char* sender, OwnedSet notification, OwnedSet keys);

}  // namespace sasmok
