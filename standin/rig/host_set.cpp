/*
 * Builds host sets from plain ones, recursively, and finds or frees the sets that properties refer
 * to. Nested sets are handed over to their parent, but a handle list holds bare pointers, so its
 * disks need an owner of their own. For a set built here that is listed_, and for an answer from
 * the plug-in it is whoever calls FreeHandleLists.
 */
#include "standin/rig/host_set.h"

#include <cstring>
#include <stdexcept>

#include "standin/host/faults.h"
#include "standin/rig/vocabulary.h"

namespace standin {
namespace {

void Add(SDOConfig* set, PropertyId id, const PropertyValue& value, const void* data) {
    const FaultsPaused paused;
    if (SMSDOConfigAddData(set, id, value.type(), data, value.size(), 1) != 0) {
        throw std::invalid_argument("the host refuses " + NameOf(Vocabulary::Property, id));
    }
}

void FreeListedDisks(const SDOConfig* result) {
    for (const PropertyInfo& property : PropertiesOf(result)) {
        if (!IsHandleList(property.id) || !property.nested.empty()) continue;
        for (SDOConfig* disk : MembersOf(property).value_or(std::vector<SDOConfig*>())) {
            SMSDOConfigFree(disk);
        }
    }
}

}  // namespace

// Build fills listed_ while set_ is being initialized, which works because listed_ is declared
// first.
HostSet::HostSet(const Set& set) : set_(Build(set)) {}

SetPtr HostSet::Build(const Set& set) {
    SetPtr built = NewSet();
    for (const auto& [id, value] : set.Properties()) {
        if (value.kind() == PropertyValue::Kind::Sets) {
            AddSets(built.get(), id, value);
        } else {
            Add(built.get(), id, value, value.bytes().data());
        }
    }
    return built;
}

void HostSet::AddSets(SDOConfig* parent, PropertyId id, const PropertyValue& value) {
    std::vector<SDOConfig*> handles;
    // Lists inside a member add to the same listed_, so the outermost HostSet owns the disks of
    // every level.
    for (const Set& member : value.Sets()) handles.push_back(Build(member).release());
    Add(parent, id, value, handles.data());
    if (!IsHandleList(id)) return;
    for (SDOConfig* handle : handles) listed_.emplace_back(handle);
}

std::optional<std::vector<SDOConfig*>> MembersOf(const PropertyInfo& property) {
    if (property.type == SDO_TYPE_SDO || property.type == SDO_TYPE_SDO_ARRAY) {
        return property.nested;
    }
    const std::vector<u8>& bytes = property.bytes;
    // With pointers of 8 bytes, 24 bytes give three handles, while 20 bytes cannot be a list and
    // give nothing.
    if (!IsHandleList(property.id) || bytes.size() % sizeof(SDOConfig*) != 0) return std::nullopt;
    std::vector<SDOConfig*> handles(bytes.size() / sizeof(SDOConfig*));
    if (!handles.empty()) std::memcpy(handles.data(), bytes.data(), bytes.size());
    return handles;
}

void FreeHandleLists(const SDOConfig* answer) {
    for (const PropertyInfo& property : PropertiesOf(answer)) {
        if (property.id != SSPROP_RESULT_LIST_SDO) continue;
        for (const SDOConfig* result : property.nested) FreeListedDisks(result);
    }
}

}  // namespace standin
