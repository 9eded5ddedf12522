// Small operations on texts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace sasmok {

[[gnu::format(printf, 1, 2)]] std::string Format(const char* format, ...);

// As strtol reads it: leading blanks, a sign, digits; 0 when there is no number.
long ParseDecimal(std::string_view text);

// The runs of characters between delimiters. There are no empty parts.
std::vector<std::string> Tokenize(std::string_view text, std::string_view delimiters);

bool EqualsIgnoringCase(std::string_view left, std::string_view right);

// The host's cleaning functions, on a copy.
std::string WithoutOuterBlanks(std::string_view text);
std::string WithoutOuterWhiteSpace(std::string_view text);
std::string WithoutNonAscii(std::string_view text);

}  // namespace sasmok
