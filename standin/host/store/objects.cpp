// The host's interface to the stored objects.
#include "standin/host/store/objects.h"

#include <algorithm>
#include <mutex>

#include "platform/host/support.h"
#include "standin/host/store/tree.h"
#include "standin/host/store_control.h"

using namespace standin;

namespace {

std::mutex mutex;
Tree tree;
std::map<SDOConfig**, u32> lentLists;  // with their lengths

struct Lookup {
    u32 status;
    Node* node;
};

Lookup LookUp(const SDOConfig* probe) {
    const std::optional<Identity> identity = IdentityOf(probe);
    if (!identity) return {HOST_STATUS_BAD_ARGUMENT};
    Node* node = tree.Find(*identity);
    return {node ? SS_STATUS_SUCCESS : SS_STATUS_NOT_FOUND, node};
}

SDOConfig** LendList(const Nodes& nodes) {
    auto** list = new SDOConfig*[nodes.size()];
    std::transform(nodes.begin(), nodes.end(), list,
                   [](const Node* node) { return new SDOConfig(node->object); });
    lentLists.emplace(list, nodes.size());
    CountCreated(Resource::List);
    return list;
}

// False for a list that the store did not lend.
bool TakeBackList(SDOConfig** list, u32 count) {
    const std::lock_guard lock(mutex);
    const auto lent = lentLists.extract(list);
    if (!lent) return false;
    if (lent.mapped() != count) Misuse("a list is freed with another count than it came with");
    CountReleased(Resource::List);
    return true;
}

u32 AddObject(const Identity& identity, const SDOConfig& object, Node* parent) {
    if (!parent && identity.keys.size() > 1) {
        parent = tree.FindByLeadingKeys(identity);
        if (!parent) return SS_STATUS_NOT_FOUND;
    }
    tree.Add(identity, object, parent);
    return SS_STATUS_SUCCESS;
}

bool Identifies(const Node& node, PropertyId id) {
    const Keys& keys = node.identity.keys;
    return id == SSPROP_OBJECT_TYPE_U32 || id == SSPROP_OWNER_PLUGIN_U32 ||
           id == SSPROP_NEXUS_LIST_U32 ||
           std::any_of(keys.begin(), keys.end(), [id](const Key& key) { return key.id == id; });
}

u32 RemoveProperties(Node& node, const SDOConfig& unwanted) {
    const std::vector<Property> properties = unwanted.Properties();
    for (const Property& property : properties) {
        if (Identifies(node, property.id)) return HOST_STATUS_BAD_ARGUMENT;
    }
    for (const Property& property : properties) node.object.Remove(property.id);
    return SS_STATUS_SUCCESS;
}

void Walk(const std::list<Node>& nodes, u32 depth, std::vector<StoredObject>& walked) {
    for (const Node& node : nodes) {
        walked.push_back({CopyOf(&node.object), depth});
        Walk(node.children, depth + 1, walked);
    }
}

}  // namespace

void standin::ClearObjects() {
    const std::lock_guard lock(mutex);
    tree = {};
}

std::vector<StoredObject> standin::WalkStore() {
    const std::lock_guard lock(mutex);
    std::vector<StoredObject> walked;
    Walk(tree.Roots(), 0, walked);
    return walked;
}

u32 RalListAssociatedObjects(const SDOConfig* parent, u32 type, SDOConfig*** list, u32* count) {
    if (!list || !count) return HOST_STATUS_BAD_ARGUMENT;
    if (Fails(HostCall::List)) return SS_STATUS_NO_MEMORY;
    const std::lock_guard lock(mutex);
    const Lookup above = parent ? LookUp(parent) : Lookup{};
    if (above.status != SS_STATUS_SUCCESS) return above.status;
    const Nodes nodes = above.node ? Associated(*above.node, type) : tree.AllOfType(type);
    if (nodes.empty() && Fails(HostCall::EmptyList)) return SS_STATUS_NOT_FOUND;
    *list = LendList(nodes);
    *count = static_cast<u32>(nodes.size());
    return SS_STATUS_SUCCESS;
}

// A caller may also pass a list of its own making, in a block from SMAllocMem.
void RalListFree(SDOConfig** list, u32 count) {
    if (!list) return;
    const bool lent = TakeBackList(list, count);
    std::for_each(list, list + count, SMSDOConfigFree);
    if (lent) {
        delete[] list;
    } else {
        SMFreeMem(list);
    }
}

u32 RalRetrieveObject(const SDOConfig* keys, SDOConfig** object) {
    if (!object) return HOST_STATUS_BAD_ARGUMENT;
    if (Fails(HostCall::Retrieve)) return SS_STATUS_NO_MEMORY;
    const std::lock_guard lock(mutex);
    const Lookup found = LookUp(keys);
    if (found.node) *object = new SDOConfig(found.node->object);
    return found.status;
}

u32 RalInsertObject(const SDOConfig* object, const SDOConfig* parent) {
    const std::optional<Identity> identity = IdentityOf(object);
    if (!identity) return HOST_STATUS_BAD_ARGUMENT;
    if (Fails(HostCall::Insert)) return SS_STATUS_NO_MEMORY;
    const std::lock_guard lock(mutex);
    const Lookup above = parent ? LookUp(parent) : Lookup{};
    if (above.status != SS_STATUS_SUCCESS) return above.status;
    Node* stored = tree.Find(*identity);
    if (!stored) return AddObject(*identity, *object, above.node);
    for (const Property& property : object->Properties()) stored->object.PutCopy(property);
    return SS_STATUS_SUCCESS;
}

u32 RalDeleteObject(const SDOConfig* object, u32 mode, const SDOConfig* properties) {
    if (mode != (properties ? RAL_DELETE_PROPERTIES : RAL_DELETE_WITH_CHILDREN)) {
        return HOST_STATUS_BAD_ARGUMENT;
    }
    if (Fails(HostCall::Delete)) return HOST_STATUS_FAILED;
    const std::lock_guard lock(mutex);
    const Lookup found = LookUp(object);
    if (!found.node) return found.status;
    if (properties) return RemoveProperties(*found.node, *properties);
    tree.RemoveWithChildren(*found.node);
    return SS_STATUS_SUCCESS;
}
