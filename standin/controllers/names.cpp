#include "standin/controllers/names.h"

#include <cstdio>
#include <span>

namespace standin {
namespace {

template <typename Value>
struct Named {
    std::string_view name;
    Value value;
};

constexpr Named<RequestKind> kRequests[] = {
#define COMMAND(name, type, number) {#name, name},
#include "platform/storelib/commands.def"
#undef COMMAND
#define OPCODE(name, value) {#name, name},
#include "platform/storelib/opcodes.def"
#undef OPCODE
};

constexpr Named<u32> kStatuses[] = {
#define STATUS(name, value) {#name, name},
#include "platform/storelib/statuses.def"
#undef STATUS
};

template <typename Value>
std::optional<std::string> NameIn(std::span<const Named<Value>> table, Value value) {
    for (const Named<Value>& row : table) {
        if (row.value == value) return std::string(row.name);
    }
    return std::nullopt;
}

template <typename Value>
std::optional<Value> ValueIn(std::span<const Named<Value>> table, std::string_view name) {
    for (const Named<Value>& row : table) {
        if (row.name == name) return row.value;
    }
    return std::nullopt;
}

std::string Hexadecimal(u32 number) {
    char text[sizeof "0x12345678"];
    std::snprintf(text, sizeof text, "0x%X", number);
    return text;
}

}  // namespace

std::string RequestName(RequestKind kind) {
    if (const auto name = NameIn<RequestKind>(kRequests, kind)) return *name;
    if (kind.opcode != 0) return "opcode " + Hexadecimal(kind.opcode);
    return "command " + std::to_string(kind.command.cmdType) + "/" +
           std::to_string(kind.command.cmd);
}

std::string LibraryStatusName(u32 status) {
    return NameIn<u32>(kStatuses, status).value_or(Hexadecimal(status));
}

std::optional<RequestKind> RequestNamed(std::string_view name) {
    return ValueIn<RequestKind>(kRequests, name);
}

std::optional<u32> LibraryStatusNamed(std::string_view name) {
    return ValueIn<u32>(kStatuses, name);
}

}  // namespace standin
