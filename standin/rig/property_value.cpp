/*
 * Holds one property value as a type and its bytes, or as a type and plain sets. A number starts
 * with 64 bits and an open width, and FitTo settles both type and width once the property is
 * known. kind() sorts the value by what it holds, and the readers, the comparison and the printing
 * all go by it.
 */
#include <algorithm>
#include <cstring>
#include <ostream>
#include <stdexcept>

#include "standin/host/set_inspection.h"
#include "standin/rig/set.h"
#include "standin/rig/vocabulary.h"

namespace standin {
namespace {

using Kind = PropertyValue::Kind;

// The number in so many bytes, if it fits them signed or unsigned.
std::optional<u64> Narrowed(u64 number, size_t width) {
    // Returns early because a shift by 64 bits below would be undefined.
    if (width == sizeof(u64)) return number;
    const u64 most = (u64{1} << (8 * width)) - 1;
    // For a width of 4, -1 arrives as 64 one bits: its complement 0 is at most 0x7FFFFFFF, so it
    // becomes 0xFFFFFFFF. The lowest number that passes is -2147483648, and the highest is
    // 4294967295.
    if (number <= most || ~number <= most / 2) return number & most;
    return std::nullopt;
}

std::vector<u8> BytesOf(const void* data, size_t size) {
    const auto* first = static_cast<const u8*>(data);
    return {first, first + size};
}

template <typename Item, typename Print>
std::ostream& PrintList(std::ostream& out, const std::vector<Item>& items, Print print) {
    out << '[';
    for (const Item& item : items) out << (&item == items.data() ? "" : ", ") << print(item);
    return out << ']';
}

}  // namespace

PropertyValue::PropertyValue() = default;

PropertyValue::PropertyValue(const char* text) : PropertyValue(std::string(text)) {}

// The extra byte is the terminator, which counts towards size().
PropertyValue::PropertyValue(const std::string& text)
    : type_(SDO_TYPE_STRING), bytes_(BytesOf(text.c_str(), text.size() + 1)) {}

PropertyValue::PropertyValue(const std::vector<u32>& numbers)
    : type_(SDO_TYPE_U32_ARRAY), bytes_(BytesOf(numbers.data(), numbers.size() * sizeof(u32))) {}

PropertyValue::PropertyValue(Set nested) : type_(SDO_TYPE_SDO), nests_(true) {
    sets_.push_back(std::move(nested));
}

PropertyValue::PropertyValue(std::vector<Set> nested, u8 type)
    : type_(type), nests_(true), sets_(std::move(nested)) {}

PropertyValue PropertyValue::Raw(u8 type, std::vector<u8> bytes) {
    PropertyValue value;
    value.type_ = type;
    value.bytes_ = std::move(bytes);
    return value;
}

void PropertyValue::SetNumber(u64 number) {
    type_ = SDO_TYPE_U64;
    bytes_ = BytesOf(&number, sizeof number);
    awaitsWidth_ = true;
}

void PropertyValue::FitTo(PropertyId id) {
    // A list of handles goes under the type of a number array, although its items are pointers.
    // nests_ still marks it as sets.
    if (nests_ && IsHandleList(id)) type_ = SDO_TYPE_U32_ARRAY;
    if (!awaitsWidth_) return;
    // A property without a known type, or with one that is not a number, gets a u32.
    const u8 named = TypeByName(id).value_or(SDO_TYPE_U32);
    const u8 type = NumberSize(named) ? named : SDO_TYPE_U32;
    if (!Narrowed(*Number(), NumberSize(type))) {
        throw std::out_of_range("too large for " + NameOf(Vocabulary::Property, id));
    }
    type_ = type;
    // Keeps the low bytes, as the machine is little-endian. Narrowed has made sure that the bytes
    // cut off only repeat zeros or the sign.
    bytes_.resize(NumberSize(type));
    awaitsWidth_ = false;
}

Kind PropertyValue::kind() const {
    // Must come before the type checks, or a handle list would pass for an array of numbers.
    if (nests_) return Kind::Sets;
    if (type_ == 0) return Kind::Absent;
    if (type_ == SDO_TYPE_STRING) return Kind::Text;
    if (type_ == SDO_TYPE_U32_ARRAY && bytes_.size() % sizeof(u32) == 0) return Kind::Numbers;
    const bool holdsNumber = NumberSize(type_) && !bytes_.empty() && bytes_.size() <= sizeof(u64);
    return holdsNumber ? Kind::Number : Kind::Bytes;
}

u32 PropertyValue::size() const {
    // Sets count as one pointer each, so three of them give 24 bytes where pointers have 8.
    return static_cast<u32>(nests_ ? sets_.size() * sizeof(SDOConfig*) : bytes_.size());
}

std::optional<u64> PropertyValue::Number() const {
    if (kind() != Kind::Number) return std::nullopt;
    u64 number = 0;
    // Narrow numbers are filled up with zeros, not with the sign: four bytes of 0xFF read as
    // 4294967295.
    std::memcpy(&number, bytes_.data(), bytes_.size());
    return number;
}

std::optional<std::string> PropertyValue::Text() const {
    if (kind() != Kind::Text) return std::nullopt;
    // Stops at the first zero byte, and takes all bytes if there is none.
    return std::string(bytes_.begin(), std::find(bytes_.begin(), bytes_.end(), 0));
}

std::vector<u32> PropertyValue::Numbers() const {
    if (kind() != Kind::Numbers || bytes_.empty()) return {};
    std::vector<u32> numbers(bytes_.size() / sizeof(u32));
    std::memcpy(numbers.data(), bytes_.data(), bytes_.size());
    return numbers;
}

bool operator==(const PropertyValue& a, const PropertyValue& b) {
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
        case Kind::Number:
            // A number of open width is cut to the other's size first, so a plain -1 equals a
            // stored u32 of 0xFFFFFFFF. One that does not fit gives no number, and so is unequal.
            if (a.awaitsWidth_) return Narrowed(*a.Number(), b.size()) == b.Number();
            if (b.awaitsWidth_) return Narrowed(*b.Number(), a.size()) == a.Number();
            return a.Number() == b.Number();
        case Kind::Text: return a.Text() == b.Text();
        case Kind::Sets: return a.sets_ == b.sets_;
        // The types are not compared here, only the kind and the bytes.
        default: return a.bytes_ == b.bytes_;
    }
}

std::ostream& operator<<(std::ostream& out, const PropertyValue& value) {
    const bool mask = value.type() == SDO_TYPE_U32_MASK || value.type() == SDO_TYPE_U64_MASK;
    switch (value.kind()) {
        case Kind::Absent: return out << "absent";
        case Kind::Number:
            return mask ? out << Hexadecimal(*value.Number()) : out << *value.Number();
        case Kind::Text: return out << '"' << *value.Text() << '"';
        case Kind::Numbers: return PrintList(out, value.Numbers(), [](u32 n) { return n; });
        case Kind::Sets:
            // A single nested set prints without the brackets of a list.
            if (value.type() == SDO_TYPE_SDO) return out << value.Sets().front();
            return PrintList(out, value.Sets(), [](const Set& set) -> const Set& { return set; });
        case Kind::Bytes: return PrintList(out, value.bytes(), Hexadecimal);
    }
    return out;
}

}  // namespace standin
