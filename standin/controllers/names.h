// Requests and statuses by name, for messages and scenario files.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/storelib/request.h"

namespace standin {

// A library command, or a firmware command inside SL_DCMD_PASSTHRU. Made from either constant.
struct RequestKind {
    constexpr RequestKind(SL_COMMAND libraryCommand) : command(libraryCommand) {}
    constexpr RequestKind(u32 firmwareOpcode) : command(SL_DCMD_PASSTHRU), opcode(firmwareOpcode) {}
    friend constexpr bool operator==(RequestKind, RequestKind) = default;

    SL_COMMAND command;
    u32 opcode = 0;
};

// One without a name is given by its numbers.
std::string RequestName(RequestKind kind);
std::string LibraryStatusName(u32 status);

std::optional<RequestKind> RequestNamed(std::string_view name);
std::optional<u32> LibraryStatusNamed(std::string_view name);

}  // namespace standin
