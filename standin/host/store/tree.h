// The stored objects and their parents. The caller does the locking.
#pragma once

#include <list>
#include <map>

#include "standin/host/store/keys.h"

namespace standin {

struct Node {
    Identity identity;
    SDOConfig object;
    u64 serial;  // the order of first insertion
    Node* parent;
    std::list<Node> children;
};

using Nodes = std::vector<const Node*>;

class Tree {
  public:
    Node* Find(const Identity& probe) const;

    // The object named by the longest run of leading keys, the last key left out.
    Node* FindByLeadingKeys(const Identity& identity) const;

    void Add(const Identity& identity, const SDOConfig& object, Node* parent);
    void RemoveWithChildren(const Node& node);

    Nodes AllOfType(u32 type) const;
    const std::list<Node>& Roots() const { return roots_; }

  private:
    std::list<Node>& ChildrenOf(Node* parent) { return parent ? parent->children : roots_; }
    void Unindex(const Node& node);

    std::list<Node> roots_;
    std::multimap<Keys, Node*> byKeys_;  // objects of other types or owners may share keys
    std::map<u32, std::map<u64, const Node*>> byType_;
    u64 nextSerial_ = 0;
};

// The objects of one type below `node`, or linked to it, in order of first insertion.
Nodes Associated(const Node& node, u32 type);

}  // namespace standin
