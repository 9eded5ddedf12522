// The five libraries: they check a request, and answer it or hand it to a controller's firmware.
#pragma once

#include <array>
#include <span>

#include "standin/controllers/library/event_delivery.h"
#include "standin/controllers/simulator.h"

namespace standin {

// Guarded by the simulator's lock, except for `events`.
struct Libraries {
    Machine machine;
    std::array<bool, SL_LIBRARIES.size()> initialized{};
    EventDelivery events;
};

// A request with the frame of a firmware command unwrapped.
struct Call {
    Library library;
    const SL_LIB_CMD_PARAM_T& request;
    RequestKind kind;
    std::span<u8> data;
    SL_DCMD_MAILBOX mailbox{};
    SL_DCMD_INPUT_T frame{};      // of a firmware command
    std::optional<u8> direction;  // that a firmware command with data declares
    bool malformed = false;       // a size without a buffer, or a frame of the wrong size
};

Call Unwrap(Library library, const SL_LIB_CMD_PARAM_T& request);

// All but `sent` and `status`.
RecordedRequest Describe(const Call& call);
bool SendsData(const Call& call);

u32 AnswerCall(Libraries& libraries, const Call& call);

// The commands of SL_SYSTEM_CMD_TYPE.
u32 AnswerSystemCommand(Libraries& libraries, const Call& call);

}  // namespace standin
