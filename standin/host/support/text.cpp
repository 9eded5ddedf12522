#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/host/support.h"
#include "standin/host/support/internal.h"
#include "standin/host/support/sets.h"

using namespace standin;

namespace {

constexpr u8 kLastAscii = 0x7F;

void Trim(char* text, std::string_view unwanted) {
    if (!text) return;
    std::string_view kept = text;
    kept.remove_prefix(std::min(kept.find_first_not_of(unwanted), kept.size()));
    kept = kept.substr(0, kept.find_last_not_of(unwanted) + 1);
    std::memmove(text, kept.data(), kept.size());
    text[kept.size()] = '\0';
}

}  // namespace

void StripLeadingTrailingSpaces(char* text) { Trim(text, " "); }

void SMUTF8trim(char* text) { Trim(text, " \t\n\v\f\r"); }

void StripNonAsciiCharacters(char* text) {
    if (!text) return;
    *std::remove_if(text, text + std::strlen(text), [](u8 c) { return c > kLastAscii; }) = '\0';
}

u32 SMXLTTypeValueToUTF8(const void* value, u32 valueSize, char* buffer, u32* size, u8 type) {
    if (!value) return HOST_STATUS_BAD_ARGUMENT;
    const auto text = ScalarText(type, {static_cast<const char*>(value), valueSize});
    return text ? CopyOut(*text, buffer, size) : HOST_STATUS_BAD_ARGUMENT;
}
