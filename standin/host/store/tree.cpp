#include "standin/host/store/tree.h"

namespace standin {

Node* Tree::Find(const Identity& probe) const {
    for (auto [entry, end] = byKeys_.equal_range(probe.keys); entry != end; ++entry) {
        const Identity& stored = entry->second->identity;
        const bool ownerMatches = !probe.owner || probe.owner == stored.owner;
        if (stored.type == probe.type && ownerMatches) return entry->second;
    }
    return nullptr;
}

Node* Tree::FindByLeadingKeys(const Identity& identity) const {
    Keys keys = identity.keys;
    for (keys.pop_back(); !keys.empty(); keys.pop_back()) {
        const auto [first, end] = byKeys_.equal_range(keys);
        for (auto entry = first; entry != end; ++entry) {
            if (entry->second->identity.owner == identity.owner) return entry->second;
        }
        if (first != end) return first->second;
    }
    return nullptr;
}

void Tree::Add(const Identity& identity, const SDOConfig& object, Node* parent) {
    Node& node = ChildrenOf(parent).emplace_back(Node{identity, object, nextSerial_++, parent});
    byKeys_.emplace(identity.keys, &node);
    byType_[identity.type].emplace(node.serial, &node);
}

void Tree::RemoveWithChildren(const Node& node) {
    Unindex(node);
    ChildrenOf(node.parent).remove_if([&](const Node& sibling) { return &sibling == &node; });
}

void Tree::Unindex(const Node& node) {
    for (const Node& child : node.children) Unindex(child);
    auto entry = byKeys_.lower_bound(node.identity.keys);
    while (entry->second != &node) ++entry;
    byKeys_.erase(entry);
    byType_[node.identity.type].erase(node.serial);
}

Nodes Tree::AllOfType(u32 type) const {
    Nodes nodes;
    if (const auto ofType = byType_.find(type); ofType != byType_.end()) {
        for (const auto& entry : ofType->second) nodes.push_back(entry.second);
    }
    return nodes;
}

}  // namespace standin
