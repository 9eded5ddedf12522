/*
 * Text helpers that return new values and leave their input alone, built on the C library and on
 * the host's cleaning functions, which work in place.
 */
#include "sasmok/core/text.h"

#include <strings.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host/support.h"

namespace sasmok {
namespace {

std::string Cleaned(std::string_view text, void (*clean)(char*)) {
    std::string copy(text);
    clean(copy.data());
    // The cleaning shortens the characters without telling the string, so its size is taken from
    // the terminator. An embedded NUL ends the text as well.
    copy.resize(std::strlen(copy.c_str()));
    return copy;
}

}  // namespace

std::string Format(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);

    // A negative length means that formatting failed, and gives an empty text.
    std::string text(std::max(length, 0), '\0');
    // The first pass used up the argument list, so it must be started again.
    va_start(arguments, format);
    std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    va_end(arguments);
    return text;
}

long ParseDecimal(std::string_view text) {
    // A view need not end in a NUL, which strtol relies on; hence the copy.
    return std::strtol(std::string(text).c_str(), nullptr, 10);
}

std::vector<std::string> Tokenize(std::string_view text, std::string_view delimiters) {
    std::vector<std::string> parts;
    for (size_t start = text.find_first_not_of(delimiters); start != std::string_view::npos;) {
        const size_t end = text.find_first_of(delimiters, start);
        parts.emplace_back(text.substr(start, end - start));
        // After the last part `end` is npos, and a search from there finds nothing, which ends the
        // loop.
        start = text.find_first_not_of(delimiters, end);
    }
    return parts;
}

bool EqualsIgnoringCase(std::string_view left, std::string_view right) {
    return left.size() == right.size() &&
           (left.empty() || strncasecmp(left.data(), right.data(), left.size()) == 0);
}

std::string WithoutOuterBlanks(std::string_view text) {
    return Cleaned(text, StripLeadingTrailingSpaces);
}

std::string WithoutOuterWhiteSpace(std::string_view text) { return Cleaned(text, SMUTF8trim); }

std::string WithoutNonAscii(std::string_view text) {
    return Cleaned(text, StripNonAsciiCharacters);
}

}  // namespace sasmok
