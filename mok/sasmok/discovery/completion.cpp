/*
 * Builds a completion and sends it, repeating each step that can run short of memory.
 * NewCompletion puts in the type, then the command, then the answer, and last the status, whose
 * value depends on whether the answer went in. If any step other than the answer fails for good,
 * nothing is sent and a log line is all that remains.
 */
#include "sasmok/discovery/completion.h"

#include "sasmok/core/clock.h"
#include "sasmok/core/log.h"
#include "sasmok/core/store.h"

namespace sasmok {
namespace {

constexpr int kAttempts = 5;
constexpr std::chrono::milliseconds kBetweenAttempts{20};

// Five attempts have four pauses of 20 ms between them, so one step sleeps for 80 ms at most.
// `attempt` must leave its inputs usable when it fails.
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

bool Attach(SDOConfig* completion, PropertyId id, OwnedSet& nested) {
    return Retried([&] { return TryPutSet(completion, id, nested); });
}

bool AddOutcome(SDOConfig* completion, u32 status, OwnedAnswer payload) {
    const SDOConfig* answer = payload.get();
    // From here on the disks that the answer lists have to be released by hand, on both failure
    // paths.
    OwnedSet nested(payload.release());
    const bool lost = nested && !Attach(completion, SSPROP_PAYLOAD_SDO, nested);

    // An answer that was lost must not pass for an empty one.
    if (lost && status == SS_STATUS_SUCCESS) status = SS_STATUS_NO_MEMORY;
    const bool added = Add(completion, SSPROP_COMMAND_STATUS_U32, status);
    if (lost || !added) FreeListedDisks(answer);
    return added;
}

// None when the host has stayed short of memory.
OwnedSet NewCompletion(u32 type, u32 status, OwnedSet command, OwnedAnswer payload) {
    OwnedSet completion;
    if (!Retried([&] { return (completion = TryNewSet()) != nullptr; }) ||
        !Add(completion.get(), SSPROP_NOTIFICATION_TYPE_U32, type) ||
        !Attach(completion.get(), SSPROP_COMMAND_SDO, command)) {
        return nullptr;
    }
    if (!AddOutcome(completion.get(), status, std::move(payload))) return nullptr;
    return completion;
}

}  // namespace

void SendCompletion(u32 type, u32 status, OwnedSet command, OwnedAnswer payload) {
    if (OwnedSet completion = NewCompletion(type, status, std::move(command), std::move(payload))) {
        SendNotification(std::move(completion));
    } else {
        DebugPrint("SASMOK:ProcessMethodEvent: out of memory, completion not sent");
    }
}

}  // namespace sasmok
