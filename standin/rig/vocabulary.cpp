#include "standin/rig/vocabulary.h"

#include <cinttypes>
#include <cstdio>
#include <span>

namespace standin {
namespace {

struct Term {
    std::string_view name;
    s64 code;
    std::string_view word = {};
};

#define TERM(name, ...) {#name, __VA_ARGS__},
#define COMMAND TERM
#define SUBCOMMAND TERM
#define STATUS TERM
#define ALERT TERM
#define EVENT TERM
#define OBJECT_TYPE TERM
#define STATE TERM
#define PROPERTY TERM

constexpr Term kCommands[] = {
#include "platform/host/commands.def"
};
constexpr Term kSubCommands[] = {
#include "platform/host/subcommands.def"
};
constexpr Term kStatuses[] = {
#include "platform/host/statuses.def"
};
constexpr Term kAlerts[] = {
#include "platform/host/alerts.def"
};
constexpr Term kNotificationTypes[] = {
#include "platform/host/notification_codes.def"
};
constexpr Term kObjectTypes[] = {
#include "platform/host/object_types.def"
};
constexpr Term kStates[] = {
#include "platform/host/states.def"
};
constexpr Term kProperties[] = {
#include "platform/host/properties.def"
};

std::span<const Term> TermsOf(Vocabulary vocabulary) {
    switch (vocabulary) {
        case Vocabulary::Command: return kCommands;
        case Vocabulary::SubCommand: return kSubCommands;
        case Vocabulary::Status: return kStatuses;
        case Vocabulary::Alert: return kAlerts;
        case Vocabulary::NotificationType: return kNotificationTypes;
        case Vocabulary::ObjectType: return kObjectTypes;
        case Vocabulary::State: return kStates;
        case Vocabulary::Property: return kProperties;
    }
    return {};
}

}  // namespace

std::string NameOf(Vocabulary vocabulary, s64 code) {
    for (const Term& term : TermsOf(vocabulary)) {
        if (term.code == code) return std::string(term.name);
    }
    return vocabulary == Vocabulary::Property ? Hexadecimal(code) : std::to_string(code);
}

std::optional<s64> CodeNamed(Vocabulary vocabulary, std::string_view name) {
    for (const Term& term : TermsOf(vocabulary)) {
        if (term.name == name) return term.code;
    }
    return std::nullopt;
}

std::string StateWords(u64 state) {
    std::string words;
    const auto add = [&](std::string_view word) {
        words.append(words.empty() ? "" : ", ").append(word);
    };
    for (const Term& term : kStates) {
        const auto bit = static_cast<u64>(term.code);
        if (state & bit) add(term.word);
        state &= ~bit;
    }
    if (state != 0) add(Hexadecimal(state));
    return words;
}

std::string Hexadecimal(u64 number) {
    char text[sizeof "0xFFFFFFFFFFFFFFFF"];
    std::snprintf(text, sizeof text, "0x%" PRIX64, number);
    return text;
}

}  // namespace standin
