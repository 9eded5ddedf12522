#include "standin/host/support/sets.h"

#include <algorithm>
#include <cstring>

using namespace standin;

namespace {

// Where the value with this id is, or would be inserted.
template <typename Values>
auto PlaceOf(Values& values, PropertyId id) {
    return std::partition_point(values.begin(), values.end(),
                                [id](const auto& value) { return value.id < id; });
}

// The bytes come from a caller, and need not be aligned.
std::vector<SDOConfig*> ReadHandles(std::string_view bytes) {
    std::vector<SDOConfig*> handles(bytes.size() / sizeof(SDOConfig*));
    if (!handles.empty()) std::memcpy(handles.data(), bytes.data(), bytes.size());
    return handles;
}

std::vector<SDOConfig*> CloneEach(std::span<SDOConfig* const> sets) {
    std::vector<SDOConfig*> clones;
    clones.reserve(sets.size());
    for (const SDOConfig* set : sets) clones.push_back(new SDOConfig(*set));
    return clones;
}

}  // namespace

std::span<SDOConfig* const> Property::Members() const {
    if (!Nests()) return {};
    return {reinterpret_cast<SDOConfig* const*>(bytes.data()), bytes.size() / sizeof(SDOConfig*)};
}

Property SDOConfig::Nest::AsProperty() const {
    const auto* handles = reinterpret_cast<const char*>(members.data());
    return {id, type, {handles, members.size() * sizeof(SDOConfig*)}};
}

SDOConfig::SDOConfig(const SDOConfig& other) : values_(other.values_) {
    if (values_) values_->frozen.store(true, std::memory_order_relaxed);
    for (const Nest& nest : other.nests_) {
        nests_.push_back({nest.id, nest.type, CloneEach(nest.members)});
        for (SDOConfig* member : nests_.back().members) member->parent_ = this;
    }
}

SDOConfig::~SDOConfig() {
    for (const Nest& nest : nests_) {
        for (const SDOConfig* member : nest.members) delete member;
    }
    mark_ = 0;
}

std::optional<Property> SDOConfig::Find(PropertyId id) const {
    if (values_) {
        const auto value = PlaceOf(values_->byId, id);
        if (value != values_->byId.end() && value->id == id) {
            return Property{id, value->type, value->bytes};
        }
    }
    for (const Nest& nest : nests_) {
        if (nest.id == id) return nest.AsProperty();
    }
    return std::nullopt;
}

std::optional<u32> SDOConfig::FindU32(PropertyId id) const {
    const std::optional<Property> property = Find(id);
    u32 number = 0;
    if (!property || property->bytes.size() != sizeof number) return std::nullopt;
    std::memcpy(&number, property->bytes.data(), sizeof number);
    return number;
}

std::vector<Property> SDOConfig::Properties() const {
    std::vector<Property> all;
    all.reserve(Count());
    if (values_) {
        for (const Value& value : values_->byId) all.push_back({value.id, value.type, value.bytes});
    }
    for (const Nest& nest : nests_) all.insert(PlaceOf(all, nest.id), nest.AsProperty());
    return all;
}

size_t SDOConfig::Count() const { return (values_ ? values_->byId.size() : 0) + nests_.size(); }

// The property may lie in this very set, so it is copied before anything changes.
void SDOConfig::Put(const Property& property) {
    if (property.Nests()) return PutNest({property.id, property.type, ReadHandles(property.bytes)});
    PutValue({property.id, property.type, std::string(property.bytes)});
}

void SDOConfig::PutCopy(const Property& property) {
    if (!property.Nests()) return Put(property);
    PutNest({property.id, property.type, CloneEach(property.Members())});
}

bool SDOConfig::Remove(PropertyId id) { return RemoveNest(id) || RemoveValue(id); }

void SDOConfig::CheckOwnedByCaller() const {
    if (mark_ != kAlive) Misuse("a set is freed or given away after it was freed");
    if (parent_) Misuse("a set is freed or given away while it belongs to another set");
}

std::weak_ptr<const void> SDOConfig::Life() {
    if (!life_) life_ = std::make_shared<char>();
    return life_;
}

std::vector<SDOConfig::Value>& SDOConfig::WritableValues() {
    if (!values_ || values_->frozen.load(std::memory_order_relaxed)) {
        auto own = std::make_shared<Values>();
        if (values_) own->byId = values_->byId;
        values_ = std::move(own);
    }
    return values_->byId;
}

void SDOConfig::PutValue(Value value) {
    // Most merges change little, and an unchanged set can stay shared.
    const std::optional<Property> old = Find(value.id);
    if (old && old->type == value.type && old->bytes == value.bytes) return;

    RemoveNest(value.id);
    std::vector<Value>& values = WritableValues();
    const auto place = PlaceOf(values, value.id);
    if (place != values.end() && place->id == value.id) {
        *place = std::move(value);
    } else {
        values.insert(place, std::move(value));
    }
}

void SDOConfig::PutNest(Nest nest) {
    if (!RemoveNest(nest.id, nest.members)) RemoveValue(nest.id);
    for (SDOConfig* member : nest.members) Adopt(member);
    nests_.push_back(std::move(nest));
}

bool SDOConfig::RemoveValue(PropertyId id) {
    if (!Find(id)) return false;
    std::erase_if(WritableValues(), [id](const Value& value) { return value.id == id; });
    return true;
}

bool SDOConfig::RemoveNest(PropertyId id, std::span<SDOConfig* const> spared) {
    const auto nest =
        std::find_if(nests_.begin(), nests_.end(), [id](const Nest& n) { return n.id == id; });
    if (nest == nests_.end()) return false;
    for (SDOConfig* member : nest->members) {
        member->parent_ = nullptr;
        if (std::find(spared.begin(), spared.end(), member) == spared.end()) delete member;
    }
    nests_.erase(nest);
    return true;
}

void SDOConfig::Adopt(SDOConfig* member) {
    member->CheckOwnedByCaller();
    for (const SDOConfig* outer = this; outer; outer = outer->parent_) {
        if (outer == member) Misuse("a set is nested in itself");
    }
    member->parent_ = this;
}
