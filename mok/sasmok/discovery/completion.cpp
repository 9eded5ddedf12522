#include "sasmok/discovery/completion.h"

#include "sasmok/core/clock.h"
#include "sasmok/core/log.h"
#include "sasmok/core/store.h"

namespace sasmok {
namespace {

constexpr int kAttempts = 5;
constexpr std::chrono::milliseconds kBetweenAttempts{20};

bool Retried(auto&& attempt) {
    for (int made = 1; !attempt(); ++made) {
        if (made == kAttempts) return false;
        Sleep(kBetweenAttempts);
    }
    return true;
}

bool Add(SDOConfig* completion, PropertyId id, u32 value) {
    return Retried([&] { return TryPutU32(completion, id, value); });
}

bool Attach(SDOConfig* completion, PropertyId id, OwnedSet nested) {
    return Retried([&] { return TryPutSet(completion, id, nested); });
}

// None when the host has stayed short of memory.
OwnedSet NewCompletion(u32 type, u32 status, OwnedSet command, OwnedSet payload) {
    OwnedSet completion;
    if (!Retried([&] { return (completion = TryNewSet()) != nullptr; }) ||
        !Add(completion.get(), SSPROP_NOTIFICATION_TYPE_U32, type) ||
        !Attach(completion.get(), SSPROP_COMMAND_SDO, std::move(command))) {
        return nullptr;
    }
    // An answer that was lost must not pass for an empty one.
    const bool lost = payload && !Attach(completion.get(), SSPROP_PAYLOAD_SDO, std::move(payload));
    if (lost && status == SS_STATUS_SUCCESS) status = SS_STATUS_NO_MEMORY;
    if (!Add(completion.get(), SSPROP_COMMAND_STATUS_U32, status)) return nullptr;
    return completion;
}

}  // namespace

void SendCompletion(u32 type, u32 status, OwnedSet command, OwnedSet payload) {
    if (OwnedSet completion = NewCompletion(type, status, std::move(command), std::move(payload))) {
        SendNotification(std::move(completion));
    } else {
        DebugPrint("SASMOK:ProcessMethodEvent: out of memory, completion not sent");
    }
}

}  // namespace sasmok
