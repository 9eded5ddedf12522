/*
 * Converts a disk's address between text and numbers, splits an alert's text in two and dumps
 * bytes in rows. Parsing and splitting share Fields, whose views point into the caller's text and
 * must not outlive it.
 */
#include "sasmok/core/text_forms.h"

#include <string>
#include <vector>

#include "sasmok/core/bounds.h"
#include "sasmok/core/log.h"
#include "sasmok/core/property_sets.h"
#include "sasmok/core/text.h"

namespace sasmok {
namespace {

constexpr size_t kLongestNexus = 16;
constexpr size_t kBytesPerRow = 16;

// Unlike Tokenize it keeps empty fields, so each stays in its place. There is always one.
std::vector<std::string_view> Fields(std::string_view text, char separator) {
    std::vector<std::string_view> fields;
    while (true) {
        const size_t end = text.find(separator);
        fields.push_back(text.substr(0, end));
        // The last field has no separator behind it, and substr takes npos as the whole rest.
        // "a::b" gives "a", "" and "b", and an empty text gives one empty field.
        if (end == std::string_view::npos) return fields;
        text.remove_prefix(end + 1);
    }
}

// The bytes 41 00 7A become "41 00 7A - A.z": whatever is not printable ASCII shows as a dot.
std::string DumpRow(std::span<const u8> bytes) {
    std::string row;
    for (const u8 byte : bytes) row += Format("%02X ", byte);
    row += "- ";
    for (const u8 byte : bytes) row += byte >= ' ' && byte <= '~' ? static_cast<char>(byte) : '.';
    return row;
}

}  // namespace

u32 parseNexus(std::string_view nexus, u32* channel, u32* encl, u32* slot, bool* directattach) {
    if (nexus.size() > kLongestNexus) return NEXUS_REFUSED;
    const std::vector<std::string_view> fields = Fields(nexus, ':');
    // "0:32:5" is channel 0, enclosure 32, slot 5, and "0:5" is slot 5 attached directly. Only the
    // last field is required to have text; an empty one before it reads as 0.
    if (fields.size() < 2 || fields.size() > 3 || fields.back().empty()) return NEXUS_REFUSED;

    *directattach = fields.size() == 2;
    *channel = static_cast<u32>(ParseDecimal(fields.front()));
    if (!*directattach) *encl = static_cast<u32>(ParseDecimal(fields[1]));
    *slot = static_cast<u32>(ParseDecimal(fields.back()));
    return NEXUS_PARSED;
}

std::string AddressText(u32 channel, std::optional<u32> enclosure, u32 slot) {
    // Numbers are shown as signed, so 0xFFFFFFFF appears as "-1", which parseNexus turns back into
    // the same number.
    const auto shown = [](u32 number) { return static_cast<int>(number); };
    return enclosure ? Format("%d:%d:%d", shown(channel), shown(*enclosure), shown(slot))
                     : Format("%d:%d", shown(channel), shown(slot));
}

void getReplacementStrings(std::string_view text, SDOConfig* alert) {
    std::vector<std::string_view> parts = Fields(text, '_');
    // Both parts are indexed below, so there must be exactly two: "a" gains an empty second one,
    // and "a_b_c" loses its "c".
    parts.resize(2, "");
    DebugPrint("SASMOK:getReplacementStrings repstr1= %.*s repstr2= %.*s", TEXT_ARG(parts[0]),
               TEXT_ARG(parts[1]));
    PutString(alert, SSPROP_ALERT_STRING1_STRING, parts[0]);
    PutString(alert, SSPROP_ALERT_STRING2_STRING, parts[1]);
}

void printRawData(std::span<const u8> buffer) {
    // Without this check each row would be formatted even with debugging off.
    if (!GetDebugState()) return;
    LOG_DETAIL("printRawData: entry, buffer length is %zu", buffer.size());
    for (size_t offset = 0; offset < buffer.size(); offset += kBytesPerRow) {
        LOG_DETAIL(" (+%04zu) %s", offset, DumpRow(Slice(buffer, offset, kBytesPerRow)).c_str());
    }
    LOG_DETAIL("printRawData: exit");
}

}  // namespace sasmok
