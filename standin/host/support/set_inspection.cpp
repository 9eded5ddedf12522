#include "standin/host/set_inspection.h"

#include <cstdio>
#include <cstring>

#include "standin/host/support/sets.h"

namespace standin {
namespace {

std::string Hex(unsigned value, int digits) {
    char text[sizeof "FFFFFFFF"];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

// The bytes are also shown as text, so that a search of the log finds a secret of any type.
std::string Dump(std::string_view bytes) {
    std::string hex;
    std::string text;
    for (const char byte : bytes) {
        hex += Hex(static_cast<u8>(byte), 2) + " ";
        text += byte >= ' ' && byte <= '~' ? byte : '.';
    }
    return hex + "|" + text + "|";
}

std::string ValueText(const Property& property) {
    if (property.Nests()) return std::to_string(property.Members().size()) + " nested";
    const std::optional<std::string> text = ScalarText(property.type, property.bytes);
    return text ? *text : Dump(property.bytes);
}

void Render(const SDOConfig& set, const std::string& indent, std::vector<std::string>& lines) {
    for (const Property& property : set.Properties()) {
        lines.push_back(indent + "0x" + Hex(property.id, 4) + " = " + ValueText(property));
        size_t index = 0;
        for (const SDOConfig* member : property.Members()) {
            lines.push_back(indent + "  [" + std::to_string(index++) + "]");
            Render(*member, indent + "    ", lines);
        }
    }
}

}  // namespace

size_t NumberSize(u8 type) {
    switch (type) {
        case SDO_TYPE_U8: return sizeof(u8);
        case SDO_TYPE_U16: return sizeof(u16);
        case SDO_TYPE_U32:
        case SDO_TYPE_U32_MASK: return sizeof(u32);
        case SDO_TYPE_U64:
        case SDO_TYPE_U64_MASK: return sizeof(u64);
        default: return 0;
    }
}

std::optional<std::string> ScalarText(u8 type, std::string_view bytes) {
    if (type == SDO_TYPE_STRING) return std::string(bytes.substr(0, bytes.find('\0')));
    if (bytes.empty() || bytes.size() != NumberSize(type)) return std::nullopt;
    u64 number = 0;
    std::memcpy(&number, bytes.data(), bytes.size());
    return std::to_string(number);
}

SetPtr NewSet() { return SetPtr(new SDOConfig); }

SetPtr CopyOf(const SDOConfig* set) { return SetPtr(set ? new SDOConfig(*set) : nullptr); }

std::vector<PropertyInfo> PropertiesOf(const SDOConfig* set) {
    std::vector<PropertyInfo> all;
    if (!set) return all;
    for (const Property& property : set->Properties()) {
        const std::span members = property.Members();
        all.push_back({property.id,
                       property.type,
                       {property.bytes.begin(), property.bytes.end()},
                       {members.begin(), members.end()}});
    }
    return all;
}

std::vector<std::string> RenderSet(const SDOConfig* set) {
    std::vector<std::string> lines;
    if (set) Render(*set, "", lines);
    return lines;
}

SetWatch::SetWatch(SDOConfig* set) {
    if (set) life_ = set->Life();
}

}  // namespace standin
