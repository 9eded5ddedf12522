// Property sets as plain values: deep copies that owe nothing to the host.
//
//   Set disk{{SSPROP_SLOT_U32, 3}, {SSPROP_NAME_STRING, "x"}};
//   disk[SSPROP_SLOT_U32] == 3
#pragma once

#include <array>
#include <concepts>
#include <initializer_list>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/property_set.h"

namespace standin {

class Set;

// The value of one property. A number takes its width from the name of the property that it is put
// under, and is a u32 where the name has no suffix.
class PropertyValue {
  public:
    enum class Kind { Absent, Number, Text, Numbers, Sets, Bytes };

    PropertyValue();
    PropertyValue(std::integral auto number) { SetNumber(static_cast<u64>(number)); }
    PropertyValue(const char* text);
    PropertyValue(const std::string& text);
    PropertyValue(const std::vector<u32>& numbers);
    template <std::size_t count>
    PropertyValue(const std::array<u32, count>& numbers);
    PropertyValue(Set nested);
    PropertyValue(std::vector<Set> nested, u8 type = SDO_TYPE_SDO_ARRAY);

    // Exactly this, whatever the property's name says.
    static PropertyValue Raw(u8 type, std::vector<u8> bytes);

    Kind kind() const;
    u8 type() const { return type_; }
    u32 size() const;  // as the host reports it
    const std::vector<u8>& bytes() const { return bytes_; }

    // Each is empty for a value of another kind. A text ends at its first terminator.
    std::optional<u64> Number() const;
    std::optional<std::string> Text() const;
    std::vector<u32> Numbers() const;
    const std::vector<Set>& Sets() const { return sets_; }

    // By meaning: types and padding do not count, and -1 equals a u32 of all ones.
    friend bool operator==(const PropertyValue& a, const PropertyValue& b);

  private:
    friend class Set;
    void SetNumber(u64 number);
    void FitTo(PropertyId id);

    u8 type_ = 0;
    bool awaitsWidth_ = false;
    bool nests_ = false;
    std::vector<u8> bytes_;
    std::vector<Set> sets_;
};

class Set {
  public:
    struct Entry {
        PropertyId id;
        PropertyValue value;
    };

    Set() = default;
    Set(std::initializer_list<Entry> entries);

    // A snapshot, empty for NULL. It follows the handles of the two disk lists.
    static Set Of(const SDOConfig* set);

    // False when empty, which is what a lookup gives for an object that is not there.
    explicit operator bool() const { return !values_.empty(); }

    // An absent property gives an absent value, which equals no number or text.
    const PropertyValue& operator[](PropertyId id) const;
    bool Has(PropertyId id) const { return values_.contains(id); }
    u8 Type(PropertyId id) const { return (*this)[id].type(); }
    u32 Size(PropertyId id) const { return (*this)[id].size(); }

    // U32 is also empty for a number that does not fit.
    std::optional<u32> U32(PropertyId id) const;
    std::optional<u64> U64(PropertyId id) const { return (*this)[id].Number(); }
    std::optional<std::string> String(PropertyId id) const { return (*this)[id].Text(); }
    std::vector<u32> Numbers(PropertyId id) const { return (*this)[id].Numbers(); }
    std::vector<Set> Sets(PropertyId id) const { return (*this)[id].Sets(); }
    Set Nested(PropertyId id) const;  // the first of them, or an empty set

    // Whether every property of `part` is here with an equal value.
    bool Includes(const Set& part) const;

    // Throws std::out_of_range for a number that is too wide for the property.
    void Put(PropertyId id, PropertyValue value);
    Set With(const Set& changes) const;
    Set Without(std::initializer_list<PropertyId> ids) const;

    // In order of id.
    const std::map<PropertyId, PropertyValue>& Properties() const { return values_; }

    friend bool operator==(const Set& a, const Set& b);

  private:
    std::map<PropertyId, PropertyValue> values_;
};

// Here, because it needs Set to be complete.
template <std::size_t count>
PropertyValue::PropertyValue(const std::array<u32, count>& numbers)
    : PropertyValue(std::vector<u32>(numbers.begin(), numbers.end())) {}

// The type that the suffix of the property's name stands for, if it has one.
std::optional<u8> TypeByName(PropertyId id);

// Whether the property lists disks by handles that the host's free and clone do not follow.
constexpr bool IsHandleList(PropertyId id) {
    return id == SSPROP_DISK_LIST || id == SSPROP_DEDICATED_HOTSPARE_LIST;
}

// On one line, with properties by name.
std::ostream& operator<<(std::ostream& out, const PropertyValue& value);
std::ostream& operator<<(std::ostream& out, const Set& set);

}  // namespace standin
