// The step that makes a controller, or the management controller, answer what a scenario tells it
// to, on the hooks for altering replies of the simulator and of standin/hardware/control.h.
#pragma once

#include <atomic>

#include "standin/runner/steps.h"

namespace standin {

// Reads `set`, `bytes`, `delay`, `times` and `skip`; the match and any status are read already.
Step ReadAlteration(const RequestMatch& match, std::optional<u32> status, JsonObject& options);

// For an entry of the management controller's libraries, which must be one: reads `when`,
// `reply`, `bytes`, `status`, `offset`, `command`, `delay`, `times` and `skip`, and refuses the
// keys of the controller libraries' form.
Step ReadHardwareAlteration(const JsonValue& entry, JsonObject& options);

// Shared by both forms

std::vector<u8> ReadHex(const JsonValue& value);

struct ByteChange {
    u32 offset;
    std::vector<u8> bytes;
};
std::vector<ByteChange> ReadByteChanges(const JsonValue& bytes);
// What lies past the end of `data` is dropped.
void WriteBytes(std::span<u8> data, std::size_t offset, std::span<const u8> bytes);

// Of the replies that match, `skip` pass and then `times` are altered.
struct Turns {
    u32 times = EVERY_TIME;
    u32 skip = 0;

    // Counts the reply in `seen`.
    bool Due(std::atomic<u64>& seen) const;
};
Turns ReadTurns(JsonObject& options);

Duration ReadDelay(JsonObject& options);
// Passes on the rig's clock alone.
void Delay(Duration delay);

}  // namespace standin
