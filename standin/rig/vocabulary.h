// The host's codes by name, for messages and scenario files.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/types.h"

namespace standin {

enum class Vocabulary {
    Command,
    SubCommand,
    Status,
    Alert,
    NotificationType,
    ObjectType,
    State,
    Property,
};

// A code without a name is given as a number: a property's in hexadecimal, any other in decimal.
std::string NameOf(Vocabulary vocabulary, s64 code);

std::optional<s64> CodeNamed(Vocabulary vocabulary, std::string_view name);

// "online, rebuilding"; "" for a state of 0.
std::string StateWords(u64 state);

// "0x1F"
std::string Hexadecimal(u64 number);

}  // namespace standin
