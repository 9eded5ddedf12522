/*
 * Walks a controller's topology reply depth first to list the enclosure parts of its expanders,
 * and also tells whether the controller reaches an expander at all. Nodes point to each other by
 * offsets into the reply, so each step reads a record from the same span of bytes and gives up
 * where none can be read. One Search carries the expanders seen, the parts found and the overflow
 * mark through the whole walk. It only views the reply, which must outlive it.
 */
#include "sasmok/properties/topology.h"

#include <algorithm>

#include "sasmok/core/log.h"
#include "sasmok/core/requests.h"
#include "sasmok/properties/connectors.h"

namespace sasmok {
namespace {

// Also bounds the depth of the search.
constexpr size_t kMaxExpanders = 128;

struct Search {
    std::span<const u8> topology;
    std::vector<u64> visited;
    std::vector<u64> parts;
    bool overflowed = false;
};

bool IsExpander(u8 deviceType) {
    return deviceType == SL_TOPOLOGY_EDGE_EXPANDER || deviceType == SL_TOPOLOGY_FANOUT_EXPANDER;
}

// Offsets count units of SL_TOPOLOGY_OFFSET_UNIT, not bytes. The slice is given no length, because
// the phys that follow the node are read through it too.
std::span<const u8> NodeAt(std::span<const u8> topology, u16 offset) {
    return Slice(topology, size_t{offset} * SL_TOPOLOGY_OFFSET_UNIT);
}

// The phys that follow a node, as far as the reply holds them.
template <class Node, class Phy>
std::vector<Phy> PhysOf(std::span<const u8> node) {
    std::vector<Phy> phys;
    // A node that cannot be read counts as one with no phys.
    const size_t count = RecordAt<Node>(node, 0).value_or(Node{}).numPhy;
    while (phys.size() < count) {
        // The phys lie directly behind their node, so the third starts at sizeof(Node) + 2 *
        // sizeof(Phy). The count comes from the device, and the loop ends early where the reply
        // does.
        const auto phy = RecordAt<Phy>(node, sizeof(Node) + phys.size() * sizeof(Phy));
        if (!phy) break;
        phys.push_back(*phy);
    }
    return phys;
}

// The offsets of the expanders that the controller's own phys reach.
std::vector<u16> FirstExpanders(std::span<const u8> topology) {
    std::vector<u16> offsets;
    for (const auto& phy : PhysOf<SL_TOPOLOGY_HEAD_NODE_T, SL_TOPOLOGY_HEAD_PHY_T>(topology)) {
        if (IsExpander(phy.attachedDeviceType)) offsets.push_back(phy.attachedDeviceOffset);
    }
    return offsets;
}

// Once either list has hit its limit, both refuse further entries. The 129th expander sets the
// mark, and the false result also ends the descent.
bool Append(Search& search, std::vector<u64>& addresses, size_t limit, u64 address) {
    if (addresses.size() == limit) search.overflowed = true;
    if (!search.overflowed) addresses.push_back(address);
    return !search.overflowed;
}

// The part of an expander that stands for its enclosure shows as an STP target with a single phy.
void NoteExpanderPart(Search& search, u16 offset) {
    // The bytes are read as an end device without a check of their kind, so call this only for a
    // phy whose attached type says so.
    const auto device = RecordAt<SL_TOPOLOGY_END_DEVICE_NODE_T>(NodeAt(search.topology, offset), 0);
    if (device && device->numPhy == 1 && device->deviceBitMap.stpTarget) {
        Append(search, search.parts, MR_MAX_ENCLOSURES, device->sasAddr);
    }
}

// An expander's own parts come before those of the expanders behind it.
void visitExDFS(Search& search, u16 offset) {
    const std::span<const u8> node = NodeAt(search.topology, offset);
    const auto expander = RecordAt<SL_TOPOLOGY_EXPANDER_NODE_T>(node, 0);
    if (!expander) return;
    const u64 address = expander->sasAddr;
    // Several phys of a wide link lead to the same expander, and links can lead back; the address,
    // not the offset, decides whether it has been seen. It is noted before the descent, so a loop
    // ends at its second visit.
    if (std::ranges::count(search.visited, address) > 0) return;
    if (!Append(search, search.visited, kMaxExpanders, address)) return;

    const auto phys = PhysOf<SL_TOPOLOGY_EXPANDER_NODE_T, SL_TOPOLOGY_EXPANDER_PHY_T>(node);
    // A phy that points at the expander's own node is passed over, since that node is no end
    // device.
    for (const auto& phy : phys) {
        if (phy.attachedDeviceType == SL_TOPOLOGY_END_DEVICE &&
            phy.attachedDeviceOffset != offset) {
            NoteExpanderPart(search, phy.attachedDeviceOffset);
        }
    }
    // A second pass keeps the order: if phy 0 leads to another expander and phy 1 to a part, the
    // part is still listed first.
    for (const auto& phy : phys) {
        if (IsExpander(phy.attachedDeviceType)) visitExDFS(search, phy.attachedDeviceOffset);
    }
}

// Empty when it cannot be read.
Reply<SL_TOPOLOGY_HEAD_NODE_T> ReadTopology(u32 cid) {
    Reply<SL_TOPOLOGY_HEAD_NODE_T> topology;
    const u32 status = Request(cid, SL_GET_TOPOLOGY_INFO).Fetch(&topology);
    if (status != 0) DebugPrint("SASMOK:ReadTopology: CallStorelib returns %u", status);
    return topology;
}

}  // namespace

// Looking at the controller's own phys is enough, because a deeper expander can only be reached
// through one of these.
bool ReachesExpander(u32 cid) { return !FirstExpanders(ReadTopology(cid).bytes()).empty(); }

u32 ExpanderAnswer(bool reaches) {
    if (!reaches) return SS_STATUS_FAILED;
    DebugPrint("SASMOK:IsExpanderAttachedBP: yes");
    return SS_STATUS_SUCCESS;
}

u32 IsExpanderAttachedBP(u32 cid) { return ExpanderAnswer(ReachesExpander(cid)); }

std::vector<u64> WiringOrder(std::span<const u8> topology) {
    Search search{.topology = topology};
    // All starting points share one search, so an expander that two controller ports reach is
    // visited once.
    for (const u16 offset : FirstExpanders(topology)) visitExDFS(search, offset);
    if (search.overflowed) return {};
    // A member of a local is not moved by a plain return, so without std::move the list would be
    // copied.
    return std::move(search.parts);
}

std::vector<u64> GetTarrockWiringOrder(u32 cid) {
    // The reply is a temporary that lasts to the end of this statement, which is long enough
    // because the result holds addresses and no view of it.
    std::vector<u64> addresses = WiringOrder(ReadTopology(cid).bytes());
    for (const u64 address : addresses) {
        DebugPrint("SASMOK:GetTarrockWiringOrder: %016llX", Wide(address));
    }
    return addresses;
}

}  // namespace sasmok
