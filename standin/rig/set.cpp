#include "standin/rig/set.h"

#include <algorithm>
#include <limits>
#include <ostream>

#include "standin/rig/host_set.h"
#include "standin/rig/vocabulary.h"

namespace standin {
namespace {

struct Suffix {
    std::string_view text;
    u8 type;
};

// A suffix comes before any shorter one that it ends in.
constexpr Suffix kSuffixes[] = {
    {"_LIST_U32", SDO_TYPE_U32_ARRAY},
    {"_LIST_SDO", SDO_TYPE_SDO_ARRAY},
    {"_MASK_U32", SDO_TYPE_U32_MASK},
    {"_U8", SDO_TYPE_U8},
    {"_U16", SDO_TYPE_U16},
    {"_U32", SDO_TYPE_U32},
    {"_U64", SDO_TYPE_U64},
    {"_STRING", SDO_TYPE_STRING},
    {"_SDO", SDO_TYPE_SDO},
};

PropertyValue Snapshot(PropertyInfo property) {
    const std::optional<std::vector<SDOConfig*>> members = MembersOf(property);
    if (!members) return PropertyValue::Raw(property.type, std::move(property.bytes));
    std::vector<Set> sets;
    for (const SDOConfig* member : *members) sets.push_back(Set::Of(member));
    return {std::move(sets), property.type};
}

}  // namespace

Set::Set(std::initializer_list<Entry> entries) {
    for (const Entry& entry : entries) Put(entry.id, entry.value);
}

Set Set::Of(const SDOConfig* set) {
    Set snapshot;
    for (PropertyInfo& property : PropertiesOf(set)) {
        const PropertyId id = property.id;
        snapshot.values_.emplace(id, Snapshot(std::move(property)));
    }
    return snapshot;
}

const PropertyValue& Set::operator[](PropertyId id) const {
    static const PropertyValue absent;
    const auto found = values_.find(id);
    return found == values_.end() ? absent : found->second;
}

std::optional<u32> Set::U32(PropertyId id) const {
    const std::optional<u64> number = U64(id);
    if (!number || *number > std::numeric_limits<u32>::max()) return std::nullopt;
    return static_cast<u32>(*number);
}

Set Set::Nested(PropertyId id) const {
    const std::vector<Set>& sets = (*this)[id].Sets();
    return sets.empty() ? Set() : sets.front();
}

bool Set::Includes(const Set& part) const {
    return std::all_of(part.values_.begin(), part.values_.end(),
                       [this](const auto& entry) { return (*this)[entry.first] == entry.second; });
}

void Set::Put(PropertyId id, PropertyValue value) {
    value.FitTo(id);
    if (value.kind() == PropertyValue::Kind::Absent) {
        values_.erase(id);
    } else {
        values_[id] = std::move(value);
    }
}

Set Set::With(const Set& changes) const {
    Set changed = *this;
    for (const auto& [id, value] : changes.values_) changed.values_[id] = value;
    return changed;
}

Set Set::Without(std::initializer_list<PropertyId> ids) const {
    Set rest = *this;
    for (const PropertyId id : ids) rest.values_.erase(id);
    return rest;
}

bool operator==(const Set& a, const Set& b) { return a.values_ == b.values_; }

std::optional<u8> TypeByName(PropertyId id) {
    const std::string name = NameOf(Vocabulary::Property, id);
    for (const Suffix& suffix : kSuffixes) {
        if (name.ends_with(suffix.text)) return suffix.type;
    }
    return std::nullopt;
}

std::ostream& operator<<(std::ostream& out, const Set& set) {
    const char* separator = "";
    out << '{';
    for (const auto& [id, value] : set.Properties()) {
        out << separator << NameOf(Vocabulary::Property, id) << ": " << value;
        separator = ", ";
    }
    return out << '}';
}

}  // namespace standin
