#include "standin/runner/values.h"

#include <cctype>
#include <charconv>
#include <utility>

#include <nlohmann/json.hpp>

#include "standin/rig/enclosure_events.h"
#include "standin/runner/summary.h"

namespace standin {
namespace {

// Names that a number may go by. No name is in two of them.
constexpr Vocabulary kNumberVocabularies[] = {
    Vocabulary::ObjectType, Vocabulary::SubCommand, Vocabulary::State,
    Vocabulary::Status,     Vocabulary::Alert,      Vocabulary::Property,
};

constexpr Argument Block::*kSlots[] = {
    &Block::param0, &Block::param1, &Block::param2, &Block::param3, &Block::param4,
    &Block::param5, &Block::param6, &Block::param7, &Block::param8,
};

[[noreturn]] void FailUnknown(const JsonValue& name) {
    name.Fail("unknown name \"" + name.Text() + '"');
}

s64 ReadName(const JsonValue& name) {
    for (const Vocabulary vocabulary : kNumberVocabularies) {
        if (const auto code = CodeNamed(vocabulary, name.Text())) return *code;
    }
    if (const std::optional<u32> level = LevelNamed(name.Text())) return *level;
    FailUnknown(name);
}

// A negative number stands for its two's complement.
template <typename Number>
Number ReadNumber(const JsonValue& value) {
    if (IsName(value)) {
        const s64 code = ReadName(value);
        if (std::cmp_greater(code, std::numeric_limits<Number>::max()))
            value.Fail("too large here");
        return static_cast<Number>(code);
    }
    const bool negative = value.Raw().is_number_integer() && !value.Raw().is_number_unsigned();
    return negative ? static_cast<Number>(value.As<std::make_signed_t<Number>>())
                    : value.As<Number>();
}

std::vector<u32> ReadNumbers(const JsonValue& list) {
    std::vector<u32> numbers;
    for (const JsonValue& item : list.Items()) numbers.push_back(ReadNumber<u32>(item));
    return numbers;
}

// A name, or an id such as "0x6001".
PropertyId ReadPropertyId(const std::string& key, const JsonValue& place) {
    if (const auto id = CodeNamed(Vocabulary::Property, key)) return static_cast<PropertyId>(*id);
    constexpr std::string_view kPrefix = "0x";
    if (key.starts_with(kPrefix)) {
        PropertyId id = 0;
        const char* end = key.data() + key.size();
        const auto result = std::from_chars(key.data() + kPrefix.size(), end, id, 16);
        if (result.ec == std::errc() && result.ptr == end) return id;
    }
    place.Fail("unknown property");
}

// For a property whose name does not say.
u8 TypeByShape(PropertyId id, const JsonValue& value) {
    if (IsHandleList(id)) return SDO_TYPE_SDO_ARRAY;
    if (value.IsText()) return SDO_TYPE_STRING;
    if (value.IsObject()) return SDO_TYPE_SDO;
    return value.IsList() ? SDO_TYPE_U32_ARRAY : SDO_TYPE_U32;
}

// The value of an object that has this key and no other.
std::optional<JsonValue> Only(const char* key, const JsonValue& value) {
    if (!value.IsObject() || value.Raw().size() != 1 || !value.Raw().contains(key)) return {};
    return value.Members().front().second;
}

bool IsListOfSets(const JsonValue& value) {
    return value.IsList() || Only("allStored", value) || Only("disksOf", value);
}

std::vector<Set> Matching(std::vector<Set> sets, const Set& wanted) {
    std::erase_if(sets, [&](const Set& set) { return !set.Includes(wanted); });
    return sets;
}

// The functions of the host's that a scenario can hand to the plug-in, by address.
u64 ReadCallback(PropertyId id, const JsonValue& name) {
    constexpr Word kCallbacks[] = {{"enclosureEvents", 0}};
    name.OneOf(kCallbacks);
    if (TypeByName(id) != SDO_TYPE_U64) name.Fail("a function's address is a u64");
    return EnclosureEventRecorder();
}

bool IsBlock(const JsonValue& value) {
    return value.IsObject() &&
           (value.Raw().empty() || value.Raw().begin().key().starts_with("param"));
}

}  // namespace

bool IsName(const JsonValue& value) {
    return value.IsText() && !std::isdigit(static_cast<unsigned char>(value.Text()[0]));
}

bool IsNumberPointer(const JsonValue& value) {
    const nlohmann::json& raw = value.Raw();
    return raw.is_number() || (raw.size() == 1 && (raw.contains("u32") || raw.contains("u64") ||
                                                   raw.contains("output")));
}

u32 ReadCode(const JsonValue& value, Vocabulary vocabulary) {
    if (!IsName(value)) return ReadNumber<u32>(value);
    const std::optional<s64> code = CodeNamed(vocabulary, value.Text());
    if (!code) FailUnknown(value);
    return static_cast<u32>(*code);
}

Argument ArgumentReader::Read(const JsonValue& value) {
    return IsBlock(value) ? ReadBlock(value) : ReadSlot(value);
}

Block ArgumentReader::ReadBlock(const JsonValue& value) {
    Block block;
    value.ReadObject([&](JsonObject& slots) {
        for (size_t i = 0; i < std::size(kSlots); ++i) {
            const std::optional<JsonValue> slot = slots.Find("param" + std::to_string(i));
            if (slot) block.*kSlots[i] = ReadSlot(*slot);
        }
    });
    return block;
}

Argument ArgumentReader::ReadSlot(const JsonValue& value) {
    if (value.IsNull()) return nullptr;
    if (value.IsText()) return value.Text();
    if (IsListOfSets(value)) return ReadSets(value);
    if (!value.IsObject()) return ReadNumber<u32>(value);
    if (std::optional<Argument> pointer = ReadNumberPointer(value)) return std::move(*pointer);
    return ReadSet(value);
}

std::optional<Argument> ArgumentReader::ReadNumberPointer(const JsonValue& value) {
    if (const auto number = Only("u32", value)) return ReadNumber<u32>(*number);
    if (const auto number = Only("u64", value)) return ReadNumber<u64>(*number);
    if (const auto list = Only("countOf", value)) return static_cast<u32>(ReadSets(*list).size());
    if (const auto first = Only("output", value)) {
        return &outputs_.emplace_back(ReadNumber<u32>(*first));
    }
    return std::nullopt;
}

Set ArgumentReader::ReadSet(const JsonValue& value) const {
    const auto members = value.Members();
    Set set;
    for (const auto& [key, member] : members) {
        if (key == "stored") set = OnlyOne(ReadAllStored(member), member, "stored object");
        if (key == "offered") set = OnlyOne(ReadAllOffered(member), member, "offered result");
    }
    for (const auto& [key, member] : members) {
        if (key == "stored" || key == "offered") continue;
        const PropertyId id = ReadPropertyId(key, member);
        set.Put(id, ReadProperty(id, member));
    }
    return set;
}

std::vector<Set> ArgumentReader::ReadSets(const JsonValue& list) const {
    if (const auto keys = Only("allStored", list)) return ReadAllStored(*keys);
    if (const auto result = Only("disksOf", list)) return ReadSet(*result).Sets(SSPROP_DISK_LIST);
    std::vector<Set> sets;
    for (const JsonValue& item : list.Items()) sets.push_back(ReadSet(item));
    return sets;
}

std::vector<Set> ArgumentReader::ReadAllStored(const JsonValue& keys) const {
    const Set wanted = ReadSet(keys);
    const std::optional<u32> type = wanted.U32(SSPROP_OBJECT_TYPE_U32);
    if (!type) keys.Fail("\"SSPROP_OBJECT_TYPE_U32\" is missing");
    return store_ ? Matching(store_->Objects(*type), wanted) : std::vector<Set>();
}

std::vector<Set> ArgumentReader::ReadAllOffered(const JsonValue& keys) const {
    return Matching(offered_, ReadSet(keys));
}

// Keys that fit several objects pick none: a command must not reach a disk by chance.
Set ArgumentReader::OnlyOne(const std::vector<Set>& found, const JsonValue& keys,
                            const std::string& what) const {
    if (!store_) return {};
    if (found.empty()) keys.Fail("no " + what + " has these keys");
    if (found.size() > 1)
        keys.Fail(std::to_string(found.size()) + ' ' + what + "s have these keys");
    return found.front();
}

PropertyValue ArgumentReader::ReadProperty(PropertyId id, const JsonValue& value) const {
    if (value.IsNull()) return {};
    if (const auto callback = Only("callback", value)) return ReadCallback(id, *callback);
    switch (TypeByName(id).value_or(TypeByShape(id, value))) {
        case SDO_TYPE_U8: return ReadNumber<u8>(value);
        case SDO_TYPE_U16: return ReadNumber<u16>(value);
        case SDO_TYPE_U64: return ReadNumber<u64>(value);
        case SDO_TYPE_STRING: return value.Text();
        case SDO_TYPE_U32_ARRAY: return ReadNumbers(value);
        case SDO_TYPE_SDO: return ReadSet(value);
        case SDO_TYPE_SDO_ARRAY: return ReadSets(value);
        default: return ReadNumber<u32>(value);
    }
}

}  // namespace standin
